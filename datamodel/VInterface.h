#pragma once
// The importer interface: one importer class per kind of file that can be brought into a
// report. The importer list (fileio/VInterfaceList.h) holds one prototype of each kind and hands
// out clones; a folder of the report tree may keep the importer that filled it (its type tag and
// its own block are written with the folder's record) and asks it again when the report is read.
//
// The importers derive from it; a folder's record makes one from its tag through
// VInterface::CreateFromTag, which asks the lookup the importer list installs.
//
// User-interface thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "datamodel/VRef.h"

class VObjectStreamer;
class VTreeNode;

class VInterface {
 public:
  virtual ~VInterface() = default;

  // Whether this importer takes the file; from_node is true when the file came with a
  // data-management node file.
  virtual bool CanRead(const std::string& path, bool from_node);
  // An importer of the same class with the same path and node-file path; null for a kind that
  // imports nothing.
  virtual std::unique_ptr<VInterface> Clone() const = 0;
  // The empty folder an import fills; a plain folder unless the kind needs its own.
  virtual VRef<VTreeNode> CreateRootNode();
  // Writes the folder to the importer's file; only kinds that write answer true.
  virtual bool Write(VTreeNode& folder);
  // Reads the importer's file into the target folder; the result is what the load operation
  // keeps (VOperationDataLoad). The base importer reads nothing and answers 0.
  virtual int32_t Import(VTreeNode& target);
  // Constants of each importer class: a folder filled by such an importer must be a
  // placeholder in a template, and the importer's path is stored relative to the report folder.
  virtual bool MustBePlaceholder() const { return false; }
  virtual bool StoresRelativePath() const { return false; }
  // The tag written before the importer's block.
  virtual std::string GetTypeTag() const = 0;
  // The imported file's full path.
  virtual std::string GetPath() const { return {}; }
  virtual void SetPath(const std::string&) {}
  // After a report was read: false when the file is gone (the folder then drops the importer);
  // a kind that tracks its file's time offers to reload a changed file into the folder.
  virtual bool CheckFileTime(VTreeNode&) { return true; }
  // The description shown in the open-file dialog.
  virtual std::string GetFilterText() const { return {}; }
  // The trial's data-management node file; empty until it has been found.
  virtual std::string GetNodeFilePath() const { return {}; }
  // Keeps the node-file path found for the trial (VTreeNode::FindNodeFile); the file importers
  // store it with their block.
  virtual void SetNodeFilePath(const std::string&) {}
  // The importer's block of a report stream.
  virtual void ReadFrom(VObjectStreamer& stream, VTreeNode& folder);
  // Writes the importer's block; true when the importer restores the folder's data from its
  // file itself (so the folder's data is not written).
  virtual bool WriteTo(VObjectStreamer& stream, VTreeNode& folder);

  // After an import, whether the folder keeps this importer as its own (the trial importers
  // that track their file do); the load operation then hands it over.
  virtual bool StaysWithFolder() const { return false; }
  // The importer a copy of the folder takes along (the data bar's Copy), for the kinds whose
  // folder is rebuilt by its importer and shows nothing without it; null (the default) leaves the
  // copy without an importer, holding the data it shares with the folder.
  virtual std::unique_ptr<VInterface> CloneForCopiedFolder() const { return nullptr; }

  // A new importer of the tag, or null when no kind bears it. Asks the lookup in force (the
  // importer list installs one when it is made); without one there is no importer.
  using TagLookup = std::function<std::unique_ptr<VInterface>(const std::string& tag)>;
  static std::unique_ptr<VInterface> CreateFromTag(const std::string& tag);
  static void SetTagLookup(TagLookup lookup);
};
