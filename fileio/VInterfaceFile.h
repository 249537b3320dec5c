#pragma once
// The base of every file importer, and the plain importer of the registry's last entry ("FILE",
// "All files (*.*)"), which accepts no file and imports nothing.
//
// It keeps the imported file's full path, the trial's data-management node file (".tnf"), the
// filter text shown in the open-file dialog and the file's modification time when it was last
// read (seconds since 1970 UTC; 0x7FFFFFFF, in 2038, for a kind that never reads it, so that
// such a kind never reports a change). Besides the seconds it keeps the rest of that time (its
// nanoseconds) and the file's size, so that a file written again within the second it was read
// in, or replaced by one of another size with the same time, counts as changed. The block keeps
// the seconds; the rest goes into the folder's property "ImportedFileStamp" ("<seconds>
// <nanoseconds> <size>"), which counts only while its seconds are the block's (a report saved by
// a build that kept no such property, or changed the time without it, compares seconds alone).
//
// Paths: "\" and "/" both separate folders; a file name is the part after the last of either.
//
// Base block of a report stream: version byte 1, the node-file path. Nothing is imported again
// when it is read, so WriteTo answers false and the folder's data is stored with the report.
// Reading keeps the node-file path only when that file opens.
//
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "datamodel/VInterface.h"

class VC3DInput;

class VInterfaceFile : public VInterface {
 public:
  static constexpr uint8_t kBlockVersion = 1;
  static constexpr int64_t kNoFileTime = 0x7FFFFFFF;
  // Streams up to this build hold the file time of the path-and-time block in 32 bits.
  static constexpr uint16_t kLastBuild32BitTime = 207;

  VInterfaceFile();
  ~VInterfaceFile() override;

  // The kind's extension, with its dot (".c3d"); ".*" here.
  virtual std::string GetExtension() const;

  // --- importer operations
  // Accepts a file whose extension (from the last ".", ignoring case) equals the kind's and that
  // opens for reading; the plain importer's ".*" matches no real file.
  bool CanRead(const std::string& path, bool from_node) override;
  // The plain importer clones to nothing.
  std::unique_ptr<VInterface> Clone() const override;
  std::string GetTypeTag() const override { return "FILE"; }
  std::string GetPath() const override { return path_; }
  void SetPath(const std::string& path) override { path_ = path; }
  // Drops a file that no longer opens (false); asks whether to reload one modified since it was
  // read and, on Yes, empties the folder and imports again, marking the importer as reimported;
  // a trial the data-management control gave takes its subject measurements again.
  bool CheckFileTime(VTreeNode& folder) override;
  // The imports made into the folder after its own (a marker set imported into one of its
  // subjects) are made again, in their order, into the same places of the new content.
  // Whether the folder was imported again by CheckFileTime since the last call; clears the mark.
  // The report takes the mark once it has read its list of subject-model files, which the new
  // import left behind (VFileManager::ReloadSubjectModelsOfReimportedTrials).
  bool TakeReimported() { return std::exchange(reimported_, false); }
  // Whether the folder is being read again from its changed file (inside CheckFileTime).
  bool IsReloading() const { return reloading_; }
  // The paths (display names below the folder, "/" between them) of the folders and data
  // objects the folder held before it was imported again; empties the list.
  std::vector<std::string> TakeContentBeforeReimport() {
    return std::exchange(content_before_reimport_, {});
  }
  // The paths of the folders and data objects below the folder, in tree order.
  static std::vector<std::string> ContentPaths(const VTreeNode& folder);
  // The name under which a report keeps its copy of a file whose name another file's copy holds
  // in the report's folder already: the name with the number n (from 2) added, "Walk01 (2).avi".
  static std::string NumberedCopyName(const std::string& name, int n);
  // The name of the file a report's copy was made of: "Walk01 (2).avi" gives "Walk01.avi";
  // other names stay as they are.
  static std::string NameBeforeCopyNumber(const std::string& name);
  // A new importer of the same file for importing it again into a new folder of its kind; the
  // kinds that keep more than their path carry that over. Clone here.
  virtual std::unique_ptr<VInterface> CloneForReimport() const { return Clone(); }
  std::string GetFilterText() const override { return filter_text_; }
  std::string GetNodeFilePath() const override { return node_file_path_; }
  void SetNodeFilePath(const std::string& path) override { node_file_path_ = path; }
  void ReadFrom(VObjectStreamer& stream, VTreeNode& folder) override;
  bool WriteTo(VObjectStreamer& stream, VTreeNode& folder) override;

