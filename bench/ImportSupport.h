#pragma once
// What the benchmarks on imported trials share: a report of trials imported from a file by the
// program's own importer, made once in a folder of its own under the temporary folder.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/VDataSource.h"
#include "datamodel/VOperationDataLoad.h"
#include "datamodel/VRef.h"
#include "datamodel/VTreeNode.h"
#include "fileio/VInterfaceFileC3D.h"

namespace bench {

// The public gait trial of the project's test data.
inline std::filesystem::path GaitTrialPath() {
  return std::filesystem::path(KORVATH_BENCH_TESTDATA) / "c3d" / "CGM24_Walking01.c3d";
}

// Copies of a trial file under names of their own ("walk10.c3d", ...), each imported as the
// program imports a trial into a report's root (into the report given, or one of their own), and
// left as the import leaves them: their contexts show the cycles the import shows.
class ImportedTrials {
 public:
  ImportedTrials(const std::filesystem::path& source, int copies, VDataSource* into = nullptr)
      : report_(into != nullptr ? into : own_.get()) {
    folder_ = std::filesystem::temp_directory_path() /
              ("bench_trials_" + std::to_string(::getpid()) + "_" + std::to_string(++made_));
    std::filesystem::create_directories(folder_);
    if (into == nullptr) own_->SetRootName("Report");
    root_ = report_->GetRoot();
    for (int i = 0; i < copies; ++i) {
      const std::string name = "walk" + std::to_string(10 + i) + ".c3d";
      std::filesystem::copy_file(source, folder_ / name,
                                 std::filesystem::copy_options::overwrite_existing);
      VRef<VTreeNode> trial = MakeRef<VTreeNode>(name, 1);
      auto importer = std::make_unique<VInterfaceFileC3D>();
      importer->SetPath((folder_ / name).string());
      VOperationDataLoad operation(trial.get(), std::move(importer));
      operation.Redo();
      if (operation.GetResult() == 0) std::abort();
      root_->AddChild(trial.get(), true);
      trials_.push_back(trial.get());
    }
  }
  ~ImportedTrials() {
    own_.reset();
    std::filesystem::remove_all(folder_);
  }
  ImportedTrials(const ImportedTrials&) = delete;
  ImportedTrials& operator=(const ImportedTrials&) = delete;

  VDataSource& report() { return *report_; }
  VTreeNode& root() { return *root_; }
  const std::vector<VTreeNode*>& trials() const { return trials_; }

 private:
  inline static int made_ = 0;
  std::filesystem::path folder_;
  std::unique_ptr<VDataSource> own_ = std::make_unique<VDataSource>();
  VDataSource* report_ = nullptr;
  VTreeNode* root_ = nullptr;
  std::vector<VTreeNode*> trials_;
};

}  // namespace bench
