/*
 * Shows a web page, picture, Office document or web address in a report pane. A document arrives
 * through DropData or LoadViewContent, and ShowDocument picks its treatment by content and
 * extension. That leads to Navigate for a file or ShowGeneratedPage for markup built here; both
 * replace page_ and reset the scroll position and the layout, which the next on_draw redoes. The
 * report stores location_, while back_ lists the pages left through links. Generated pages and
 * converted documents lie in a private temporary folder that lasts as long as the view.
 */
#include "views/VHtmlView.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "datamodel/VDataHTML.h"
#include "datamodel/VDataModelServices.h"
#include "datamodel/VHint.h"
#include "datamodel/VStoredElementLookup.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VVisual.h"
#include "foundation/IStreamDocument.h"
#include "foundation/VObjectStreamer.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "platform/files/FileSystem.h"
#include "platform/files/WholeFile.h"
#include "platform/fw/Application.h"
#include "platform/fw/CommandState.h"
#include "platform/fw/CommandTarget.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/ImageFile.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/MessageFormat.h"
#include "platform/res/ResourceModule.h"
#include "platform/sys/Process.h"
#include "platform/ui/Message.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"
#include "platform/web/HtmlPage.h"
#include "resources/ViewMenus.h"
#include "resources/strings/HtmlViewStrings.h"
#include "views/IReportDocument.h"
#include "views/VHyperlinkSinglePane.h"
#include "views/VMenu.h"
#include "views/VReportPane.h"
#include "views/VReportServices.h"

FW_DEFINE_CREATABLE(VHtmlView, plat::fw::View);

const plat::fw::RuntimeClass& HtmlViewClass() { return VHtmlView::kClass; }

namespace {

namespace fs = std::filesystem;
namespace ids = resources::ids;

// Distance scrolled for each wheel message; window_proc uses only the sign of the wheel's delta,
// not its size.
constexpr int32_t kWheelStep = 40;

// Works byte by byte. The cast to unsigned char matters because tolower is undefined for negative
// values, which bytes above 0x7F have where char is signed.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The colour holds red in its lowest byte, so 0x0000FF gives "FF0000". The buffer has room for the
// six digits and the terminator.
std::string Hex6(uint32_t colour) {
  // Red, green, blue: the order a page writes a colour in.
  char text[8];
  std::snprintf(text, sizeof text, "%02X%02X%02X", colour & 0xFF, (colour >> 8) & 0xFF,
                (colour >> 16) & 0xFF);
  return text;
}

// A local path as a "file:" address, with the characters that would end or change a path
// written as escapes.
std::string FileAddress(const std::string& path) {
  std::string out = "file://";
  for (const char c : path) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~' || u >= 0x80) {
      out.push_back(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", u);
      out += escaped;
    }
  }
  return out;
}

bool IsWebAddress(const std::string& address) {
  const std::string lower = Lower(address);
  return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

bool IsFileAddress(const std::string& address) { return Lower(address).rfind("file:", 0) == 0; }

// Whether `path` lies inside `folder`, after following links in both.
bool IsInside(const std::string& path, const std::string& folder) {
  // An empty folder contains nothing; without this test a pane whose report has no folder yet
  // would compare against an empty path.
  if (path.empty() || folder.empty()) return false;
  std::error_code ec;
  // The weak form resolves the part of the path that exists and keeps the rest as written, so a
  // file that is not there can still be judged.
  const fs::path file = fs::weakly_canonical(path, ec);
  if (ec) return false;
  const fs::path root = fs::weakly_canonical(folder, ec);
  if (ec) return false;
  // With the folder "/r", "/r/a/b.htm" gives "a/b.htm" and passes, while "/x/b.htm" gives
  // "../x/b.htm" and is refused. The folder itself gives "." and counts as inside.
  const fs::path relative = file.lexically_relative(root);
  return !relative.empty() && *relative.begin() != ".." && relative.is_relative();
}

bool FileOpens(const std::string& path) { return plat::files::is_readable_plain_file(path); }

// LibreOffice's program, found on the search path; empty when it is not installed.
std::string OfficeProgram() {
  const char* search = std::getenv("PATH");
  if (search == nullptr) return {};
  std::string list(search);
  // The first name is looked for in every folder of the path before the second is tried, so a
  // "soffice" late in the list wins over an earlier "libreoffice".
  for (const char* name : {"soffice", "libreoffice"}) {
    size_t start = 0;
    while (start <= list.size()) {
      // The min turns "no more colons" into the end of the list, so the last folder is tried too;
      // start then passes list.size() and the loop ends. Empty entries are skipped.
      const size_t end = std::min(list.find(':', start), list.size());
      const std::string folder = list.substr(start, end - start);
      if (!folder.empty()) {
        const std::string candidate = folder + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
      }
      start = end + 1;
    }
  }
  return {};
}

// One opener shared by all views, built on first use. It is handed out by reference so that
// SetWebLinkOpener can replace it.
VHtmlView::WebLinkOpener& LinkOpener() {
  static VHtmlView::WebLinkOpener opener = [](const std::string& address) {
    plat::sys::Process::start("xdg-open", {address});
  };
  return opener;
}

}  // namespace