  // --- helpers of the kinds
  // The part of the path after its last separator (the whole path when there is none).
  std::string GetFileName() const;
  // Whether the path (the importer's own when empty) opens for reading as a plain file.
  bool FileOpens(const std::string& path = {}) const;
  int64_t GetFileTime() const { return file_time_; }
  // The time in seconds alone; the rest of the time and the size become unknown.
  void SetFileTime(int64_t time) {
    file_time_ = time;
    file_time_ns_ = -1;
    file_size_ = -1;
  }
  // What the file's status said when it was last read: the seconds, the rest of that time in
  // nanoseconds and the size (both -1 while unknown).
  struct FileStamp {
    int64_t seconds = kNoFileTime;
    int64_t nanoseconds = -1;
    int64_t size = -1;
  };
  FileStamp GetFileStamp() const { return {file_time_, file_time_ns_, file_size_}; }
  void SetFileStamp(const FileStamp& stamp) {
    file_time_ = stamp.seconds;
    file_time_ns_ = stamp.nanoseconds;
    file_size_ = stamp.size;
  }
  // Takes the time and size the path's status gives now as those of the file last read; false,
  // with nothing changed, when it has none.
  bool NoteFileStatus(const std::string& path);

  // Progress of a long read, shown on the main frame's progress bar (VImportServices): the bar
  // runs from start to end, or to the file's length when end does not lie beyond start. Nothing
  // happens while no file was given.
  void BeginProgress(const VC3DInput* file, uint64_t start, uint64_t end);
  void UpdateProgress();
  void EndProgress();

 protected:
  VInterfaceFile(const VInterfaceFile& other);
  // The string-table text shown in the open-file dialog.
  void SetFilterText(uint32_t string_id);
  // Reads the base block (version 1 and the node-file path).
  void ReadBaseBlock(VObjectStreamer& stream);
  void WriteBaseBlock(VObjectStreamer& stream);
  // The block of the kinds that import their file again when a report is read (version 1 and
  // the file path). Reading looks for the file, then for its bare name in the current folder,
  // and imports it into the folder; when neither is there the report goes on without it
  // (KeepMissingFile).
  void ReadReimportingBlock(VObjectStreamer& stream, VTreeNode& folder);
  // A report being read whose file is gone opens without it: a warning names the file, and the
  // importer stays with its folder, so that the report keeps naming the file and shows it again
  // once it is back.
  void KeepMissingFile(const std::string& path);
  void WriteReimportingBlock(VObjectStreamer& stream);
  // True while ReadReimportingBlock imports the file again for a report being read: the file was
  // taken when it was imported, and the pane that shows it says when it no longer shows.
  bool IsReimportingForReport() const { return reimporting_for_report_; }
  // The path and the file's time when it was last read, as the kinds that check their file's
  // time keep them in their blocks: the path, then the time as an i64 (an i32 in streams of
  // build kLastBuild32BitTime or older).
  // Writing also puts the rest of the time and the size into the folder's property.
  void ReadPathAndTime(VObjectStreamer& stream);
  void WritePathAndTime(VObjectStreamer& stream, VTreeNode& folder);

 private:
  // An import made below the folder after its own: where it was (the path of its parent folder
  // below the folder) and an importer of the same file.
  struct SKeptImport {
    std::string parent_path;
    std::unique_ptr<VInterface> importer;
  };
  static void CollectKeptImports(VTreeNode& top, VTreeNode& folder, std::vector<SKeptImport>& kept);
  // Each import, in order, into a new folder at its old place, unless the folder's own import
  // brought its file back; an import that fails leaves nothing behind.
  static void RedoKeptImports(VTreeNode& folder, std::vector<SKeptImport>& kept);

  std::string node_file_path_;
  std::string path_;
  std::string filter_text_;
  int64_t file_time_ = kNoFileTime;
  int64_t file_time_ns_ = -1;
  int64_t file_size_ = -1;
  bool reimported_ = false;
  bool reloading_ = false;
  bool reimporting_for_report_ = false;
  // The report was read without the file (KeepMissingFile).
  bool missing_for_report_ = false;
  std::vector<std::string> content_before_reimport_;
  const VC3DInput* progress_file_ = nullptr;
  uint64_t progress_start_ = 0;
  uint64_t progress_end_ = 0;
};
