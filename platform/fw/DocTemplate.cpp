/*
 * Builds documents with their frames from runtime classes and owns the documents until they are
 * removed. Opening adds the document, makes its child frame, fills the content and runs the
 * frame's initial update last; a failure on the way undoes the earlier steps. It works only while
 * the current application has an MdiFrame as its main frame.
 */
#include "platform/fw/DocTemplate.h"

#include <algorithm>

#include "platform/fw/Application.h"
#include "platform/fw/Document.h"
#include "platform/fw/FrameWnd.h"
#include "platform/fw/MdiChild.h"
#include "platform/fw/MdiFrame.h"
#include "platform/fw/View.h"

namespace plat::fw {
namespace {

bool ends_with_ignoring_case(std::string_view text, std::string_view tail) {
  if (tail.size() > text.size()) return false;
  text = text.substr(text.size() - tail.size());
  for (size_t i = 0; i < tail.size(); ++i) {
    // Folds A to Z only; other bytes must match exactly.
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    if (lower(text[i]) != lower(tail[i])) return false;
  }
  return true;
}

}  // namespace

FW_DEFINE_CLASS(DocTemplate, CommandTarget);

DocTemplate::DocTemplate(uint32_t menu_id, const RuntimeClass& document_class,
                         const RuntimeClass& frame_class, const RuntimeClass& view_class)
    : menu_id_(menu_id),
      document_class_(&document_class),
      frame_class_(&frame_class),
      view_class_(&view_class) {}

DocTemplate::~DocTemplate() = default;

void DocTemplate::set_file_type(std::string_view filter_name, std::string_view extension) {
  filter_name_ = std::string(filter_name);
  extension_ = std::string(extension);
  if (!extension_.empty() && extension_.front() == '.') extension_.erase(0, 1);
}

bool DocTemplate::matches(std::string_view path) const {
  if (extension_.empty()) return false;
  // The dot takes part in the comparison: with extension "txt", "a.TXT" matches and "atxt" does
  // not.
  return ends_with_ignoring_case(path, "." + extension_);
}

Document* DocTemplate::add_document(std::unique_ptr<Document> document) {
  if (!document) return nullptr;
  document->template_ = this;
  documents_.push_back(std::move(document));
  // This pointer survives growth of the vector, which moves the owning pointers and not the
  // documents.
  return documents_.back().get();
}

void DocTemplate::remove_document(Document* document) {
  auto it = std::find_if(documents_.begin(), documents_.end(),
                         [&](const std::unique_ptr<Document>& d) { return d.get() == document; });
  if (it == documents_.end()) return;
  // Ownership moves to a local first, so when the document is destroyed on return it is already
  // out of documents_ and has no template.
  std::unique_ptr<Document> gone = std::move(*it);
  documents_.erase(it);
  gone->template_ = nullptr;
}

MdiChild* DocTemplate::create_new_frame(Document* document) {
  Application* app = Application::current();
  FrameWnd* main = app != nullptr ? app->main_frame() : nullptr;
  if (main == nullptr || !main->is_kind_of(MdiFrame::kClass)) return nullptr;
  std::unique_ptr<MdiChild> made = create_as<MdiChild>(*frame_class_);
  if (!made) return nullptr;
  auto* mdi = static_cast<MdiFrame*>(main);
  MdiChild* child = mdi->add_child(std::move(made));
  CreateContext context{document, view_class_, this};
  // The main frame already holds the child at this point, so a failed load has to take it out
  // again through destroy_child.
  if (!child->load_child(*mdi, menu_id_, &context)) {
    mdi->destroy_child(child);
    return nullptr;
  }
  // Number the frames when a document shows in more than one.
  std::vector<FrameWnd*> frames = document->frames();
  // A sole frame gets no number. With two child frames they become 1 and 2 in the order of the
  // document's list; frames of other kinds use up no number.
  if (frames.size() > 1) {
    int32_t n = 1;
    for (FrameWnd* f : frames) {
      if (f->is_kind_of(MdiChild::kClass)) static_cast<MdiChild*>(f)->set_window_number(n++);
    }
  }
  return child;
}

Document* DocTemplate::open_document_file(const std::string& path, bool make_visible) {
  std::unique_ptr<Document> made = create_as<Document>(*document_class_);
  if (!made) return nullptr;
  Document* document = add_document(std::move(made));
  MdiChild* child = create_new_frame(document);
  if (child == nullptr) {
    remove_document(document);
    return nullptr;
  }
  // Reading may also throw (a damaged file); the half-made document and frame go either way
  // and the exception goes on to the command that started the open.
  auto abandon = [&] {
    // The frame goes before the document because it was built with a pointer to it, and
    // remove_document frees the document.
    child->mdi_frame()->destroy_child(child);
    remove_document(document);
  };
  bool ok = false;
  try {
    if (path.empty()) {
      std::string base = new_title_.empty() ? std::string("Untitled") : new_title_;
      // The count is not taken back on failure: from 0 the first title ends in 1, and if that
      // attempt fails the next ends in 2.
      ++untitled_count_;
      document->set_title(base + std::to_string(untitled_count_));
      ok = document->on_new_document();
    } else {
      ok = document->on_open_document(path);
      if (ok) document->set_path_name(path);
    }
  } catch (...) {
    abandon();
    throw;
  }
  if (!ok) {
    abandon();
    return nullptr;
  }
  // Reached only once the content is in place, so the first update sees a filled document.
  child->initial_update_frame(document, make_visible);
  return document;
}

bool DocTemplate::save_all_modified() {
  // The first refusal ends the loop, and later documents are not asked. The loop walks documents_
  // itself, so save_modified must not add or remove documents.
  for (const auto& document : documents_) {
    if (!document->save_modified()) return false;
  }
  return true;
}

void DocTemplate::close_all_documents() {
  // Takes the last document afresh each round, since closing may already have removed it. In that
  // case remove_document finds no match and does nothing; otherwise it shortens the list, which
  // lets the loop end.
  while (!documents_.empty()) {
    Document* document = documents_.back().get();
    document->on_close_document();
    // A document that overrode closing without leaving still goes.
    remove_document(document);
  }
}

}  // namespace plat::fw
