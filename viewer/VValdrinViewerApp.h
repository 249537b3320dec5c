#pragma once
// The viewer's application object. Its start step is the shared one (VValdrinApp) built for the
// viewer: document template 130 with the viewer's report document, the viewer's main frame, and,
// when the command line is empty, report discovery in the program folder:
//
//   the titles of the "*.vd" files there; when there are none, the titles of the "*.vrf" files
//   that have a ".dat" file of the same title beside them. Several titles are offered in the
//   Open Report dialog; a single one opens without asking; none leaves the empty main frame,
//   without a message.
//
// Its share of a report's layout stream, the application data record, is read and dropped:
// the base block, a version byte 1 and the file manager's block. It writes nothing: the viewer
// never saves a report. The viewer has no file manager, event manager or real-time client.
//
// User-interface thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/VValdrinApp.h"

class VViewerReportDoc;

class VValdrinViewerApp : public VValdrinApp {
  FW_DECLARE_CLASS()

 public:
  static constexpr uint32_t kTemplateId = 130;
  static constexpr uint8_t kViewerRecordVersion = 1;
  static constexpr uint32_t kCmdAbout = 57664;

  VValdrinViewerApp();
  ~VValdrinViewerApp() override;

  // The About window in the viewer's form, shown at once; it closes when it loses the focus.
  void OnAppAbout();

  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;

  // A report opened through the same path before (a link followed again) comes forward. A
  // folder that holds several reports, none of them under the folder's own name (reports
  // exported side by side), asks in the Open Report dialog which to open; cancelled, nothing
  // opens; the chosen report comes forward when it is open already. Any other path is the
  // framework's.
  plat::fw::Document* open_document_file(const std::string& path) override;
  // The first open report that matches; null when none does.
  VViewerReportDoc* FindOpenReport(
      const std::function<bool(const VViewerReportDoc&)>& matches) const;

 protected:
  std::unique_ptr<VMainFrame> CreateMainFrame() override;
  const plat::fw::RuntimeClass& GetDocumentClass() const override;
  // The command line's report, else the report discovery finds beside the program. A relative
  // report path is taken from the folder the program was started in, although the main frame
  // has made the program folder current by then.
  void OpenStartupReport() override;
};

// The report titles beside the program: the "*.vd" files of the folder, else the "*.vrf" files
// with a ".dat" file of the same title. In the folder listing's order; folders are not reports.
std::vector<std::string> FindReportTitles(const std::string& folder);
// The title to open among the candidates: the only one, or the one the person picks in the
// Open Report dialog; empty when there is none or the dialog was cancelled.
std::string ChooseReportTitle(const std::vector<std::string>& titles);
