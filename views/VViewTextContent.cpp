// The text view's own record in a report layout or a hyperlink snapshot: where the text was
// scrolled, its background, which text object it shows and where its caret stood.

#include "datamodel/VDataRTF.h"
#include "foundation/VObjectStreamer.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/MessageFormat.h"
#include "platform/res/ResourceModule.h"
#include "platform/richtext/RichEdit.h"
#include "platform/richtext/RichFormats.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"
#include "resources/TextViewResources.h"
#include "resources/strings/FoundationStrings.h"
#include "resources/strings/ShellStrings.h"
#include "views/CRichEditCtrl2.h"
#include "views/IReportDocument.h"
#include "views/VHyperlink.h"
#include "views/VHyperlinkRegister.h"
#include "views/VReportServices.h"
#include "views/VViewText.h"

namespace em = plat::richtext::em;
namespace ids = resources::ids;
using plat::richtext::CharRange;

namespace {

constexpr char kWithText = 'O';
constexpr char kWithoutText = 'E';
constexpr std::string_view kDescriptionHeading = "Text Pane:\r\n";

// A stream that asks no question of the person: a byte counter, one that carries options or
// read flags, and any that is not the snapshot of a link the person is making (a report's
// layout, a back or safety snapshot).
bool IsQuiet(const VObjectStreamer& stream) {
  return stream.IsByteCounter() || stream.GetOptions() != 0 || stream.GetReadFlags() != 0 ||
         !VHyperlink::IsAskingSnapshot();
}

int32_t FindText(CRichEditCtrl2& control, const std::string& text, CharRange range, bool down) {
  plat::richtext::FindTextEx find;
  find.range = range;
  find.text = text.c_str();
  uint32_t flags = plat::richtext::fr::kMatchCase | (down ? plat::richtext::fr::kDown : 0);
  control.send(em::kFindTextEx, flags, reinterpret_cast<plat::ui::LParam>(&find));
  return find.found.min;
}

}  // namespace

void VViewText::CopyTextForExport(IReportDocument& report, VDataRTF* text) {
  if (!has_window()) {
    const plat::Handle main = VReportServices::Get().GetMainWindow();
    if (main == plat::kNullHandle) return;
    // The report's text pane stays the one that takes new links.
    IHyperlinkTextTarget* target = report.GetHyperlinkTextTarget();
    report.GetFrameworkDocument().add_view(this);
    plat::ui::WindowSpec window_spec;
    window_spec.style = plat::ui::ws::kChild | plat::ui::ws::kVisible | plat::ui::ws::kBorder;
    window_spec.rect = {0, 0, kExportWindowSize, kExportWindowSize};
    window_spec.parent = main;
    const bool made = create_window(std::move(window_spec));
    report.SetHyperlinkTextTarget(target);
    if (!made) return;
  }
  if (!control_->has_window()) return;
  if (text != nullptr) {
    SetTextData(text);
    LoadSaveTextData(text, false, false, false);
  }
  control_->SetSel(0, -1);
  OnCopy();
}

void VViewText::SaveViewContent(VObjectStreamer& stream) {
  stream.AddViewKind(VObjectStreamer::kViewRichText);
  stream.AppendDescription(kDescriptionHeading);
  stream.WriteByte(kContentVersion);
  const plat::richtext::RichEdit* edit =
      control_->has_window() ? plat::richtext::RichEdit::from_handle(control_->handle()) : nullptr;
  stream.WriteLong(edit != nullptr ? edit->first_visible_line() : 0);
  const plat::Rect client = has_window() ? client_rect() : plat::Rect{};
  stream.WriteLong(client.right - client.left);
  stream.WriteLong(client.bottom - client.top);
  stream.WriteULong(background_);
  if (text_data_ == nullptr) {
    stream.WriteChar(kWithoutText);
    return;
  }
  stream.WriteChar(kWithText);
  stream.AppendDescription("* " + text_data_->GetName(false) + "\r\n");
  stream.WriteString(text_data_->GetPath(true, 0));
  // The text is named, never copied: a slide or a link shows the report's text as the person
  // last typed it, and where the text is kept (its file, or the report) stays as it was.
  stream.WriteBool(false);
  const CharRange selection = control_->has_window() ? control_->GetSel() : CharRange{};
  stream.WriteLong(selection.min);
  stream.WriteLong(selection.max);
  stream.WriteBool(false);

  // The selected text marks the link's place in the text when it occurs nowhere before it.
  // A selection longer than a stored text holds (one byte a character) cannot be kept: it
  // is neither offered nor written, and the link keeps the stored first line instead.
  std::string keyword;
  const bool storable =
      static_cast<size_t>(selection.max - selection.min) <= VObjectStreamer::kMaxTextBytes;
  if (control_->has_window() && selection.max > selection.min && storable) {
    const std::string selected = control_->GetSelText();
    const int32_t earlier = FindText(*control_, selected, {selection.min, 0}, false);
    if (earlier >= 0 && earlier < selection.min) {
      if (!IsQuiet(stream)) {
        plat::prompt::message_box(ids::kKeywordNotUnique, {selected}, plat::prompt::kOk,
                                  plat::prompt::kIconInformation);
      }
    } else if (IsQuiet(stream) ||
               plat::prompt::message_box(ids::kUseKeyword, {selected}, plat::prompt::kYesNo,
                                         plat::prompt::kIconQuestion) == plat::prompt::kAnswerYes) {
      keyword = selected;
    }
  }
  stream.WriteBool(!keyword.empty());
  if (!keyword.empty()) stream.WriteString(keyword);
}

