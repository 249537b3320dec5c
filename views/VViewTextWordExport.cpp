// The text pane's export to Word: the whole text goes into a new Word document, then, for every
// link of the text that asks for it, the pictures of the panes it shows (or a text field's value)
// go to the place the link names; the person then chooses where it is saved. The report's Word
// settings (template, header, footer, text keyword, picture scales) come from the report
// document.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "office/VWordExport.h"
#include "platform/richtext/RichFormats.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Message.h"
#include "views/CRichEditCtrl2.h"
#include "views/IReportDocument.h"
#include "views/VHyperBase.h"
#include "views/VHyperlinkRegister.h"
#include "views/VViewText.h"

namespace ui = plat::ui;

namespace {

// The scale factor of a picture kind in percent; other kinds keep 1.
float ScaleOfKind(const IReportDocument::SExportSettings& settings, int32_t kind) {
  switch (kind) {
    case 1:
      return static_cast<float>(settings.graph_scale);
    case 2:
      return static_cast<float>(settings.thumbnail_scale);
    case 4:
      return static_cast<float>(settings.workspace_scale);
    case 5:
      return static_cast<float>(settings.movie_scale);
    default:
      return 1.0f;
  }
}

// Puts the record's picture or text on the clipboard; the clipboard is emptied only when there
// is something to put.
void PutOnClipboard(plat::Handle owner, const IReportDocument::SExportPicture& record) {
  const bool text = record.format == IReportDocument::kClipboardText && !record.data.empty();
  if (!record.bitmap && !record.metafile && !text) return;
  if (!ui::open_clipboard(owner)) return;
  ui::empty_clipboard();
  if (record.bitmap) {
    ui::set_clipboard_data(ui::cf::kBitmap, record.bitmap);
  } else if (record.metafile) {
    ui::set_clipboard_data(ui::cf::kEnhMetafile, record.metafile);
  } else {
    std::string value(record.data.begin(), record.data.end());
    if (size_t zero = value.find('\0'); zero != std::string::npos) value.resize(zero);
    ui::set_clipboard_text(value);
  }
  ui::close_clipboard();
}

void EmptyClipboard(plat::Handle owner) {
  if (!ui::open_clipboard(owner)) return;
  ui::empty_clipboard();
  ui::close_clipboard();
}

// What the person had on the clipboard (a cut they have yet to paste), given back whole when the
// export, which passes everything through the clipboard, is done.
class ClipboardKeeper {
 public:
  explicit ClipboardKeeper(plat::Handle owner) : owner_(owner) {
    if (!ui::open_clipboard(owner_)) return;
    for (uint32_t format : ui::clipboard_formats())
      kept_.emplace_back(format, ui::get_clipboard_data(format));
    ui::close_clipboard();
  }
  ~ClipboardKeeper() {
    if (!ui::open_clipboard(owner_)) return;
    ui::empty_clipboard();
    for (auto& [format, data] : kept_) ui::set_clipboard_data(format, std::move(data));
    ui::close_clipboard();
  }
  ClipboardKeeper(const ClipboardKeeper&) = delete;
  ClipboardKeeper& operator=(const ClipboardKeeper&) = delete;

 private:
  plat::Handle owner_;
  std::vector<std::pair<uint32_t, ui::ClipboardData>> kept_;
};

}  // namespace