void VHtmlView::SetWebLinkOpener(WebLinkOpener opener) {
  // An empty function brings back the default opener, so LinkOpener() can be called without
  // testing it first.
  LinkOpener() = opener ? std::move(opener) : [](const std::string& address) {
    plat::sys::Process::start("xdg-open", {address});
  };
}

VHtmlView::VHtmlView() : VVisualTarget(kKindHtml), VHyperlinkSource(kDisplayNameId) {}

VHtmlView::~VHtmlView() {
  // Stops observing the data, so no notification reaches a view that is going away. The page is
  // released before the folder its file may lie in is removed.
  SetData(nullptr);
  QuitSlideShow();
  page_.reset();
  if (!private_folder_.empty()) plat::files::remove_folder_tree(private_folder_);
}

// ---------------------------------------------------------------- the data and its document

void VHtmlView::SetData(VDataHTML* data) {
  // Setting the same element again changes nothing, which keeps one observation per element.
  // Nothing is shown here: the caller follows with ShowData or ShowDocument.
  if (data == data_) return;
  if (data_) StopObserving(data_);
  data_ = data;
  if (data_) Observe(data_);
}

std::string VHtmlView::ReportFolder() const {
  // A view without a document, or with one that is no report, yields an empty folder, which the
  // callers take as "no report folder".
  auto* report = dynamic_cast<IReportDocument*>(document());
  return report ? report->GetReportFolder() : std::string();
}

std::string VHtmlView::ResolveDocument(const std::string& name) const {
  if (name.empty()) return {};
  // With the report folder "/r", "pics\a.htm" becomes "/r/pics/a.htm". An absolute name stays
  // where it is, and a relative one stays relative when there is no report folder. The ".." parts
  // are folded by text alone, without looking at the disk.
  std::string path = name;
  std::replace(path.begin(), path.end(), '\\', '/');
  fs::path file(path);
  if (file.is_relative() && !ReportFolder().empty()) file = fs::path(ReportFolder()) / file;
  return file.lexically_normal().string();
}

bool VHtmlView::IsReportFile(const std::string& path) const {
  if (IsInside(path, ReportFolder())) return true;
  // A document that lies outside the report may still link to its neighbours, so the folder of the
  // node's own document counts as well.
  if (data_) {
    const std::string document = ResolveDocument(data_->GetDocumentName());
    if (!document.empty() && IsInside(path, fs::path(document).parent_path().string())) {
      return true;
    }
  }
  return false;
}

void VHtmlView::ShowData() {
  // The node's document is a fresh start, so the earlier pages are dropped. GoBack, which also
  // comes through here, sets its list aside first.
  back_.clear();
  if (!data_) return;
  const std::string name = data_->GetDocumentName();
  // A web address (typed for the page) is shown as the address, for the person to open.
  if (IsWebAddress(name) && ShowKeptLocation(name)) return;
  // A "file:" address names a file here: the page takes its path, as a typed or imported path
  // is taken, so that it shows, goes into the report when it is saved and is found again.
  if (IsFileAddress(name)) {
    const std::string file = plat::web::local_file_of(name, ReportFolder());
    if (!file.empty()) data_->SetName(file);
  }
  // The name is read again because the step above may have replaced a "file:" address with a path.
  const std::string path = ResolveDocument(data_->GetDocumentName());
  ShowDocument(path, !path.empty() && FileOpens(path));
}

