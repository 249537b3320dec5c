#pragma once
// An importer object as a folder of the report tree keeps it: the importer that read a trial,
// stored with the trial's folder (its type tag, then its own record) and asked again when the
// report is read. The importers derive from it; the importer list makes one from its tag
// (VDataModelServices::CreateInterface).
//
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <string>

class VObjectStreamer;
class VTreeNode;

class VInterface {
 public:
  virtual ~VInterface() = default;

  virtual std::unique_ptr<VInterface> Clone() const = 0;
  // Constants of each importer class; with flag B the importer's path is stored relative to the
  // report folder.
  virtual bool IsFlagA() const { return false; }
  virtual bool IsFlagB() const { return false; }
  // The tag written before the importer's record.
  virtual std::string GetTypeTag() const = 0;
  // The trial file's path.
  virtual std::string GetPath() const { return {}; }
  virtual void SetPath(const std::string&) {}
  // The data-management node file's path the importer holds.
  virtual std::string GetName() const { return {}; }
  // Keeps the node-file path found for the trial (VTreeNode::FindNodeFile); the file importers
  // store it with their record.
  virtual void SetName(const std::string&) {}
  // Checks whether the trial file changed since it was stored with the folder.
  virtual void CheckFileTime(VTreeNode&) {}
  virtual void ReadFrom(VObjectStreamer& stream, VTreeNode& folder) = 0;
  // Writes the importer's record; true when the importer restores the folder's data from its
  // file itself (so the folder's data is not written).
  virtual bool WriteTo(VObjectStreamer& stream, VTreeNode& folder) = 0;

  // Reads the importer's file into the target folder; the result is what the load operation
  // keeps (VOperationDataLoad). The base importer reads nothing and answers 0.
  virtual int32_t Import(VTreeNode& target);
  // After an import, whether the folder keeps this importer as its own interface file (every
  // file importer that imported its file does); the load operation then hands it over.
  virtual bool StaysWithFolder() const { return false; }
};
