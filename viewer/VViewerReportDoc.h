#pragma once
// The viewer's report document: the shared report document opened for reading only. A report
// lies in one of three shapes:
//   - a report folder N holding N.vrf (layout) and N.dat (data), as the authoring program saves;
//   - a folder holding such a pair under another name R (an uncompressed export);
//   - one packed file R.vd: the layout records, then the data tree and the report's range lists
//     in the same object stream.
// A path names a report as its folder, one of its files (".vd", ".vrf", ".dat") or its files'
// common base path (a report's name may itself end like one of its files, "Run.vd": a folder or
// a base path is never cut); the ".vd" file is preferred over the pair, unless both files of the
// pair were written after it (a report saved again in the authoring program after a protected
// export left its packed file in the report's folder).
//
// A report is registered as open under its base path (folder and name), so two reports that
// share a folder open side by side, and one report reached by two spellings opens once. A failed
// open leaves nothing registered. A report the authoring program has open (its folder's lock is
// held, VReportFolderLock.h) opens all the same, and the person is told that later changes made
// there are not shown; the viewer takes no lock of its own and never removes one. A save that
// program is putting in place at that moment is read as it will stand, from its files' waiting
// names where they are not in place yet; one that puts its files in place while the viewer opens
// them has the files opened again, so that the layout is never one save's and the data another's.
// The viewer has no undo stack, never saves and never asks to save when a report closes. Destroying
// the document makes the program folder current again.
//
// User-interface thread only.

#include <map>
#include <string>
#include <string_view>

#include "shell/VValdrinViewerDoc.h"

class VViewerReportDoc : public VValdrinViewerDoc {
  FW_DECLARE_CLASS()

 public:
  VViewerReportDoc();
  ~VViewerReportDoc() override;

  // Resolves the path to the report's folder and name, registers the report (unless
  // skip_registration) and, when verify_files, requires its ".vd" file or its ".vrf" and ".dat"
  // files. The folder becomes the current directory. False, after telling the person why, when
  // the report cannot be taken.
  bool SetReportFolder(std::string path, bool verify_files, bool skip_registration) override;
  // Reads the packed file when there is one, else the data file and then the layout file. A
  // damaged record is shown in a warning box and the report is not opened. Once it is open, a
  // report the authoring program holds is named in one message.
  bool OnOpenDocument(const std::string& path) override;
  // Opens the report a hyperlink names, relative to this report's place (see LinkedReportPath).
  void OpenLinkedReport(const std::string& link);

  // Whether the open report was read from its packed ".vd" file.
  bool IsPacked() const { return packed_; }
  // The path the report was opened through, as given.
  const std::string& GetOpenedPath() const { return opened_path_; }

  // The report's folder, as in the authoring program; the title names the report too when its
  // files are named apart from the folder, so that reports sharing a folder are told apart.
  void set_path_name(std::string_view path, bool add_to_recent = true) override;

  VOperationStack* GetOperationStack() const override { return nullptr; }
  bool on_save_document(const std::string& path) override;
  bool can_close_frame(plat::fw::FrameWnd* frame) override;

 protected:
  std::string GetOpenReportKey() const override { return open_key_; }

 private:
  bool ReadReport();

  std::string open_key_;
  // The files of a save under way in the report's folder while it opens, by the name of the
  // report file each becomes, with the path it waits under.
  std::map<std::string, std::string> waiting_files_;
  std::string opened_path_;
  bool packed_ = false;
};

// The path of the report a hyperlink names, from the path a report was opened through. The
// start is that path's folder when it names a report file (".vrf", ".dat", ".vd"), the outer
// folder when it is a name inside a folder of the same name, else the path itself. A link
// "\..\R2" is taken one folder above the start, a link "\R2" inside it, any other link as it
// stands; a report file extension is then cut off.
std::string LinkedReportPath(const std::string& opened_path, const std::string& link);