bool VHtmlView::IsPictureFile(const std::string& path) {
  const std::string lower = Lower(path);
  bool named = false;
  for (const char* extension : {".gif", ".jpg", ".jpeg", ".bmp", ".png"}) {
    if (EndsWith(lower, extension)) named = true;
  }
  // The extension alone is not enough: the first bytes must be those of a known picture format
  // too, so a text file named "a.png" is not put into a picture page.
  if (!named || !plat::files::is_readable_plain_file(path)) return false;
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> head(32, 0);
  in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  // Cut to the bytes really read, so that a file shorter than 32 bytes is not judged with the zero
  // padding behind it.
  head.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return plat::gfx::sniff_picture(head) != plat::gfx::PictureFormat::Unknown;
}

std::string VHtmlView::MakeStubPage(uint32_t background, bool centre, const std::string& content,
                                    bool content_is_picture) {
  // The content is a file path for a picture and plain text otherwise. Either is escaped for HTML
  // here, so callers pass it raw; a path is first turned into a "file:" address.
  const std::string colour = Hex6(background);
  std::string page =
      "<html><body bgcolor=\"#" + colour + "\" style=\"background-color:#" + colour + "\">";
  page += centre ? "<center>" : "<div>";
  if (content_is_picture) {
    page += "<img src=\"" + plat::web::escape_html(FileAddress(content)) + "\">";
  } else {
    page += plat::web::escape_html(content);
  }
  page += centre ? "</center>" : "</div>";
  page += "</body></html>";
  return page;
}

void VHtmlView::ShowDocument(const std::string& path, bool file_found) {
  // Reset first, so that the slide show command is greyed as soon as something other than a
  // presentation is shown.
  document_kind_ = kDocumentOther;
  // file_found matters to pictures only. The other ways test the file themselves: Navigate puts a
  // message in the pane, ShowPowerPoint prompts, and ConvertToWebPage checks for its output.
  if (file_found && IsPictureFile(path)) {
    ShowGeneratedPage(MakeStubPage(background_, centre_, path, true));
    return;
  }
  const std::string lower = Lower(path);
  if (EndsWith(lower, ".ppt") || EndsWith(lower, ".pptx")) {
    document_kind_ = kDocumentPowerPoint;
    ShowPowerPoint(path);
  } else if (EndsWith(lower, ".doc") || EndsWith(lower, ".docx")) {
    document_kind_ = kDocumentWord;
    ConvertToWebPage(path, kDocumentWord);
  } else if (EndsWith(lower, ".xls") || EndsWith(lower, ".xlsx")) {
    document_kind_ = kDocumentExcel;
    ConvertToWebPage(path, kDocumentExcel);
  } else {
    Navigate(path);
  }
}

bool VHtmlView::EnsurePrivateFolder() {
  if (!private_folder_.empty()) return true;
  std::string pattern = plat::files::temp_folder() + "/KorvathStubXXXXXX";
  // mkdtemp creates the folder with access for its owner only and writes the chosen name over the
  // X's, so pattern holds the real path afterwards. The folder is made on first need and reused.
  if (::mkdtemp(pattern.data()) == nullptr) return false;
  private_folder_ = pattern;
  return true;
}

std::string VHtmlView::WritePrivateFile(const std::string& name, const std::string& bytes) {
  // An empty result means that nothing was kept. The file is removed before it is created because
  // O_EXCL refuses an existing name, and the generated page reuses one name each time.
  if (!EnsurePrivateFolder()) return {};
  const std::string path = private_folder_ + "/" + name;
  ::unlink(path.c_str());
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) return {};
  const bool written = plat::files::write_all(fd, bytes.data(), bytes.size());
  ::close(fd);
  // A file written in part is deleted rather than left to be loaded as a page.
  if (!written) {
    ::unlink(path.c_str());
    return {};
  }
  return path;
}

