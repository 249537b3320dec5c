#pragma once
// A document: the data behind one or more views, with its path, title and modified flag. It
// opens, saves and closes through virtual steps a program's document overrides (read, write,
// delete_contents), asks whether it may close (the save-changes question through the prompter)
// and tells its views about changes.
//
// Documents are owned by their template; a document without a template is owned by its maker.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fw/CommandTarget.h"

namespace plat::fw {

class DocTemplate;
class FrameWnd;
class View;

// The save-changes question's string id, with the system's number; its text takes the
// document's title for its "%s" ("Save changes to %s?").
constexpr uint32_t kIdAskToSave = 0xF103;

class Document : public CommandTarget {
  FW_DECLARE_CLASS()

 public:
  Document() = default;
  ~Document() override;

  DocTemplate* doc_template() const { return template_; }
  const std::string& title() const { return title_; }
  // Sets the title and renames the frames that show the document.
  virtual void set_title(std::string_view title);
  const std::string& path_name() const { return path_; }
  // Sets the path and takes the title from its file name; adds it to the recent-file list.
  virtual void set_path_name(std::string_view path, bool add_to_recent = true);
  bool is_modified() const { return modified_; }
  void set_modified(bool modified = true) { modified_ = modified; }

  void add_view(View* view);
  void remove_view(View* view);
  const std::vector<View*>& views() const { return views_; }
  // The frames showing the document, in the order their first view was added.
  std::vector<FrameWnd*> frames() const;
  void update_all_views(View* sender, intptr_t hint = 0, Object* hint_object = nullptr);

  virtual bool on_new_document();
  virtual bool on_open_document(const std::string& path);
  virtual bool on_save_document(const std::string& path);
  // Closes every frame showing the document and ends it: a document with a template is
  // destroyed (the caller must not touch it afterwards).
  virtual void on_close_document();
  virtual void delete_contents() {}

  // The save-changes question for a modified document: Yes saves (false when saving fails or is
  // cancelled), No drops the changes, Cancel answers false. True for an unmodified document.
  virtual bool save_modified();
  // Whether the frame may close: only the last frame of a document asks save_modified.
  virtual bool can_close_frame(FrameWnd* frame);
  // Saves to the path, asking for one when the document has none. False when not saved.
  bool do_file_save();
  bool do_save(const std::string& path_or_empty, bool replace = true);

  bool on_cmd_msg(uint32_t id, int32_t code, CommandState* state) override;

 protected:
  // The document's own reading and writing; the defaults do nothing and succeed.
  virtual bool read(const std::string& path);
  virtual bool write(const std::string& path);

 private:
  friend class DocTemplate;
  DocTemplate* template_ = nullptr;
  std::vector<View*> views_;
  std::string title_;
  std::string path_;
  bool modified_ = false;
};

}  // namespace plat::fw
