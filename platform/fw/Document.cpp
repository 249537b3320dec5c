/*
 * Keeps the links between a document, the views that show it and the template that owns it, and
 * runs the save and close steps. Frames are not stored but worked out from the views on each call,
 * so title updates, closing and the last-window test all rest on the view list. A save runs from
 * do_save through on_save_document to write, and the path and title change only after that
 * succeeds. Closing ends with the template destroying the object.
 */
#include "platform/fw/Document.h"

#include <algorithm>

#include "platform/fw/Application.h"
#include "platform/fw/DocTemplate.h"
#include "platform/fw/FrameWnd.h"
#include "platform/fw/MdiChild.h"
#include "platform/fw/MdiFrame.h"
#include "platform/fw/View.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/MessageFormat.h"
#include "platform/res/ResourceModule.h"

namespace plat::fw {
namespace {

// The file name of a path: after the last "/" or "\".
std::string file_name_of(std::string_view path) {
  // Either separator counts, so "a/b\c.vrf" gives "c.vrf". A path with no separator comes back
  // whole, and one that ends in a separator gives an empty name.
  size_t slash = path.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

FW_DEFINE_CLASS(Document, CommandTarget);

Document::~Document() {
  // The views are not owned here and may live on, so each must lose its pointer before the
  // document goes.
  for (View* view : views_) view->document_ = nullptr;
}

void Document::set_title(std::string_view title) {
  title_ = std::string(title);
  // The new title must already be stored, because each frame reads it back through title() when it
  // rebuilds its caption.
  for (FrameWnd* frame : frames()) frame->on_update_frame_title(true);
}

void Document::set_path_name(std::string_view path, bool add_to_recent) {
  path_ = std::string(path);
  set_title(file_name_of(path));
  if (add_to_recent) {
    if (Application* app = Application::current()) app->add_to_recent_file_list(path_);
  }
}

void Document::add_view(View* view) {
  if (view == nullptr || view->document_ == this) return;
  // A view belongs to one document at a time, so it leaves the old list before it joins this one.
  if (view->document_ != nullptr) view->document_->remove_view(view);
  views_.push_back(view);
  view->document_ = this;
}

void Document::remove_view(View* view) {
  auto it = std::find(views_.begin(), views_.end(), view);
  if (it == views_.end()) return;
  views_.erase(it);
  view->document_ = nullptr;
}

std::vector<FrameWnd*> Document::frames() const {
  std::vector<FrameWnd*> out;
  for (View* view : views_) {
    FrameWnd* frame = view->parent_frame();
    // Two views in one frame must yield that frame once, or closing would destroy it twice.
    if (frame != nullptr && std::find(out.begin(), out.end(), frame) == out.end()) {
      out.push_back(frame);
    }
  }
  return out;
}

void Document::update_all_views(View* sender, intptr_t hint, Object* hint_object) {
  // A view may close others while it updates; walk a copy and skip views gone meanwhile.
  std::vector<View*> views = views_;
  for (View* view : views) {
    if (view == sender) continue;
    if (std::find(views_.begin(), views_.end(), view) == views_.end()) continue;
    view->on_update(sender, hint, hint_object);
  }
}

bool Document::on_new_document() {
  delete_contents();
  path_.clear();
  modified_ = false;
  return true;
}

bool Document::on_open_document(const std::string& path) {
  delete_contents();
  modified_ = false;
  if (!read(path)) {
    // A failed read may have filled in part of the data, so the contents are emptied again before
    // the failure is reported.
    delete_contents();
    return false;
  }
  modified_ = false;
  return true;
}

bool Document::on_save_document(const std::string& path) {
  if (!write(path)) return false;
  modified_ = false;
  return true;
}

bool Document::read(const std::string& /*path*/) { return true; }
bool Document::write(const std::string& /*path*/) { return true; }

void Document::on_close_document() {
  // Frames first: their views leave the document as they go.
  for (FrameWnd* frame : frames()) {
    // The loop walks the separate vector that frames() returned, so views may leave the document
    // meanwhile. An MDI child is taken down by its main frame, and the continue keeps the plain
    // destroy below from running on it as well.
    if (frame->is_kind_of(MdiChild::kClass)) {
      auto* child = static_cast<MdiChild*>(frame);
      if (MdiFrame* main = child->mdi_frame()) {
        main->destroy_child(child);
        continue;
      }
    }
    frame->destroy();
  }
  // This must come before the template step, while the object still exists.
  delete_contents();
  if (template_ != nullptr) template_->remove_document(this);  // destroys this document
}

bool Document::save_modified() {
  if (!modified_) return true;
  std::string name = title_;
  if (name.empty()) name = file_name_of(path_);
  std::string format = res::load_string(kIdAskToSave);
  // The program's tables normally hold the question; the framework still asks without them.
  if (format.empty()) format = "Save changes to %s?";
  prompt::MessageBoxRequest request;
  request.text = res::format_message(format, {res::FormatArg(name.c_str())});
  request.string_id = kIdAskToSave;
  request.buttons = prompt::kYesNoCancel;
  request.icon = prompt::kIconWarning;
  switch (prompt::message_box(request)) {
    case prompt::kAnswerYes:
      return do_file_save();
    case prompt::kAnswerNo:
      return true;
    // Cancel, and any answer other than Yes or No, keeps the document open.
    default:
      return false;
  }
}

bool Document::can_close_frame(FrameWnd* frame) {
  for (FrameWnd* other : frames()) {
    if (other != frame) return true;  // another window still shows the document
  }
  return save_modified();
}

bool Document::do_file_save() { return do_save(path_, true); }

bool Document::do_save(const std::string& path_or_empty, bool replace) {
  std::string path = path_or_empty;
  if (path.empty()) {
    prompt::FileRequest request;
    request.save = true;
    request.flags = prompt::kFileOverwritePrompt | prompt::kFileHideReadOnly;
    request.initial_name = title_;
    if (template_ != nullptr && !template_->extension().empty()) {
      request.default_extension = template_->extension();
      // With the filter name "Reports (*.vrf)" and the extension "vrf" this builds "Reports
      // (*.vrf)|*.vrf||".
      request.filter = template_->filter_name() + "|*." + template_->extension() + "||";
    }
    prompt::FileAnswer answer = prompt::choose_file(request);
    if (!answer.confirmed || answer.path().empty()) return false;
    path = answer.path();
  }
  if (!on_save_document(path)) return false;
  // Reached only after a successful write, so a failed save leaves the old path and title in
  // place.
  if (replace) set_path_name(path);
  return true;
}

bool Document::on_cmd_msg(uint32_t id, int32_t code, CommandState* state) {
  if (CommandTarget::on_cmd_msg(id, code, state)) return true;
  return template_ != nullptr && template_->on_cmd_msg(id, code, state);
}

}  // namespace plat::fw