void VHtmlView::ShowGeneratedPage(const std::string& markup) {
  generated_page_ = markup;
  generated_file_ = WritePrivateFile("KorvathStub.htm", markup);
  if (generated_file_.empty()) {
    // Without a place to keep it the page is still shown.
    page_ = plat::web::HtmlPage::parse(markup, ReportFolder());
    location_.clear();
  } else {
    page_ = plat::web::HtmlPage::load(generated_file_);
    location_ = FileAddress(generated_file_);
  }
  page_generated_ = true;
  // Relative links of a generated page count from the report's folder, not from the temporary
  // folder its file lies in.
  page_folder_ = ReportFolder();
  page_file_ = generated_file_;
  // No client area has this width, so the next on_draw lays the new page out even when the pane's
  // size has not changed.
  laid_out_width_ = -1;
  scroll_y_ = 0;
  Refresh();
}

void VHtmlView::Navigate(const std::string& path) {
  page_generated_ = false;
  laid_out_width_ = -1;
  scroll_y_ = 0;
  location_ = FileAddress(path);
  page_folder_ = fs::path(path).parent_path().string();
  // Kept even when the file does not open: LayOut names it in its message, and FollowLink puts it
  // on the back list.
  page_file_ = path;
  page_ = FileOpens(path) ? plat::web::HtmlPage::load(path) : nullptr;
  if (!page_) {
    page_ = plat::web::HtmlPage::parse(
        "<p>" + plat::web::escape_html(plat::res::format_string(ids::kHtmlCannotShow, {path})) +
            "</p>",
        page_folder_);
  }
  Refresh();
}

bool VHtmlView::ShowKeptLocation(const std::string& location) {
  // The result tells whether the location was taken on; on false the pane is untouched and the
  // caller shows something else.
  if (location.empty()) return false;
  if (IsWebAddress(location)) {
    // Nothing is fetched: the address is shown for the person to open.
    const std::string text = plat::res::format_string(ids::kHtmlAddressPage, {std::string("\x01")});
    // The control character marks where the address goes in the translated sentence. The text on
    // either side can then be escaped on its own and the link put between as markup. Without a
    // mark the link follows the whole sentence.
    const size_t at = text.find('\x01');
    std::string markup =
        "<html><body><p>" + plat::web::escape_html(text.substr(0, at)) + "<a href=\"" +
        plat::web::escape_html(location) + "\">" + plat::web::escape_html(location) + "</a>" +
        plat::web::escape_html(at == std::string::npos ? "" : text.substr(at + 1)) +
        "</p></body></html>";
    ShowGeneratedPage(markup);
    // ShowGeneratedPage has just set this to the temporary file; the web address replaces it so
    // that the report stores the address.
    location_ = location;
    return true;
  }
  const std::string file = plat::web::local_file_of(location, ReportFolder());
  // A stored location is accepted only within the report's folder. This is narrower than
  // IsReportFile, which FollowLink uses.
  if (file.empty() || !IsInside(file, ReportFolder())) return false;
  ShowDocument(file, FileOpens(file));
  return true;
}

void VHtmlView::FollowLink(const std::string& address) {
  // No link under the click arrives here as an empty address, and jumps within the page are
  // ignored.
  if (address.empty() || address[0] == '#') return;
  if (IsWebAddress(address)) {
    LinkOpener()(address);
    return;
  }
  const std::string file = plat::web::local_file_of(address, page_folder_);
  if (file.empty() || !IsReportFile(file) || !FileOpens(file)) {
    // The page stays: the person reads on, or follows another link.
    plat::prompt::message_box(ids::kHtmlCannotShow, {file.empty() ? address : file},
                              plat::prompt::kOk, plat::prompt::kIconWarning);
    return;
  }
  // Must come before ShowDocument, which overwrites both members. An empty entry stands for a
  // generated page, which GoBack rebuilds from the node instead of loading.
  back_.push_back(page_generated_ ? std::string() : page_file_);
  ShowDocument(file, true);
}

bool VHtmlView::GoBack() {
  if (back_.empty()) return false;
  // Copied, not referenced, because pop_back destroys the entry.
  const std::string page = back_.back();
  back_.pop_back();
  if (page.empty()) {
    // ShowData empties back_, so the remaining entries wait in a local and return afterwards. With
    // back_ holding "" and "/r/a.htm", the first call shows a.htm and the second the node's
    // document.
    std::vector<std::string> earlier = std::move(back_);
    ShowData();
    back_ = std::move(earlier);
  } else {
    ShowDocument(page, FileOpens(page));
  }
  return true;
}

