#pragma once
// The Word export of a report: the document the report's text and the pictures of its linked
// panes go into, saved as a .docx file. The text view's export fills it in steps: the main text
// first, then for every exported hyperlink or text field its pictures or value, each put at the
// place the link names. What is put in is what the clipboard holds at the time of the call, as
// a person's paste would: a picture (bitmap or recorded picture), else rich text, else text.
//
// `Start` makes the document (from the template when one is set; a template that cannot be read
// is said once with its cause, and nothing is exported). `ShowWord` hands the finished document
// to the person: it asks where to save it (an existing file is replaced only when the person
// says so, and never when it is read-only or open in the office suite: the person is told and
// asked again) and writes it whole, or says once why it could not. Later exports while the object
// lives add to the same document.
//
// Belongs to the user-interface thread.

#include <cstdint>
#include <memory>
#include <string>

namespace plat::office {
class DocxDocument;
}

class VWordExport {
 public:
  // Answer of ExportAt after a failure that ended the export.
  static constexpr int32_t kFailed = -3;

  VWordExport();
  ~VWordExport();
  VWordExport(const VWordExport&) = delete;
  VWordExport& operator=(const VWordExport&) = delete;

  void SetTemplatePath(std::string path) { template_path_ = std::move(path); }
  void SetHeaderText(std::string text) { header_text_ = std::move(text); }
  void SetFooterText(std::string text) { footer_text_ = std::move(text); }
  // Whether pasted pictures take the caller's scale (else their own size).
  void SetScalePictures(bool scale) { scale_pictures_ = scale; }
  // Where the save dialog starts: the folder and the name it offers.
  void SetSaveLocation(std::string folder, std::string name) {
    save_folder_ = std::move(folder);
    save_name_ = std::move(name);
  }

  // True when the document exists, made now or before.
  bool Start();
  bool IsStarted() const { return document_ != nullptr; }

  // Puts the clipboard's content into the document. The link text (empty for the report's main
  // text) is looked for, with only characters carrying `filter` counting when it is not 0;
  // with `erase` it is taken out. The content goes to the export location when it is found,
  // else (after saying so, when a location was named) after the link text's paragraph, or at
  // the end for the main text. With `page_break` the content starts a new page; a picture takes
  // `scale` percent (with the scale flag) and, with a caption, a "Figure n: caption" line. With
  // `no_paste` only the erasing is done. Further content of the link that was exported last
  // follows its earlier content.
  // Answers a positive number when the content was put, 0 when the link text is not there or
  // the exporter is not started, kFailed after a failure (said once, with its cause).
  int32_t ExportAt(const std::string& link_text, uint32_t filter, const std::string& location,
                   bool erase, int32_t unused, bool page_break, const std::string& caption,
                   float scale, bool no_paste);

  // Saves the document where the person chooses. False when nothing was saved.
  bool ShowWord();
  // Drops the document after a failed export: nothing of it is saved, and the next Start makes
  // a new one.
  void Discard();

  // The document being made; null before Start.
  plat::office::DocxDocument* GetDocument() const { return document_.get(); }
  // The file the document was last saved to.
  const std::string& GetSavedPath() const { return saved_path_; }

 private:
  int32_t Paste(const std::string& link_text, uint32_t filter, const std::string& location,
                bool erase, bool page_break, const std::string& caption, float scale,
                bool no_paste);

  std::string template_path_;
  std::string header_text_;
  std::string footer_text_;
  bool scale_pictures_ = true;
  std::string save_folder_;
  std::string save_name_;
  std::string saved_path_;
  std::unique_ptr<plat::office::DocxDocument> document_;
  // The link whose content was put last and the paragraph after it: the next pictures of the
  // same link follow it in order.
  std::string last_link_;
  uint32_t last_filter_ = 0;
  int32_t last_end_ = -1;
};
