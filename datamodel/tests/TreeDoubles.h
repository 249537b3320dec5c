#pragma once
// Small stand-ins for what the report tree holds and reaches: a data class with one number, an
// importer object, the data-class factory and the shell's services.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/VData.h"
#include "datamodel/VDataClassFactory.h"
#include "datamodel/VDataModelServices.h"
#include "datamodel/VInterface.h"
#include "datamodel/VTreeNode.h"

namespace tree_doubles {

// A data object holding one number; counts the objects alive.
class TestData : public VData {
 public:
  TestData() { ++live_; }
  explicit TestData(const std::string& name, double value = 0) : TestData() {
    SetName(name);
    value_ = value;
  }

  static int Live() { return live_; }

  double GetValue() const { return value_; }
  void SetResolves(bool resolves) { resolves_ = resolves; }

  std::string GetClassName() const override { return "VTestData"; }
  VRef<VDataBarElement> CreateInstance() const override { return MakeRef<TestData>(); }
  bool ResolveReferences() override { return resolves_; }
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;

 protected:
  ~TestData() override { --live_; }

 private:
  static inline int live_ = 0;
  double value_ = 0;
  bool resolves_ = true;
};

// An importer that keeps a file path and says whether it restores the folder's data itself.
class TestImporter : public VInterface {
 public:
  explicit TestImporter(std::string path = {}, bool restores = false)
      : path_(std::move(path)), restores_(restores) {}

  std::unique_ptr<VInterface> Clone() const override {
    return std::make_unique<TestImporter>(*this);
  }
  bool StoresRelativePath() const override { return true; }
  std::string GetTypeTag() const override { return "TST"; }
  std::string GetPath() const override { return path_; }
  void SetPath(const std::string& path) override { path_ = path; }
  bool CheckFileTime(VTreeNode& folder) override {
    checked.push_back(&folder);
    return true;
  }
  void ReadFrom(VObjectStreamer& stream, VTreeNode& folder) override;
  bool WriteTo(VObjectStreamer& stream, VTreeNode& folder) override;

  std::vector<VTreeNode*> checked;

 private:
  std::string path_;
  bool restores_;
};

class TestFactory : public VDataClassFactory {
 public:
  VRef<VData> CreateData(const std::string& class_name) const override {
    if (class_name == "VTestData") return MakeRef<TestData>();
    return nullptr;
  }
};

class TestServices : public VDataModelServices {
 public:
  VDataSource* GetActiveDataSource() const override { return active; }
  void RemoveSubjectModelFiles(VTreeNode& trial) override {
    forgotten_trials.push_back(trial.GetKey());
  }
  std::unique_ptr<VInterface> CreateInterface(const std::string& tag) const override {
    if (tag == "TST") return std::make_unique<TestImporter>();
    return nullptr;
  }
  bool IsViewer() const override { return viewer; }
  void RefreshFromDataManagement(VTreeNode& folder) override {
    database_refreshed.push_back(folder.GetDisplayName());
  }
  void UpdateDataBarSource(VDataSource&, VTreeNode* folder, bool) override {
    refreshed.push_back(folder);
  }

  VDataSource* active = nullptr;
  bool viewer = false;
  std::vector<std::string> database_refreshed;
  std::vector<std::string> forgotten_trials;
  std::vector<VTreeNode*> refreshed;
};

// The bytes of a record written by `write`, after the stream's file head.
std::string WriteRecord(const std::function<void(VObjectStreamer&)>& write);
// Reads a record written by WriteRecord.
void ReadRecord(const std::string& bytes, const std::function<void(VObjectStreamer&)>& read);

}  // namespace tree_doubles