void VViewText::LoadViewContent(VObjectStreamer& stream) {
  stream.AddViewKind(VObjectStreamer::kViewRichText);
  IReportDocument* report = GetReport();
  if (report == nullptr) report = VReportServices::Get().GetActiveReport();
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version == 0 || version > kContentVersion) stream.FailUnknownVersion(version);
  if (report == nullptr) stream.Fail(ids::kNoDocumentForStream);

  int32_t first_line = 0;
  int32_t width = 0;  // kept for the record; the pane takes the frame's width
  int32_t height = 0;
  if (version >= 3) stream.ReadLong(first_line).ReadLong(width).ReadLong(height);
  uint32_t background = background_;
  if (version >= 2) stream.ReadULong(background);
  char content = kWithoutText;
  stream.ReadChar(content);
  // Whether the pane goes on showing the text it showed, whose steps the person can take back.
  bool kept_text = false;

  if (content == kWithText) {
    std::string path;
    stream.ReadString(path);
    auto* text = dynamic_cast<VDataRTF*>(report->FindData(path));
    if (version >= 6) {
      bool embedded = false;
      stream.ReadBool(embedded);
      if (embedded) {
        // A copy of the text as it was when the slide or link was made: the report's text is
        // what the person typed since, which the copy never replaces. It is read past.
        VRef<VDataRTF> copy = MakeRef<VDataRTF>();
        copy->Read(stream);
      }
    }
    if (text == nullptr) text = report->GetReportTextData();
    int32_t selection_start = 0;
    int32_t selection_end = 0;
    stream.ReadLong(selection_start).ReadLong(selection_end);
    std::string keyword;
    if (version >= 4) {
      bool reserved = false;
      stream.ReadBool(reserved);
    }
    if (version >= 5) {
      bool has_keyword = false;
      stream.ReadBool(has_keyword);
      if (has_keyword) stream.ReadString(keyword);
    }
    if (stream.IsClipboard()) {
      // A text pane restored for an export while its text is being exported (or whose text is
      // gone) only puts the text on the clipboard for the export to take.
      if (text == nullptr || text == exported_text_) CopyTextForExport(*report, text);
      background_ = background;
      return;
    }
    if (!stream.IsDocumentStream() || !control_->has_window()) {
      background_ = background;
      return;
    }
    control_->LockRedraw();
    // The same text stays as the pane shows it, which is newer than what its object or file
    // last took.
    const bool switched = text != text_data_;
    kept_text = !switched;
    bool loaded = true;
    if (switched) {
      if (text_data_ != nullptr && IsTextModified()) {
        LoadSaveTextData(text_data_.get(), true, false, false);
      }
      SetTextData(text);
      loaded = text == nullptr || LoadSaveTextData(text, false, false, false);
    }
    if (!loaded && !unreadable_file_.empty()) {
      // A file that is there but holds nothing the pane can show is said at once, naming it,
      // and so is it in the reader's messages; the pane shows empty and the file stays.
      stream.AddMessage(
          plat::res::format_string(resources::ids::kShellTextFileUnreadable, {unreadable_file_}));
      plat::prompt::message_box(resources::ids::kShellTextFileUnreadable, {unreadable_file_},
                                plat::prompt::kOk, plat::prompt::kIconWarning);
      if (switched)
        control_->send(plat::ui::msg::kSetText, 0, reinterpret_cast<plat::ui::LParam>(""));
    } else if (!loaded) {
      // A text whose file was never written (or went away) shows empty; the reader's messages
      // say which file was missing, and the rest of the layout still opens.
      stream.AddMessage(plat::res::format_string(resources::ids::kExceptionFileNotFoundFormat,
                                                 {text != nullptr ? text->GetTitle() : path}));
      if (switched)
        control_->send(plat::ui::msg::kSetText, 0, reinterpret_cast<plat::ui::LParam>(""));
    }
    plat::richtext::RichEdit* edit = plat::richtext::RichEdit::from_handle(control_->handle());
    // A stored keyword brings its line to the top of the pane.
    bool keyword_found = false;
    if (!keyword.empty()) {
      const int32_t at = FindText(*control_, keyword, {0, -1}, true);
      if (at >= 0) {
        keyword_found = true;
        if (edit != nullptr) edit->set_first_visible_line(edit->line_from_char(at));
      }
    }
    // The stored first line is where the pane stood only while the pane keeps its height.
    const bool height_kept =
        version >= 3 && has_window() && client_rect().bottom - client_rect().top == height;
    const int32_t caret = std::clamp(selection_start, 0, control_->GetTextLength());
    if (switched && !keyword_found && height_kept) {
      control_->SetSel(caret, caret);
      if (edit != nullptr) edit->set_first_visible_line(first_line);
    } else if (stream.GetOptions() != 0) {
      // A link's own snapshot puts the caret back where it stood; a pane opened anew shows its
      // text from the top rather than scrolled to a caret on a later line.
      control_->SetSel(caret, caret);
    }
    if (switched) control_->SetModify(false);
    control_->UnlockRedraw();
    plat::ui::invalidate_rect(control_->handle(), nullptr, false);
  } else if (control_->has_window() && stream.IsDocumentStream()) {
    // A pane without a text object of its own keeps what it shows.
    kept_text = true;
    control_->SetSel(0, 0);
  }

  background_ = background;
  if (stream.IsDocumentStream() && control_->has_window()) {
    ApplyBackground(background);
    std::map<uint32_t, std::string> texts;
    if (VHyperlinkRegister* hyperlinks = report->GetHyperlinkRegister()) {
      hyperlinks->CollectTextFieldTexts(texts, false);
    }
    ApplyHyperlinkFormats(&texts, kept_text);
  }
}