void VHtmlView::ClickAt(plat::Point client_point) {
  if (!page_) return;
  // The page measures from its own top: a click at y 50 with the page scrolled by 200 asks for the
  // link at 250.
  FollowLink(page_->link_at({client_point.x, client_point.y + scroll_y_}));
}

// ---------------------------------------------------------------- Office documents

void VHtmlView::QuitSlideShow() {
  if (slide_show_) slide_show_->terminate();
  slide_show_.reset();
}

void VHtmlView::ShowPowerPoint(const std::string& path) {
  ShowGeneratedPage(
      MakeStubPage(background_, centre_, plat::res::load_string(ids::kHtmlPowerPointPage), false));
  // Ends the show this view started before, so that it runs one at a time.
  QuitSlideShow();
  if (has_window()) {
    const plat::Handle parent = plat::ui::parent_of(handle());
    // A pane whose parent is hidden starts no show and raises no prompt.
    if (parent != plat::kNullHandle && !plat::ui::is_window_visible(parent)) return;
  }
  const std::string program = OfficeProgram();
  if (program.empty()) {
    plat::prompt::message_box(ids::kHtmlPowerPointLaunchFailed, plat::prompt::kOk,
                              plat::prompt::kIconWarning);
    return;
  }
  if (!FileOpens(path)) {
    plat::prompt::message_box(ids::kHtmlPowerPointOpenFailed, {path}, plat::prompt::kOk,
                              plat::prompt::kIconWarning);
    return;
  }
  auto show = std::make_unique<plat::sys::Process>(
      plat::sys::Process::start(program, {"--nologo", "--show", path}));
  if (!show->started()) {
    plat::prompt::message_box(ids::kHtmlPowerPointLaunchFailed, plat::prompt::kOk,
                              plat::prompt::kIconWarning);
    return;
  }
  // Held by the view, so the show runs on after this returns, until the next show or the
  // destructor ends it.
  slide_show_ = std::move(show);
}

void VHtmlView::ConvertToWebPage(const std::string& path, int32_t kind) {
  // The kind only chooses the message; Word and Excel files are converted by the same command.
  const uint32_t launch_failed =
      kind == kDocumentWord ? ids::kHtmlWordLaunchFailed : ids::kHtmlExcelLaunchFailed;
  const std::string program = OfficeProgram();
  if (program.empty()) {
    plat::prompt::message_box(launch_failed, plat::prompt::kOk, plat::prompt::kIconWarning);
    return;
  }
  if (!EnsurePrivateFolder()) return;
  // Each conversion writes into a folder of its own.
  const std::string folder = private_folder_ + "/KorvathStub" + std::to_string(++conversions_);
  std::error_code ec;
  // Clears anything left under this name, because mkdir fails on a folder that exists.
  fs::remove_all(folder, ec);
  if (::mkdir(folder.c_str(), S_IRWXU) != 0) return;
  plat::sys::Process convert = plat::sys::Process::start(
      program, {"--headless", "--convert-to", "html", "--outdir", folder, path});
  if (!convert.started()) {
    plat::prompt::message_box(launch_failed, plat::prompt::kOk, plat::prompt::kIconWarning);
    return;
  }
  // The call waits here for up to 120000 ms, two minutes. A converter still running then is ended,
  // and the pane keeps the page it had.
  if (convert.wait(120000) != plat::sys::WaitStatus::kSignalled) {
    convert.terminate();
    return;
  }
  // A conversion that failed shows nothing.
  const std::string output = folder + "/" + fs::path(path).stem().string() + ".html";
  if (!FileOpens(output)) return;
  Navigate(output);
}

// ---------------------------------------------------------------- the visual target

int VHtmlView::Update(int code, VHint* hint) {
  // The element is being destroyed, so the pointer is dropped here and the page already loaded
  // stays on show. Other codes and senders go to the base.
  if (code == kCodeDestroyed && hint && data_ && hint->GetSender() == data_) {
    StopObserving(data_);
    data_ = nullptr;
    return 0;
  }
  return VVisualTarget::Update(code, hint);
}

