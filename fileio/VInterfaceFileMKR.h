#pragma once
// The importer of MKR marker-set files ("MKR", ".mkr"): one display-set node per display set of
// the file under the import folder, which takes the type and name "Display Sets" and the file's
// name as its description. A folder with no place in the tree yet goes below the Subject Data
// folder selected in the data bar. The first set named "autolabel" gives rings of model markers
// joined by sticks, and a set named "bones" (both ignoring case) builds skeleton segments with a
// character, once per importer (the flag travels with the report). The bones stand side by side
// under the Skeleton folder, each following the trial's trajectories its four labels name, until
// a model file nests them.
//
// The importer stays with its folder after a successful import. It keeps a copy of the text it
// last read (from the file, else from the report), so that a report whose MKR file has gone
// still shows its display sets; the display-set nodes are never stored but rebuilt whenever the
// report is read: from that copy once the report has saved it (the report folder's file of that
// name may be another set's), else from the file.
//
// Block (version 3; 1 to 3 read): version byte, skeleton-built flag (3+), has-text flag (2+),
// the lines as (true, text) pairs ended by false, the path (relative to the report folder).
//
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "fileio/VInterfaceFile.h"

class CMKRDisplaySet;
class CMKRFile;

class VInterfaceFileMKR : public VInterfaceFile {
 public:
  static constexpr uint8_t kMKRBlockVersion = 3;

  VInterfaceFileMKR();
  ~VInterfaceFileMKR() override;

  std::string GetExtension() const override { return ".mkr"; }
  // The extension ".mkr" (ignoring case), a file that opens and a first line that begins with
  // "!MKR#".
  bool CanRead(const std::string& path, bool from_node) override;
  std::unique_ptr<VInterface> Clone() const override;
  // A clone that keeps the stored text and builds its skeleton again (the subject it goes to
  // has none yet).
  std::unique_ptr<VInterface> CloneForReimport() const override;
  // A clone with the stored text and the skeleton flag (the copy takes the skeleton along): a
  // copied folder of display sets, pasted into another report, shows them and keeps them there.
  std::unique_ptr<VInterface> CloneForCopiedFolder() const override;
  // 1 when the file (else the stored text) was read; on failure the tree is left as it was.
  int32_t Import(VTreeNode& folder) override;
  bool MustBePlaceholder() const override { return true; }
  bool StoresRelativePath() const override { return true; }
  std::string GetTypeTag() const override { return "MKR"; }
  // Only after a successful import: a file that failed leaves its folder as it was.
  bool StaysWithFolder() const override { return imported_; }
  // Keeps the importer without asking while it holds a copy of the text.
  bool CheckFileTime(VTreeNode& folder) override;
  void ReadFrom(VObjectStreamer& stream, VTreeNode& folder) override;
  bool WriteTo(VObjectStreamer& stream, VTreeNode& folder) override;

  // Takes the other's path and skeleton flag.
  void CopyFrom(const VInterfaceFileMKR& other);

  // Parses the stored text into the file; false when there is none.
  bool ReadStoredText(CMKRFile& file) const;
  // A copy of the last display set of exactly that name (case matters); null when none.
  std::unique_ptr<CMKRDisplaySet> FindDisplaySet(const std::string& name) const;

  const std::string& GetStoredText() const { return stored_text_; }
  bool IsSkeletonBuilt() const { return skeleton_built_ != 0; }

 protected:
  VInterfaceFileMKR(const VInterfaceFileMKR& other);

 private:
  // Whether the path is relative to the report folder: a saved report's copy of the file.
  bool NamesReportsCopy() const;
  // Reads the stored text when the path names the report's copy, else the file (and keeps its
  // text), else the stored text.
  bool ReadDefinitions(CMKRFile& file);

  std::string stored_text_;
  int32_t skeleton_built_ = 0;
  bool imported_ = false;
};