void VViewText::ExportToWord() {
  if (!control_ || !control_->has_window()) return;
  IReportDocument* report = GetReport();
  VHyperlinkRegister* links = GetRegister();

  const ClipboardKeeper person_clipboard(handle());
  // The whole text on the clipboard (a copy that leaves the person's cut links and copied link
  // as they are); the person's selection is theirs again before the export asks anything (a
  // template it cannot read, a place not found, where to save).
  control_->LockRedraw();
  const plat::richtext::CharRange selection = control_->GetSel();
  control_->SetSel(0, -1);
  control_->send(ui::msg::kCopy);
  control_->SetSel(selection.min, selection.max);
  control_->UnlockRedraw();

  if (!word_export_) word_export_ = std::make_unique<VWordExport>();
  if (report != nullptr) {
    const IReportDocument::SExportSettings& settings = report->GetExportSettings();
    word_export_->SetTemplatePath(settings.word_template);
    word_export_->SetHeaderText(settings.header_text);
    word_export_->SetFooterText(settings.footer_text);
    word_export_->SetScalePictures(settings.scale_bitmaps);
    word_export_->SetSaveLocation(report->GetReportFolder(), report->GetReportName() + ".docx");
  }
  if (!word_export_->Start()) return;
  const std::string keyword =
      report != nullptr ? report->GetExportSettings().text_output_keyword : std::string();
  if (word_export_->ExportAt(std::string(), 0, keyword, false, 0, false, std::string(), 100.0f,
                             false) == VWordExport::kFailed) {
    // The failure has been said; a document without the report's text is not offered.
    word_export_->Discard();
    return;
  }

  // While the links export, a link that shows this text only copies it for the export.
  SetExportedText(text_data_.get());

  // The links of the whole text, with their texts; the register takes their ranges.
  HyperlinkRangeMap ranges;
  control_->CollectHyperlinkRanges(ranges, 0, -1, false);
  if (links != nullptr) {
    std::map<uint32_t, VHyperlinkRegister::TextRange> found;
    for (const auto& [id, range] : ranges) found[id] = {range.start, range.end, range.text};
    links->ApplyTextRanges(found);
  }

  bool failed = false;
  for (const auto& [id, range] : ranges) {
    EmptyClipboard(handle());
    VHyperBase* link = links != nullptr ? links->FindInTextById(id) : nullptr;
    if (link == nullptr) continue;
    std::vector<IReportDocument::SExportPicture> pictures;
    if (link->GetExportToWord() && report != nullptr) {
      report->GetExportPictures().clear();
      links->PrepareExportById(id);
      pictures = std::move(report->GetExportPictures());
      report->GetExportPictures().clear();
      // A text pane the link shows gives the report's text, which the document holds already
      // (written first): it is not written again.
      std::erase_if(pictures, [](const IReportDocument::SExportPicture& picture) {
        return picture.kind == IReportDocument::kExportTextPane;
      });
    }
    int32_t result = 0;
    if (!pictures.empty()) {
      // A field's value kept in the text is there already: it is written again only where it
      // leaves the text or goes to a place of its own.
      const bool kept_in_place = !link->GetEraseOnExport() && link->GetExportLocation().empty();
      for (const IReportDocument::SExportPicture& picture : pictures) {
        if (picture.kind == 0) continue;
        if (picture.kind == IReportDocument::kExportTextValue && kept_in_place) continue;
        PutOnClipboard(handle(), picture);
        const float scale =
            report != nullptr ? ScaleOfKind(report->GetExportSettings(), picture.kind) : 1.0f;
        result = word_export_->ExportAt(range.text, id, link->GetExportLocation(),
                                        link->GetEraseOnExport(), 0, link->GetPageBreakBefore(),
                                        link->GetCaption(), scale, false);
        if (result == VWordExport::kFailed) break;
      }
    } else if (link->GetEraseOnExport()) {
      // Nothing to show: the link's text only leaves the document.
      result = word_export_->ExportAt(range.text, id, std::string(), true, 0, false, std::string(),
                                      100.0f, true);
    }
    // A failure has been said; the links after it are not tried.
    if (result == VWordExport::kFailed) {
      failed = true;
      break;
    }
  }

  SetExportedText(nullptr);
  // A failed export leaves no file: a document missing pictures is not offered as the report.
  if (!failed) word_export_->ShowWord();
  // The document has been handed over (or refused): the next export writes the report as it is
  // then, not after the text of this one.
  word_export_->Discard();
}