void VHtmlView::Refresh() {
  // Does nothing before the window exists, so pages can be set while a report loads. No erase is
  // asked for because on_draw covers the whole client area.
  if (has_window()) plat::ui::invalidate_rect(handle(), nullptr, false);
}

bool VHtmlView::CanAcceptDrop(VDataBarElement* data, int32_t kind) {
  return kind == kKindHtml && data != nullptr && data->GetClassName() == "VDataHTML";
}

void VHtmlView::DropData(VDataBarElement* data) {
  // Dropping the element already shown neither reloads it nor empties the back list.
  if (data != nullptr && data == data_) return;
  SetData(dynamic_cast<VDataHTML*>(data));
  ShowData();
}

void VHtmlView::AddTargetMenuItems(plat::menu::Menu& menu) { AddHyperlinkMenuItems(menu, false); }

// ---------------------------------------------------------------- hyperlinks and the record

VHyperlink* VHtmlView::CreateHyperlink() { return report_pane::CreateSinglePaneLink(*this, *this); }

std::string VHtmlView::GetWindowTitle() const { return report_pane::WindowTitle(*this); }

void VHtmlView::SetWindowTitle(const std::string& title) {
  report_pane::SetWindowTitle(*this, title);
}

void VHtmlView::SaveViewContent(VObjectStreamer& stream) {
  stream.AppendDescription(plat::res::load_string(ids::kHtmlPaneLine) + "\r\n");
  // The order from here on must match LoadViewContent. A field added at the end needs a higher
  // version there, so that older records still load.
  stream.WriteByte(kContentVersion);
  stream.WriteBool(data_ != nullptr);
  if (data_) {
    // The node is written under its document's name relative to the report, as in the data
    // file; it keeps its whole path in memory.
    const std::string name = data_->GetDocumentName();
    // GetPath is taken while the node bears its relative name, and the full name goes back
    // straight after. Left out, the restoring step would leave the open report with a shortened
    // path.
    data_->SetName(stream.MakeRelativePath(name));
    stream.WriteString(data_->GetPath(true, stream.GetPathStyle()));
    data_->SetName(name);
  }
  stream.WriteString(location_);
  stream.WriteULong(background_);
  stream.WriteBool(centre_);
}

void VHtmlView::LoadViewContent(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version < 1 || version > kContentVersion) stream.FailUnknownVersion(version);
  bool has_data = false;
  stream.ReadBool(has_data);
  VDataHTML* found = nullptr;
  if (has_data) {
    std::string path;
    stream.ReadString(path);
    // A page is named by its document (see VStoredElementLookup.h).
    found = FindStoredNode<VDataHTML>(stream, path,
                                      [](VDataHTML& page) { return page.GetDocumentName(); });
    // Undoes the relative name written by SaveViewContent, so that the node has its full path in
    // memory again.
    if (found) found->SetName(stream.ResolvePath(found->GetDocumentName(), false));
  }
  SetData(found);
  // Read into a local, since whichever page is shown below sets location_ itself.
  std::string location;
  stream.ReadString(location);
  // Version 1 ends after the location, and the two members then keep the values they have. They
  // are read before anything is shown because stub pages are built from them.
  if (version >= 2) {
    stream.ReadULong(background_);
    stream.ReadBool(centre_);
  }
  const std::string document = data_ ? ResolveDocument(data_->GetDocumentName()) : std::string();
  // A kept location naming a file is the node's document (or the page made for it): the node
  // is shown again. Anything else is shown only when it is safe to; else the node is.
  if (!document.empty() && location.find("file") != std::string::npos) {
    // The stored address may lie in a temporary folder that went with an earlier view, so it is
    // not opened: the document is shown, or converted, afresh.
    ShowDocument(document, FileOpens(document));
  } else if (!ShowKeptLocation(location)) {
    if (!document.empty()) {
      ShowDocument(document, FileOpens(document));
    } else {
      // With neither a document nor a usable location the pane stays empty, and on_draw fills it
      // with plain paper.
      page_.reset();
      location_.clear();
      Refresh();
    }
  }
}

