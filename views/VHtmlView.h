#pragma once
// The report's multimedia pane ("HTML View"): it shows the document of a multimedia data node
// (VDataHTML): a web page, a picture, or a Word, Excel or PowerPoint file. Pages are laid out and
// drawn by the system itself (plat::web::HtmlPage); a picture is shown on a page generated for it
// in the pane's background colour, centred or not; Word and Excel files are first turned into a
// web page, and a presentation is run as a slide show beside a placeholder page, by LibreOffice
// when it is installed (the person is told when it is not).
//
// The pane follows its data node and shows one at a time. It never fetches anything from a
// network and never runs a script. What it opens by itself is limited to its data node's
// document and files inside the report's folder: a location kept in a report is shown only when
// it names such a file, and a web address kept there is shown as a link, opened in the desktop's
// web browser only when the person clicks it. Links on a page are followed in the pane when they
// name a file of the report (or beside the node's document), web links through the desktop's
// browser, anything else not at all; a link that cannot be followed is said, the page staying, and
// the pages followed can be gone back through. A page whose layout would take more work than its
// size allows (tables nested many levels deep) is not laid out to the end: the pane says it is too
// complex.
//
// Generated pages and converted documents live in a folder of the pane's own, made private
// (mode 0700) and at once (mkdtemp) in the temporary folder, and removed with the pane.
//
// Content record (version 2; versions 1 and 2 are read): version byte; has data (bool); with
// data, the node's path in the report tree (string; its document name made relative to the
// report folder first); the location shown (string); from version 2 the background colour (u32)
// and the centre flag (bool).
//
// User-interface thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/IStreamView.h"
#include "platform/fw/View.h"
#include "views/VHyperlinkSource.h"
#include "views/VVisualTarget.h"

namespace plat::sys {
class Process;
}
namespace plat::web {
class HtmlPage;
}
class VDataHTML;

