#include "fileio/VInterfaceFileVDF.h"

#include <fstream>

#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeAveraged.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "foundation/VStreamError.h"
#include "platform/files/FileSystem.h"
#include "resources/strings/FileioStrings.h"

namespace {

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

}  // namespace

VInterfaceFileVDF::VInterfaceFileVDF() { SetFilterText(resources::ids::kFilterExternalData); }

std::unique_ptr<VInterface> VInterfaceFileVDF::Clone() const {
  return std::unique_ptr<VInterface>(new VInterfaceFileVDF(*this));
}

VRef<VTreeNode> VInterfaceFileVDF::CreateRootNode() { return MakeRef<VTreeNodeAveraged>(); }

bool VInterfaceFileVDF::CanRead(const std::string& path, bool) {
  if (!FileOpens(path)) return false;
  std::ifstream input(plat::files::native_path(path), std::ios::binary);
  if (!input) return false;
  try {
    VObjectStreamerIOStream stream(input, nullptr, nullptr, {}, 0, 1);
    uint32_t magic = 0;
    stream.ReadUInt(magic);
    return magic == kMagic;
  } catch (const VStreamError&) {
    return false;
  }
}

bool VInterfaceFileVDF::Write(VTreeNode& folder) {
  const std::string target = plat::files::native_path(GetPath());
  if (target.empty()) return false;
  const std::optional<std::string> temporary = plat::files::make_temp_file(FolderOf(target), "vdx");
  if (!temporary) return false;
  bool written = false;
  try {
    std::ofstream output(*temporary, std::ios::binary | std::ios::trunc);
    if (output) {
      VObjectStreamerIOStream stream(output, nullptr, nullptr, 0, {});
      stream.WriteUInt(kMagic);
      stream.WriteString(folder.GetClassName());
      folder.Write(stream);
      stream.Flush();
      output.flush();
      written = static_cast<bool>(output);
    }
  } catch (const VStreamError&) {
    written = false;
  }
  if (written && plat::files::move_file(*temporary, target, true)) return true;
  plat::files::delete_file(*temporary);
  return false;
}

int32_t VInterfaceFileVDF::Import(VTreeNode& folder) {
  std::ifstream input(plat::files::native_path(GetPath()), std::ios::binary);
  if (!input || !FileOpens()) return 0;
  VObjectStreamerIOStream stream(input, nullptr, nullptr, {});
  uint32_t magic = 0;
  stream.ReadUInt(magic);
  if (magic != kMagic) return 0;

  const uint16_t build = stream.GetBuildNumber();
  if (build < kFirstBuildWithOwnReader) {
    folder.VTreeNode::Read(stream);
  } else if (build < kFirstBuildWithClassName) {
    folder.Read(stream);
  } else {
    std::string class_name;
    stream.ReadString(class_name);
    if (class_name == folder.GetClassName()) {
      folder.Read(stream);
    } else {
      folder.VTreeNode::Read(stream);
    }
  }
  return 1;
}
