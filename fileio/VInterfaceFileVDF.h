#pragma once
// The external data file (".vdx"): one subtree of a report's data tree, written from the data
// bar's selected folder and brought into any report again through the importer list. It is the
// only importer that writes.
//
// File: the object stream's head (u16 build number, u32 byte total from build 38 on; the writer
// puts 0 there), the u32 magic 0x75abef01, the class name of the written folder (files of build
// 67 and later) and the folder's own record with its whole subtree. A file of build 60 to 66
// carries no class name and is read with the root's own reader; an older one with the plain
// folder reader. From build 67 on the root's own reader takes the record when the class names
// agree, else the plain folder reader takes the folder part.
//
// Imports fill a new averaged folder (VTreeNodeAveraged), so that an averaged subtree keeps its
// own fields; the record then sets the folder's type and names. A folder filled from such a file
// must be a placeholder in a template. An import does not leave the importer with the folder.
//
// A write goes to a temporary file beside the target, renamed onto it only when complete, so a
// failed write never leaves a half-written file in place of a good one.
//
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "fileio/VInterfaceFile.h"

class VInterfaceFileVDF : public VInterfaceFile {
 public:
  static constexpr uint32_t kMagic = 0x75abef01;
  // The first build whose files carry the folder's class name, and the first whose root reads
  // the record with its own reader.
  static constexpr uint16_t kFirstBuildWithClassName = 67;
  static constexpr uint16_t kFirstBuildWithOwnReader = 60;

  VInterfaceFileVDF();

  std::string GetExtension() const override { return ".vdx"; }
  // The file's head reads and the magic follows it (no newer-build warning here).
  bool CanRead(const std::string& path, bool from_node) override;
  std::unique_ptr<VInterface> Clone() const override;
  VRef<VTreeNode> CreateRootNode() override;
  // False when the file cannot be made or written.
  bool Write(VTreeNode& folder) override;
  // False when the file does not open or lacks the magic; a damaged record throws the stream's
  // error text (VStreamError).
  int32_t Import(VTreeNode& folder) override;
  bool MustBePlaceholder() const override { return true; }
  std::string GetTypeTag() const override { return "VDF"; }

 protected:
  VInterfaceFileVDF(const VInterfaceFileVDF& other) = default;
};