class VHtmlView : public plat::fw::View,
                  public VVisualTarget,
                  public VHyperlinkSource,
                  public IStreamView,
                  private IViewStreaming {
  FW_DECLARE_CLASS()

 public:
  static constexpr uint8_t kContentVersion = 2;
  static constexpr uint32_t kDisplayNameId = 52019;
  static constexpr uint32_t kCommandBackgroundColour = 33015;
  static constexpr uint32_t kCommandCentre = 33134;
  static constexpr uint32_t kCommandPowerPoint = 33174;
  // Back to the page a link was followed from: the report's "Go Back" command, which the pane
  // answers while it has a page to go back to (the pane's keys Alt+Left and BackSpace give it).
  static constexpr uint32_t kCommandBack = 32779;
  // The view menu the main frame shows while the pane has the focus ("&Multimedia View").
  static constexpr int32_t kViewMenuIndex = 4;

  // What the last shown document was.
  static constexpr int32_t kDocumentOther = 0;
  static constexpr int32_t kDocumentPowerPoint = 1;
  static constexpr int32_t kDocumentWord = 2;
  static constexpr int32_t kDocumentExcel = 3;

  // How a web address the person clicked is opened: by default the desktop's web browser
  // ("xdg-open" with the address as its one argument).
  using WebLinkOpener = std::function<void(const std::string& address)>;
  static void SetWebLinkOpener(WebLinkOpener opener);

  VHtmlView();
  ~VHtmlView() override;

  // Shows the data node's document (its name, resolved against the report's folder).
  void ShowData();
  // Shows a document: a picture on a generated page, an Office file after conversion, anything
  // else as a page.
  void ShowDocument(const std::string& path, bool file_found);
  // Follows a link of the page shown, as clicking it does. A link that cannot be shown is said
  // and the page stays.
  void FollowLink(const std::string& address);
  // Shows the page the last link was followed from; false when there is none.
  bool GoBack();
  bool CanGoBack() const { return !back_.empty(); }
  // Follows the link at a point of the pane, as a click there does.
  void ClickAt(plat::Point client_point);

  VDataHTML* GetData() const { return data_; }
  const std::string& GetLocation() const { return location_; }
  uint32_t GetBackgroundColour() const { return background_; }
  bool IsCentred() const { return centre_; }
  int32_t GetDocumentKind() const { return document_kind_; }
  // The page shown; null when none.
  plat::web::HtmlPage* GetPage() const { return page_.get(); }
  // The markup of the last page the pane generated (a picture's, a presentation's or a kept
  // address's), and the file it was written to.
  const std::string& GetGeneratedPage() const { return generated_page_; }
  const std::string& GetGeneratedFile() const { return generated_file_; }
  // The pane's private folder; empty before it is needed.
  const std::string& GetPrivateFolder() const { return private_folder_; }

  // Whether a file is a picture the pane shows on a page: a picture's extension and a picture's
  // first bytes.
  static bool IsPictureFile(const std::string& path);
  // The stub page of a picture or a text: background colour, centred or not, the content
  // escaped.
  static std::string MakeStubPage(uint32_t background, bool centre, const std::string& content,
                                  bool content_is_picture);

  // --- the visual target
  int Update(int code, VHint* hint) override;
  void Refresh() override;
  plat::fw::Wnd* GetWnd() override { return this; }
  bool CanAcceptDrop(VDataBarElement* data, int32_t kind) override;
  void DropData(VDataBarElement* data) override;
  void AddTargetMenuItems(plat::menu::Menu& menu) override;

  // --- the hyperlink source
  VHyperlink* CreateHyperlink() override;
  void LoadViewContent(VObjectStreamer& stream) override;
  void SaveViewContent(VObjectStreamer& stream) override;

  // --- the stored view
  std::string GetRuntimeClassName() const override { return runtime_class().name(); }
  std::string GetWindowTitle() const override;
  void SetWindowTitle(const std::string& title) override;
  bool IsVisualTarget() const override { return true; }
  bool IsViewLocked() const override { return IsLocked(); }
  IViewStreaming* GetStreaming() override { return this; }

  // --- the view
  bool on_cmd_msg(uint32_t id, int32_t code, plat::fw::CommandState* state) override;
  void on_draw(plat::gfx::DeviceContext& dc) override;

 protected:
  plat::ui::LResult window_proc(uint32_t message, plat::ui::WParam wparam,
                                plat::ui::LParam lparam) override;

 private:
  // The commands of the view, its tree and its links, as on_cmd_msg carries them out.
  bool RouteCommand(uint32_t id, int32_t code, plat::fw::CommandState* state);
  void Read(VObjectStreamer& stream) override { LoadViewContent(stream); }
  void Write(VObjectStreamer& stream) override { SaveViewContent(stream); }

  void SetData(VDataHTML* data);
  std::string ReportFolder() const;
  // The full path of a document name, relative ones from the report's folder.
  std::string ResolveDocument(const std::string& name) const;
  // Whether the pane may open a local file by itself: inside the report's folder or beside the
  // node's document.
  bool IsReportFile(const std::string& path) const;
  // Shows a location kept in a report when it is safe to; false when it is refused.
  bool ShowKeptLocation(const std::string& location);
  // Shows a page file (or a generated one).
  void Navigate(const std::string& path);
  void ShowGeneratedPage(const std::string& markup);
  // Lays the page shown out for a width; a page that asks more work than its size allows is
  // replaced by a page saying so.
  void LayOut(int32_t width);
  // Writes a page into the private folder; empty when it cannot.
  std::string WritePrivateFile(const std::string& name, const std::string& bytes);
  bool EnsurePrivateFolder();
  void ShowPowerPoint(const std::string& path);
  void ConvertToWebPage(const std::string& path, int32_t kind);
  void QuitSlideShow();
  void ChooseBackgroundColour();
  void Scroll(int32_t dy);

  VDataHTML* data_ = nullptr;
  uint32_t background_ = 0xFFFFFF;
  bool centre_ = false;
  int32_t document_kind_ = kDocumentOther;
  std::unique_ptr<plat::web::HtmlPage> page_;
  bool page_generated_ = false;
  int32_t laid_out_width_ = -1;
  int32_t scroll_y_ = 0;
  std::string location_;
  std::string page_folder_;
  std::string page_file_;  // the file of the page shown
  std::string generated_page_;
  std::string generated_file_;
  std::string private_folder_;
  int32_t conversions_ = 0;
  std::unique_ptr<plat::sys::Process> slide_show_;
  // The pages links were followed from, the last one last; an empty entry is the node's own
  // document.
  std::vector<std::string> back_;
};

// The HTML view's class, for the programs to make views of it by name.
const plat::fw::RuntimeClass& HtmlViewClass();