// ---------------------------------------------------------------- the view

bool VHtmlView::on_cmd_msg(uint32_t id, int32_t code, plat::fw::CommandState* state) {
  // A command carried out is an edit: the report is marked when it changed what the pane
  // stores.
  if (code != plat::fw::kCodeCommand) return RouteCommand(id, code, state);
  // Going back is reading, as following a link is: no edit.
  if (id == kCommandBack && GoBack()) return true;
  // RunEdit wraps the whole command so that the pane's stored state can be compared around it. A
  // Go Back with nothing on the list also comes this way and is passed on by RouteCommand.
  return RunEdit([&] { return RouteCommand(id, code, state); });
}

// Answers two questions for one id: with the update code it sets the menu state, with the command
// code it acts. What it does not handle goes to the base view.
bool VHtmlView::RouteCommand(uint32_t id, int32_t code, plat::fw::CommandState* state) {
  if (code == plat::fw::kCodeUpdate && state) {
    switch (id) {
      case kCommandBackgroundColour:
        state->enable(true);
        return true;
      case kCommandCentre:
        state->enable(true);
        state->set_check(centre_ ? 1 : 0);
        return true;
      case kCommandPowerPoint:
        state->enable(data_ != nullptr && document_kind_ == kDocumentPowerPoint);
        return true;
      case kCommandBack:
        // Without a page to go back to, the report's own Go Back answers.
        if (!CanGoBack()) break;
        state->enable(true);
        return true;
      default:
        break;
    }
  } else if (code == plat::fw::kCodeCommand) {
    if (OnHyperlinkCommand(id)) return true;
    switch (id) {
      case kCommandBackgroundColour:
        ChooseBackgroundColour();
        return true;
      case kCommandCentre:
        centre_ = !centre_;
        // The centring is part of the stub page's markup, so the page has to be built again. This
        // returns to the node's own document and drops the back list.
        ShowData();
        return true;
      case kCommandPowerPoint:
        if (data_ && document_kind_ == kDocumentPowerPoint) {
          ShowPowerPoint(ResolveDocument(data_->GetDocumentName()));
        }
        return true;
      default:
        break;
    }
  }
  return View::on_cmd_msg(id, code, state);
}

void VHtmlView::ChooseBackgroundColour() {
  plat::prompt::ColorRequest request;
  request.initial = 0x000000;
  request.flags = plat::prompt::kColorRgbInit;
  const std::optional<plat::Color> chosen = plat::prompt::choose_color(request);
  // Cancelling leaves the colour and the page as they are.
  if (!chosen) return;
  background_ = *chosen;
  ShowData();
}

void VHtmlView::Scroll(int32_t dy) {
  if (!page_) return;
  // A page 1000 high in a pane 300 high scrolls to 700 at most, so a step of 40 from 680 stops at
  // 700. A page shorter than the pane gives 0 and does not scroll.
  const int32_t most = std::max(0, page_->size().cy - client_rect().height());
  scroll_y_ = std::clamp(scroll_y_ + dy, 0, most);
  Refresh();
}

void VHtmlView::on_draw(plat::gfx::DeviceContext& dc) {
  const plat::Rect client = client_rect();
  // The chosen background belongs to pages generated here; a document's own page lies on white.
  const uint32_t paper = page_generated_ ? background_ : 0xFFFFFF;
  // While a report is being read only the paper is painted, and the layout waits for a later draw.
  if (VObjectStreamerIOStream::IsReading() || !page_) {
    dc.fill_solid_rect(client, paper);
    return;
  }
  // Layout is put off until drawing and repeated only when the width differs, as after a resize or
  // a new page.
  if (laid_out_width_ != client.width()) LayOut(client.width());
  page_->draw(dc, client, {0, scroll_y_}, paper);
}

