/*
 * Decides whether an existing file may be replaced and words the reason when it may not. The
 * refusal text is empty when nothing stands in the way, so callers test it for emptiness and pass
 * a non-empty one on to build the full message.
 */
#include "office/VOfficeTarget.h"

#include <fstream>
#include <vector>

#include "platform/office/Package.h"
#include "platform/res/MessageFormat.h"
#include "platform/res/ResourceModule.h"
#include "resources/OfficeExportResources.h"

namespace {

namespace ids = resources::ids;

// Who the office suite's lock file names: "<user>,<name>,<computer>,<time>,<profile>;" gives
// the person and the computer; "" when it names neither.
std::string LockOwner(const std::string& file) {
  // A lock file that cannot be read leaves the line empty, and the result is then "".
  std::ifstream in(plat::office::lock_file_of(file));
  std::string line;
  std::getline(in, line);
  std::vector<std::string> fields(1);
  for (char c : line) {
    if (c == ',')
      fields.emplace_back();
    else if (c != ';')
      fields.back() += c;
  }
  // The line ",user1,pc7,10:00,x;" gives "user1 on pc7"; with the name field empty it gives just
  // "pc7".
  std::string who = fields.size() > 1 ? fields[1] : std::string();
  const std::string computer = fields.size() > 2 ? fields[2] : std::string();
  if (!computer.empty()) who += (who.empty() ? "" : " on ") + computer;
  return who;
}

}  // namespace

std::string VOfficeTargetRefusal(const std::string& path) {
  switch (plat::office::kept_by_person(path)) {
    case plat::office::KeptFile::OpenElsewhere: {
      const std::string who = LockOwner(path);
      // With no owner known, the wording that names nobody is used.
      return who.empty() ? plat::res::load_string(ids::kOfficeFileOpen)
                         : plat::res::format_string(ids::kOfficeFileOpenBy, {who});
    }
    case plat::office::KeptFile::ReadOnly:
      return plat::res::load_string(ids::kOfficeFileReadOnly);
    case plat::office::KeptFile::None:
      break;
  }
  return {};
}

std::string VOfficeTargetRefusalMessage(const std::string& path, const std::string& refusal) {
  return plat::res::format_string(ids::kOfficeFileNotReplaceable, {path, refusal});
}
