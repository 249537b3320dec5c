#pragma once
// The importers of files that the report shows rather than computes with:
// - VInterfaceFileMovie ("MOV", ".mpg") and VInterfaceFileAVI ("AVI", ".avi"): one movie data
//   object named by the file name; refused for files that come with a data-management node.
// - VInterfaceAllTrialMovies ("TMVS"): the movies beside a trial opened from the
//   data-management control, in a "Movies" folder.
// - VInterfaceFileRTF ("RTF", ".rtf"): one rich text in a "Text Files" folder; a second import
//   of the same name replaces the text there when the file manager merges the folder.
// - VInterfaceFileHTML ("HTM"): a web page or picture (".htm", ".html", ".gif", ".jpg",
//   ".jpeg", ".png", ".bmp") in a "Multimedia Files" folder.
//
// None writes files. A missing file is an error: nothing is created in its place. The movie
// and HTML kinds import their file again whenever a report holding their block is read; the
// others store the base block and the report keeps their data.
//
// User-interface thread only.

#include <memory>
#include <string>

#include "fileio/VInterfaceFile.h"

class VInterfaceFileMovie : public VInterfaceFile {
 public:
  VInterfaceFileMovie();
  std::string GetExtension() const override { return ".mpg"; }
  bool CanRead(const std::string& path, bool from_node) override;
  std::unique_ptr<VInterface> Clone() const override;
  int32_t Import(VTreeNode& folder) override;
  bool MustBePlaceholder() const override { return true; }
  bool StoresRelativePath() const override { return true; }
  std::string GetTypeTag() const override { return "MOV"; }
  void ReadFrom(VObjectStreamer& stream, VTreeNode& folder) override;
  bool WriteTo(VObjectStreamer& stream, VTreeNode& folder) override;
};

class VInterfaceFileAVI : public VInterfaceFileMovie {
 public:
  VInterfaceFileAVI();
  std::string GetExtension() const override { return ".avi"; }
  std::unique_ptr<VInterface> Clone() const override;
  std::string GetTypeTag() const override { return "AVI"; }
  // The path with its extension replaced by ".avi".
  void SetPath(const std::string& path) override;
};

class VInterfaceAllTrialMovies : public VInterfaceFile {
 public:
  VInterfaceAllTrialMovies();
  std::string GetExtension() const override { return ".avi"; }
  // Only for a file from a data-management node with the extension ".mpg" (case matters) whose
  // movie, or the AVI movie of the same name, exists.
  bool CanRead(const std::string& path, bool from_node) override;
  std::unique_ptr<VInterface> Clone() const override;
  // 1 when at least one movie was imported.
  int32_t Import(VTreeNode& folder) override;
  std::string GetTypeTag() const override { return "TMVS"; }
  // For a ".mpg" path: the existing movie, an existing AVI movie of the same name before it.
  void SetPath(const std::string& path) override;
};

class VInterfaceFileRTF : public VInterfaceFile {
 public:
  VInterfaceFileRTF();
  std::string GetExtension() const override { return ".rtf"; }
  std::unique_ptr<VInterface> Clone() const override;
  int32_t Import(VTreeNode& folder) override;
  bool MustBePlaceholder() const override { return true; }
  bool StoresRelativePath() const override { return true; }
  std::string GetTypeTag() const override { return "RTF"; }
};

class VInterfaceFileHTML : public VInterfaceFile {
 public:
  VInterfaceFileHTML();
  std::string GetExtension() const override { return ".htm; *.gif; *.jpg"; }
  // A file of a web page or picture extension (ignoring case) that opens.
  bool CanRead(const std::string& path, bool from_node) override;
  std::unique_ptr<VInterface> Clone() const override;
  int32_t Import(VTreeNode& folder) override;
  bool MustBePlaceholder() const override { return true; }
  bool StoresRelativePath() const override { return true; }
  std::string GetTypeTag() const override { return "HTM"; }
  void ReadFrom(VObjectStreamer& stream, VTreeNode& folder) override;
  bool WriteTo(VObjectStreamer& stream, VTreeNode& folder) override;
};

// Shows "Error! File not found:" for the path; false when the path does not open.
bool CheckImportFileExists(const VInterfaceFile& importer);