void VHtmlView::LayOut(int32_t width) {
  // Set before the page is judged, so that one found too complex is not laid out again on each
  // draw.
  laid_out_width_ = width;
  page_->layout(width);
  if (!page_->too_complex()) return;
  // The page keeps its place in the report (its location); the pane shows why it is empty.
  generated_page_ =
      "<html><body><p>" +
      plat::web::escape_html(plat::res::format_string(ids::kHtmlCannotShow, {page_file_})) +
      "</p><p>" + plat::web::escape_html(plat::res::load_string(ids::kHtmlPageTooComplex)) +
      "</p></body></html>";
  std::unique_ptr<plat::web::HtmlPage> message =
      plat::web::HtmlPage::parse(generated_page_, page_folder_);
  if (!message) return;
  // The replacement has not been laid out yet, hence the second layout call, and it starts at the
  // top because the old offset belonged to the other page.
  page_ = std::move(message);
  scroll_y_ = 0;
  page_->layout(width);
}

plat::ui::LResult VHtmlView::window_proc(uint32_t message, plat::ui::WParam wparam,
                                         plat::ui::LParam lparam) {
  namespace msg = plat::ui::msg;
  switch (message) {
    case msg::kCreate: {
      const plat::ui::LResult result = View::window_proc(message, wparam, lparam);
      // The base creates the view first; -1 means that creation failed, and the title is then not
      // set.
      if (result == -1) return result;
      plat::ui::set_window_text(handle(), GetDisplayName());
      return result;
    }
    case msg::kEraseBkgnd:
      // Reports the background as erased. on_draw paints the whole client area, and erasing first
      // would flicker.
      return 1;
    case msg::kLButtonUp:
      ClickAt(plat::ui::point_of(lparam));
      return 0;
    case msg::kRButtonUp: {
      // The page holds no visuals: the menu is the view's own pop-up of the view menus, under
      // the link item, and its choice goes through the view's routing.
      std::unique_ptr<plat::menu::Menu> menus = plat::menu::Menu::load(resources::ids::kViewMenus);
      std::optional<plat::menu::MenuItem> own =
          menus ? menus->take(static_cast<uint32_t>(kViewMenuIndex), plat::menu::kByPosition)
                : std::nullopt;
      // take lifts the submenu out of the loaded menus, so it can be owned and changed here apart
      // from them.
      if (!own || !own->sub_menu) return 0;
      std::unique_ptr<plat::menu::Menu> menu = std::move(own->sub_menu);
      // Greyed and ticked as the view's update handlers say.
      for (int position = 0; position < menu->count(); ++position) {
        const uint32_t id = menu->item_id(position);
        // Such entries carry no command whose state could be asked for.
        if (id == 0 || id == plat::menu::kNoItem) continue;
        bool answered = false;
        const plat::fw::CommandState state = query_state(id, &answered);
        // An item no handler answers for keeps the state the menu resource gave it.
        if (!answered) continue;
        const auto at = static_cast<uint32_t>(position);
        menu->enable(at, plat::menu::kByPosition |
                             (state.enabled() ? plat::menu::kEnabled : plat::menu::kGrayed));
        if (state.check()) {
          menu->check(at, plat::menu::kByPosition | (*state.check() != 0 ? plat::menu::kChecked
                                                                         : plat::menu::kUnchecked));
        }
      }
      // Added after the loop, so the state pass above does not touch the hyperlink items.
      AddTargetMenuItems(*menu);
      const plat::Point screen = plat::ui::client_to_screen(handle(), plat::ui::point_of(lparam));
      const uint32_t chosen =
          VMenu(*menu).TrackPopupMenu(plat::prompt::kPopupRightButton, screen.x, screen.y);
      // Zero means the menu was closed without a choice.
      if (chosen != 0) send(msg::kCommand, plat::ui::make_wparam(chosen, 0), 0);
      return 0;
    }
    case msg::kMouseWheel: {
      // The delta is the signed upper half of wparam: 0xFF88 reads as -120, which scrolls down the
      // page.
      const auto delta = static_cast<int16_t>((static_cast<uint32_t>(wparam) >> 16) & 0xFFFF);
      Scroll(delta > 0 ? -kWheelStep : kWheelStep);
      return 0;
    }
    case msg::kSetFocus: {
      const plat::ui::LResult result = View::window_proc(message, wparam, lparam);
      // Done after the base has handled the focus, so the frame shows this view's menu while the
      // pane is active.
      VReportServices::Get().SetViewMenu(kViewMenuIndex);
      return result;
    }
    default:
      return View::window_proc(message, wparam, lparam);
  }
}
