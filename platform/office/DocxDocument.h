#pragma once
// Word-processing documents as .docx files (Office Open XML WordprocessingML packages), written
// from scratch: paragraphs of text, pictures (PNG) with a figure caption, page breaks, and the
// texts of the first section's header and footer. An export builds the document in memory,
// finds the places its links name, puts the pane pictures there and saves the file.
//
// Paragraphs are numbered from 0 in document order; a picture is a paragraph of its own, and
// its caption ("Figure n: ...", numbered by the word processor's figure field) another.
//
// Saving follows Package::write: a new file unless the caller says to replace it, through a
// temporary file, and a failure throws AutomationError naming the file and the cause.
//
// Documents belong to the user-interface thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/office/Package.h"

namespace plat::office {

class DocxDocument {
 public:
  void set_header_text(std::string text) { header_ = std::move(text); }
  void set_footer_text(std::string text) { footer_ = std::move(text); }

  // Appends a paragraph for each line of `text` (lines end at "\r\n", "\n" or "\r"); returns the
  // index of the first.
  int32_t add_text(std::string_view text);

  int32_t paragraph_count() const { return static_cast<int32_t>(paragraphs_.size()); }
  // The paragraph's text; empty for a picture.
  const std::string& paragraph_text(int32_t index) const;
  bool is_picture(int32_t index) const;

  // The first text paragraph at or after `from` holding `text` (case matters), or -1.
  int32_t find_text(std::string_view text, int32_t from = 0) const;
  // Removes the first occurrence of `text` from the paragraph; false when it is not there.
  bool erase_text(int32_t paragraph, std::string_view text);
  void set_page_break_before(int32_t paragraph, bool on = true);

  // Inserts a picture paragraph before paragraph `at` (paragraph_count() appends), sized to the
  // picture's pixels at 96 per inch times `scale_percent` / 100, followed by a caption paragraph
  // when `caption` is not empty. `png` must be a PNG file's bytes (AutomationError otherwise).
  // Returns the picture's paragraph index.
  int32_t insert_picture(int32_t at, std::string png, double scale_percent = 100.0,
                         const std::string& caption = {});

  // The package the document is saved as.
  Package package() const;
  void save_as(const std::string& path, Package::Replace replace = Package::Replace::Never) const;

 private:
  struct Paragraph {
    std::string text;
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

  std::string header_;
  std::string footer_;
  std::vector<Paragraph> paragraphs_;
  std::vector<Picture> pictures_;
};

}  // namespace plat::office
