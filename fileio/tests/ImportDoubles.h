#pragma once
// Stand-ins for what the importers reach above them: the active report and the data bar's
// selection (the data model's services), the shell's progress bar, text fields and subject
// models (the import services); and small C3D trials written to disk.

#include <map>
#include <string>
#include <vector>

#include "datamodel/VDataModelServices.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VInterface.h"
#include "datamodel/VTreeNode.h"
#include "fileio/VImportServices.h"
#include "fileio/tests/C3DTestWriter.h"

namespace importtest {

// A report that the data model takes for the active one, and the data bar's selected element.
class ReportServices : public VDataModelServices {
 public:
  VDataSource* GetActiveDataSource() const override { return active; }
  VDataBarElement* GetDataBarSelectedNode() const override { return selected; }

  VDataSource* active = nullptr;
  VDataBarElement* selected = nullptr;
};

class RecordingImportServices : public VImportServices {
 public:
  void BeginProgress(const std::string& text) override { progress_texts.push_back(text); }
  void SetProgress(int32_t percent) override { percents.push_back(percent); }
  void EndProgress() override { ++progress_ends; }
  void UpdateTextFields() override { ++text_field_updates; }
  void SetLastMessages(const std::string& text) override { last_messages = text; }
  // The report's subject-model files; asking for a trial's first one counts as its reload.
  bool GetSubjectModelFile(VTreeNode& trial, int32_t index, std::string& path) override;
  void SetSubjectModelFile(VTreeNode& trial, int32_t index, const std::string& path) override;

  std::vector<std::string> progress_texts;
  std::vector<int32_t> percents;
  int progress_ends = 0;
  int text_field_updates = 0;
  std::string last_messages;
  std::map<VTreeNode*, std::vector<std::string>> model_files;
  std::vector<VTreeNode*> reloaded;
  // The two kinematic-model preferences while the subject models were reloaded.
  std::vector<int32_t> scale_while_reloading;
  std::vector<int32_t> update_while_reloading;
};

// A trial of two markers (mm) over three frames from frame 1 at 50 Hz and one analogue channel
// (V) sampled twice per frame at 100 Hz.
c3dtest::C3DTestWriter SmallTrial();

// Writes an importer's block for a trial (expecting WriteTo to answer false: the trial's data is
// stored too) and reads it back into `read`; the block's bytes.
std::string RoundTripBlock(VInterface& importer, VInterface& read, VTreeNode& trial);

// The folder written into a report stream and read back as a new folder, as a report saved and
// opened again holds it.
VRef<VTreeNode> SavedAndRead(VTreeNode& folder);

}  // namespace importtest
