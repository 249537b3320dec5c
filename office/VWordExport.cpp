#include "office/VWordExport.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <variant>
#include <vector>

#include "office/VOfficeTarget.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageFile.h"
#include "platform/gfx/Metafile.h"
#include "platform/office/AutomationError.h"
#include "platform/office/DocxDocument.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/MessageFormat.h"
#include "platform/res/ResourceModule.h"
#include "platform/richtext/Rtf.h"
#include "platform/ui/Clipboard.h"
#include "resources/OfficeExportResources.h"

namespace {

namespace ids = resources::ids;
using plat::office::Alignment;
using plat::office::DocxDocument;
using plat::office::Run;
using plat::office::RunStyle;

// The link text a message names for the report's main text.
constexpr const char* kMainTextName = "MAIN TEXT PANE";

// What a paste puts in: a picture, or paragraphs of text.
struct Content {
  std::string png;
  struct Paragraph {
    std::vector<Run> runs;
    Alignment alignment = Alignment::Left;
  };
  std::vector<Content::Paragraph> paragraphs;
};

RunStyle run_style(const plat::richtext::CharStyle& style) {
  namespace cfe = plat::richtext::cfe;
  RunStyle run;
  run.bold = (style.effects & cfe::kBold) != 0;
  run.italic = (style.effects & cfe::kItalic) != 0;
  run.underline = (style.effects & cfe::kUnderline) != 0;
  run.strike = (style.effects & cfe::kStrikeOut) != 0;
  run.half_points = std::clamp(style.height / 10, 1, 3276);
  run.raise = std::clamp(style.offset / 10, -3276, 3276);
  run.colour = (style.effects & cfe::kAutoColor) != 0 ? RunStyle::kAutoColour : style.color;
  run.font = style.face;
  return run;
}

Alignment alignment_of(uint16_t alignment) {
  namespace pfa = plat::richtext::pfa;
  switch (alignment) {
    case pfa::kCenter:
      return Alignment::Center;
    case pfa::kRight:
      return Alignment::Right;
    case pfa::kJustify:
      return Alignment::Justify;
    default:
      return Alignment::Left;
  }
}

// The rich text as paragraphs of runs; a hyperlink's characters carry its id as their tag.
std::vector<Content::Paragraph> rich_paragraphs(const plat::richtext::RichDocument& rich) {
  using plat::richtext::RichDocument;
  std::vector<Content::Paragraph> paragraphs(1);
  const std::u32string& text = rich.text();
  int32_t start = 0;
  auto flush = [&](int32_t end) {
    if (end <= start) return;
    const plat::richtext::CharStyle& style = rich.char_style_at(start);
    paragraphs.back().runs.push_back({rich.text_utf8(start, end), run_style(style), style.lcid});
  };
  // A bulleted paragraph starts with the bullet the text pane draws before it, in the format of
  // its first character; the bullet carries no link.
  auto bullet = [&](int32_t at) {
    if (at < rich.length() && rich.para_style_at(at).numbering != 0)
      paragraphs.back().runs.push_back({"\xE2\x80\xA2\t", run_style(rich.char_style_at(at)), 0});
  };
  bullet(0);
  for (int32_t i = 0; i < rich.length(); ++i) {
    const char32_t c = text[static_cast<size_t>(i)];
    if (c == RichDocument::kObjectMark) {
      // A picture or object another program put into the text is not drawn here: its mark
      // does not go into the document as a character.
      flush(i);
      start = i + 1;
    } else if (c == RichDocument::kParagraphMark) {
      flush(i);
      paragraphs.back().alignment = alignment_of(rich.para_style_at(i).alignment);
      paragraphs.emplace_back();
      start = i + 1;
      bullet(start);
    } else if (i > start && !(rich.char_style_at(i) == rich.char_style_at(start))) {
      flush(i);
      start = i;
    }
  }
  flush(rich.length());
  paragraphs.back().alignment = alignment_of(rich.para_style_at(rich.length()).alignment);
  return paragraphs;
}

std::vector<Content::Paragraph> plain_paragraphs(const std::string& text) {
  std::vector<Content::Paragraph> paragraphs;
  size_t start = 0;
  while (true) {
    size_t end = text.find_first_of("\r\n", start);
    Content::Paragraph paragraph;
    plat::office::Run run;
    run.text = text.substr(start, end == std::string::npos ? end : end - start);
    paragraph.runs.push_back(std::move(run));
    paragraphs.push_back(std::move(paragraph));
    if (end == std::string::npos) break;
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    if (start >= text.size()) break;
  }
  return paragraphs;
}

// What the clipboard holds, best first: a picture, rich text, text.
Content clipboard_content() {
  Content content;
  if (!plat::ui::open_clipboard(plat::kNullHandle))
    throw plat::office::AutomationError("the clipboard is in use");
  struct Closer {
    ~Closer() { plat::ui::close_clipboard(); }
  } closer;
  std::shared_ptr<plat::gfx::Bitmap> picture;
  plat::ui::ClipboardData data = plat::ui::get_clipboard_data(plat::ui::cf::kBitmap);
  if (auto* bitmap = std::get_if<std::shared_ptr<plat::gfx::Bitmap>>(&data)) picture = *bitmap;
  if (!picture) {
    data = plat::ui::get_clipboard_data(plat::ui::cf::kEnhMetafile);
    if (auto* metafile = std::get_if<std::shared_ptr<plat::gfx::Metafile>>(&data);
        metafile && *metafile)
      picture = (*metafile)->rendered();
  }
  if (picture) {
    std::vector<uint8_t> png = plat::gfx::encode_png(*picture);
    content.png.assign(png.begin(), png.end());
    return content;
  }
  const uint32_t rtf = plat::ui::register_clipboard_format("Rich Text Format");
  data = plat::ui::get_clipboard_data(rtf);
  if (auto* bytes = std::get_if<std::vector<uint8_t>>(&data); bytes && !bytes->empty()) {
    std::string text(bytes->begin(), bytes->end());
    if (size_t zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
    content.paragraphs = rich_paragraphs(plat::richtext::read_rtf(text));
    return content;
  }
  if (std::optional<std::string> text = plat::ui::clipboard_text())
    content.paragraphs = plain_paragraphs(*text);
  return content;
}

// A line break inside a paragraph (which the text keeps, and a link's words may hold) is
// written as a paragraph end: the document keeps no line break of its own, and the lines would
// otherwise run together.
void split_line_breaks(DocxDocument& document) {
  for (int32_t i = 0; i < document.paragraph_count(); ++i) {
    if (document.is_picture(i) || document.is_caption(i)) continue;
    const size_t at = document.paragraph_text(i).find('\v');
    if (at == std::string::npos) continue;
    document.erase({i, at}, 1);
    document.split_paragraph({i, at});
  }
}

}  // namespace

VWordExport::VWordExport() = default;
VWordExport::~VWordExport() = default;

bool VWordExport::Start() {
  if (document_) return true;
  auto document = std::make_unique<DocxDocument>();
  if (!template_path_.empty()) {
    try {
      *document = DocxDocument::open_template(template_path_);
    } catch (const plat::office::AutomationError& error) {
      plat::prompt::message_box(
          plat::res::format_string(ids::kWordTemplateInaccessible, {template_path_}) + "\n" +
              error.what(),
          plat::prompt::kOk, plat::prompt::kIconWarning);
      return false;
    }
  }
  if (!footer_text_.empty()) document->set_footer_text(footer_text_);
  if (!header_text_.empty()) document->set_header_text(header_text_);
  document_ = std::move(document);
  return true;
}

int32_t VWordExport::ExportAt(const std::string& link_text, uint32_t filter,
                              const std::string& location, bool erase, int32_t /*unused*/,
                              bool page_break, const std::string& caption, float scale,
                              bool no_paste) {
  if (!document_) return 0;
  try {
    return Paste(link_text, filter, location, erase, page_break, caption, scale, no_paste);
  } catch (const std::exception& error) {
    // Said once, with its cause; the caller ends the export.
    plat::prompt::message_box(
        plat::res::format_string(ids::kWordExportFailed, {std::string(error.what())}),
        plat::prompt::kOk, plat::prompt::kIconWarning);
    return kFailed;
  }
}

int32_t VWordExport::Paste(const std::string& link_text, uint32_t filter,
                           const std::string& location, bool erase, bool page_break,
                           const std::string& caption, float scale, bool no_paste) {
  DocxDocument& document = *document_;
  // Where the earlier content of the link ends; the next picture of the same link goes there.
  const int32_t previous_end = last_end_;
  const bool same_link = !link_text.empty() && link_text == last_link_ && filter == last_filter_ &&
                         previous_end >= 0 && previous_end <= document.paragraph_count();
  // The link's paragraph; -1 for the main text, which goes at the end.
  int32_t link_paragraph = -1;
  std::optional<DocxDocument::Place> target;
  if (same_link) {
    // The link's text may be gone, and its location taken by the earlier content.
    if (std::optional<DocxDocument::Place> found =
            document.find(link_text, DocxDocument::Place{0, 0}, filter))
      link_paragraph = found->paragraph;
  } else {
    if (!link_text.empty()) {
      std::optional<DocxDocument::Place> found =
          document.find(link_text, DocxDocument::Place{0, 0}, filter);
      if (!found) return 0;
      link_paragraph = found->paragraph;
      if (erase) document.erase(*found, link_text.size());
    }
    // Where the content goes: in place of the export location, else after the link's
    // paragraph.
    if (!location.empty()) {
      target = document.find(location);
      if (!target) {
        plat::prompt::message_box(
            plat::res::format_string(ids::kWordLocationNotFound,
                                     {location, link_text.empty() ? kMainTextName : link_text}),
            plat::prompt::kOk, plat::prompt::kIconNone);
      }
    }
  }
  last_link_ = link_text;
  last_filter_ = filter;
  last_end_ = -1;
  if (no_paste) return 1 + (target ? target->paragraph : std::max(link_paragraph, 0));

  const Content content = clipboard_content();
  int32_t at = link_paragraph >= 0 ? link_paragraph + 1 : document.paragraph_count();
  if (same_link) at = previous_end;
  // Empty halves a split leaves around a location that stood alone are removed afterwards.
  std::vector<int32_t> halves;
  if (target) {
    document.erase(*target, location.size());
    at = document.split_paragraph(*target);
    halves = {target->paragraph};
  }
  const int32_t first = at;
  if (!content.png.empty()) {
    const double percent = scale_pictures_ && scale > 0 ? scale : 100.0;
    document.insert_picture(at, content.png, percent, caption);
    at += caption.empty() ? 1 : 2;
  } else {
    for (const Content::Paragraph& paragraph : content.paragraphs)
      document.insert_paragraph(at++, paragraph.runs, paragraph.alignment);
  }
  if (target) halves.push_back(at);
  if (page_break && !same_link) {
    if (erase || link_paragraph < 0) {
      if (first < at) document.set_page_break_before(first);
    } else {
      document.set_page_break_before(link_paragraph);
    }
  }
  int32_t result = first;
  for (auto it = halves.rbegin(); it != halves.rend(); ++it) {
    if (*it < document.paragraph_count() && !document.is_picture(*it) &&
        !document.is_caption(*it) && document.paragraph_text(*it).empty() && first < at) {
      document.remove_paragraph(*it);
      if (*it < first) {
        --result;
        --at;
      }
    }
  }
  if (!link_text.empty()) last_end_ = at;
  return result + 1;
}

void VWordExport::Discard() {
  document_.reset();
  last_link_.clear();
  last_filter_ = 0;
  last_end_ = -1;
}

bool VWordExport::ShowWord() {
  if (!document_) return false;
  plat::prompt::FileRequest request;
  request.save = true;
  request.title = plat::res::load_string(ids::kWordSaveTitle);
  request.filter = plat::res::load_string(ids::kWordDocumentFilter);
  request.default_extension = "docx";
  request.initial_folder = save_folder_;
  request.initial_name = save_name_;
  request.flags = plat::prompt::kFileHideReadOnly | plat::prompt::kFileOverwritePrompt;
  plat::prompt::FileAnswer answer;
  while (true) {
    answer = plat::prompt::choose_file(request);
    if (!answer.confirmed || answer.path().empty()) return false;
    // A document the person keeps read-only, or has open, stays as it is: they are told why and
    // may save the export elsewhere.
    const std::string refusal = VOfficeTargetRefusal(answer.path());
    if (refusal.empty()) break;
    plat::prompt::message_box(VOfficeTargetRefusalMessage(answer.path(), refusal),
                              plat::prompt::kOk, plat::prompt::kIconWarning);
  }
  split_line_breaks(*document_);
  try {
    // The person has agreed to replace a file that is there.
    document_->save_as(answer.path(), plat::office::Package::Replace::Existing);
  } catch (const plat::office::AutomationError& error) {
    plat::prompt::message_box(
        plat::res::format_string(ids::kWordExportFailed, {std::string(error.what())}),
        plat::prompt::kOk, plat::prompt::kIconWarning);
    return false;
  }
  saved_path_ = answer.path();
  return true;
}
