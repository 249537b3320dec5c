#pragma once
// Word-processing documents as .docx files (Office Open XML WordprocessingML packages), written
// from scratch or started from a template document: paragraphs of formatted text, pictures (PNG)
// with a figure caption, page breaks, and the texts of the first section's header and footer. An
// export builds the document in memory, finds the places its links name, puts the pane pictures
// there and saves the file.
//
// Paragraphs are numbered from 0 in document order; a picture is a paragraph of its own, and
// its caption ("Figure n: ...", numbered by the word processor's figure field) another. A text
// paragraph is a list of runs, each a piece of text with one character format; places inside a
// paragraph are byte offsets into its UTF-8 text.
//
// A template gives the new document its paragraphs (their text, the common character formats,
// alignment and paragraph style) and its style sheet; anything else it holds is not carried over.
//
// Saving follows Package::write: a new file unless the caller says to replace it, through a
// temporary file, and a failure throws AutomationError naming the file and the cause.
//
// Documents belong to the user-interface thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/office/Package.h"

namespace plat::office {

// Character format of a run; the defaults are the document's own.
struct RunStyle {
  static constexpr uint32_t kAutoColour = 0xFF000000;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  int32_t half_points = 0;        // size; 0 the style's
  int32_t raise = 0;              // half-points up (negative: down)
  uint32_t colour = kAutoColour;  // 0x00BBGGRR
  std::string font;               // empty: the style's
  bool operator==(const RunStyle&) const = default;
};

struct Run {
  std::string text;
  RunStyle style;
  // A mark of the program's own (a hyperlink's id), kept in memory and never saved.
  uint32_t tag = 0;
};

enum class Alignment : uint8_t { Left, Center, Right, Justify };

class DocxDocument {
 public:
  // A place in a text paragraph.
  struct Place {
    int32_t paragraph = 0;
    size_t offset = 0;
    bool operator==(const Place&) const = default;
  };

  // The document a template file holds. A file that is not a readable word-processing document
  // throws AutomationError naming the file and what is wrong with it.
  static DocxDocument open_template(const std::string& path);

  void set_header_text(std::string text) { header_ = std::move(text); }
  void set_footer_text(std::string text) { footer_ = std::move(text); }

  // Appends a paragraph for each line of `text` (lines end at "\r\n", "\n" or "\r"); returns the
  // index of the first.
  int32_t add_text(std::string_view text);

  int32_t paragraph_count() const { return static_cast<int32_t>(paragraphs_.size()); }
  // The paragraph's text; empty for a picture.
  const std::string& paragraph_text(int32_t index) const;
  bool is_picture(int32_t index) const;

  // Inserts a text paragraph of the runs before paragraph `at` (paragraph_count() appends);
  // returns its index.
  int32_t insert_paragraph(int32_t at, std::vector<Run> runs,
                           Alignment alignment = Alignment::Left);
  // Appends the runs to the end of a text paragraph.
  void append_runs(int32_t paragraph, std::vector<Run> runs);
  // Splits a text paragraph at the offset; the part after it becomes the next paragraph, with
  // the same alignment and style. Returns the index of that paragraph.
  int32_t split_paragraph(Place at);
  // Removes a paragraph (a picture's caption stays).
  void remove_paragraph(int32_t paragraph);
  const std::vector<Run>& runs(int32_t paragraph) const;
  Alignment alignment(int32_t paragraph) const;
  bool page_break_before(int32_t paragraph) const;
  bool is_caption(int32_t paragraph) const;

  // The first text paragraph at or after `from` holding `text` (case matters), or -1.
  int32_t find_text(std::string_view text, int32_t from = 0) const;
  // The first place at or after `from` where `text` stands inside one paragraph; with a tag
  // that is not 0, only a place whose every character carries that tag counts.
  std::optional<Place> find(std::string_view text, Place from, uint32_t tag = 0) const;
  std::optional<Place> find(std::string_view text) const { return find(text, Place{0, 0}); }
  // Removes the first occurrence of `text` from the paragraph; false when it is not there.
  bool erase_text(int32_t paragraph, std::string_view text);
  // Removes `length` bytes from the place on (within its paragraph).
  void erase(Place at, size_t length);
  void set_page_break_before(int32_t paragraph, bool on = true);

  // Inserts a picture paragraph before paragraph `at` (paragraph_count() appends), sized to the
  // picture's pixels at 96 per inch times `scale_percent` / 100, made smaller where that would
  // not fit the page's text area (A4 less one-inch margins), followed by a caption paragraph
  // when `caption` is not empty. `png` must be a PNG file's bytes (AutomationError otherwise).
  // Returns the picture's paragraph index.
  int32_t insert_picture(int32_t at, std::string png, double scale_percent = 100.0,
                         const std::string& caption = {});

  // The package the document is saved as.
  Package package() const;
  void save_as(const std::string& path, Package::Replace replace = Package::Replace::Never) const;

 private:
  struct Paragraph {
    std::string text;       // the runs' texts, joined
    std::vector<Run> runs;  // empty for a caption (its text is `text`) and a picture
    Alignment alignment = Alignment::Left;
    std::string style;  // a paragraph style of the style sheet; empty the normal one
    bool page_break_before = false;
    bool caption = false;
    int32_t picture = -1;  // index into pictures_
  };
  struct Picture {
    std::string png;
    int64_t width_emu = 0;
    int64_t height_emu = 0;
  };

  void check(int32_t paragraph) const;
  void check_text(int32_t paragraph) const;
  static void join(Paragraph& paragraph);

  std::string header_;
  std::string footer_;
  std::string styles_;  // the template's style sheet; empty for the built-in one
  std::vector<Paragraph> paragraphs_;
  std::vector<Picture> pictures_;
};

}  // namespace plat::office
