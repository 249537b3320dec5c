#pragma once
// What the importers and the file manager ask of the shell above them: the main frame's
// progress bar, the active report's text fields and the subject-model files a report keeps for
// its trials. The shell installs its services at start-up; until then the defaults answer as a
// program without a main window: no progress is shown, nothing is refreshed and no report keeps
// a subject-model file. The active report itself is the data model's (VDataModelServices).
//
// User-interface thread only.

#include <cstdint>
#include <string>

class VTreeNode;

class VImportServices {
 public:
  virtual ~VImportServices() = default;

  // The main frame's progress control: shown with a text, set in percent, hidden.
  virtual void BeginProgress(const std::string& text);
  virtual void SetProgress(int32_t percent);
  virtual void EndProgress();
  // The active report refreshes the texts of its text fields.
  virtual void UpdateTextFields();
  // The active report keeps the text as its last messages, which "Last Error" shows (a failed
  // import's reason).
  virtual void SetLastMessages(const std::string& text);
  // The subject-model file the active report keeps for the n-th subject of the trial; false
  // when the report keeps none that far (an empty path is kept for a subject without one).
  virtual bool GetSubjectModelFile(VTreeNode& trial, int32_t index, std::string& path);
  // Keeps the path for the n-th subject of the trial; the trial's list grows with empty paths.
  virtual void SetSubjectModelFile(VTreeNode& trial, int32_t index, const std::string& path);

  // The services in force.
  static VImportServices& Get();
  // Installs services (not owned); null restores the defaults.
  static void Install(VImportServices* services);
};

// Installs services for a scope and restores the previous ones after it.
class ScopedImportServices {
 public:
  explicit ScopedImportServices(VImportServices& services);
  ~ScopedImportServices();
  ScopedImportServices(const ScopedImportServices&) = delete;
  ScopedImportServices& operator=(const ScopedImportServices&) = delete;

 private:
  VImportServices* previous_;
};
