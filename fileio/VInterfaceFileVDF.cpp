/*
 * Saves one folder of the data tree with its subtree to a file and fills a folder from such a
 * file. Write puts down the magic, the class name and the record in the order in which Import
 * takes them, so a change on one side needs the same change on the other, behind a new build limit
 * if older files are still to be read. CanRead looks no further than the magic, and Import checks
 * that again for itself.
 */
#include "fileio/VInterfaceFileVDF.h"

#include <fstream>
#include <sstream>

#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeAveraged.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "foundation/VStreamError.h"
#include "platform/files/FileSystem.h"
#include "resources/strings/FileioStrings.h"

VInterfaceFileVDF::VInterfaceFileVDF() { SetFilterText(resources::ids::kFilterExternalData); }

std::unique_ptr<VInterface> VInterfaceFileVDF::Clone() const {
  // The copy constructor is protected, so std::make_unique could not reach it; a member can.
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
    // A file that ends before its magic is simply not ours, so the importer list can go on asking.
    return false;
  }
}

bool VInterfaceFileVDF::Write(VTreeNode& folder) {
  const std::string target = plat::files::native_path(GetPath());
  if (target.empty()) return false;
  // The file is whole before it takes the place of one there, and is made as any file the
  // person saves is: readable as the umask lets it be, or as the file it replaces was.
  std::ostringstream output(std::ios::binary);
  try {
    VObjectStreamerIOStream stream(output, nullptr, nullptr, 0, {});
    stream.WriteUInt(kMagic);
    stream.WriteString(folder.GetClassName());
    folder.Write(stream);
    stream.Flush();
  } catch (const VStreamError&) {
    return false;
  }
  if (!output) return false;
  return plat::files::replace_file(target, output.view());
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
    // The qualified call bypasses the virtual Read, so the plain folder reader runs even on an
    // averaged folder.
    folder.VTreeNode::Read(stream);
  } else if (build < kFirstBuildWithClassName) {
    folder.Read(stream);
  } else {
    std::string class_name;
    // The name stands in front of the record, so it must be taken off the stream whichever reader
    // follows.
    stream.ReadString(class_name);
    if (class_name == folder.GetClassName()) {
      folder.Read(stream);
    } else {
      folder.VTreeNode::Read(stream);
    }
  }
  return 1;
}
