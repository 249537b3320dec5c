#pragma once
// A document template ties a document class to the frame class and view class that show it, by
// their runtime classes, with the menu shown while one of its frames is active and the file
// filter of its File Open question. It owns its open documents. Each document opens in a child
// frame of the application's main frame (the multi-document kind).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fw/CommandTarget.h"

namespace plat::fw {

class Document;
class FrameWnd;
class MdiChild;

class DocTemplate : public CommandTarget {
  FW_DECLARE_CLASS()

 public:
  DocTemplate(uint32_t menu_id, const RuntimeClass& document_class, const RuntimeClass& frame_class,
              const RuntimeClass& view_class);
  ~DocTemplate() override;

  uint32_t menu_id() const { return menu_id_; }
  const RuntimeClass& view_class() const { return *view_class_; }
  // The filter text shown for the template ("Reports (*.vrf)") and its extension ("vrf").
  void set_file_type(std::string_view filter_name, std::string_view extension);
  const std::string& filter_name() const { return filter_name_; }
  const std::string& extension() const { return extension_; }
  // Whether a path has the template's extension (ASCII case ignored).
  bool matches(std::string_view path) const;
  // The base title of new documents ("Untitled" when none was set).
  void set_new_title(std::string_view title) { new_title_ = std::string(title); }

  // Opens the file in a new document and frame, or a new empty document for an empty path.
  // Null when the document, frame or view could not be made or the document refused.
  virtual Document* open_document_file(const std::string& path, bool make_visible = true);
  // A new frame showing the document (another window onto it, or its first one).
  MdiChild* create_new_frame(Document* document);

  const std::vector<std::unique_ptr<Document>>& documents() const { return documents_; }
  // Takes a document made elsewhere into the template's care.
  Document* add_document(std::unique_ptr<Document> document);
  // Destroys the document (its frames must be closed).
  void remove_document(Document* document);
  bool save_all_modified();
  void close_all_documents();

 private:
  uint32_t menu_id_;
  const RuntimeClass* document_class_;
  const RuntimeClass* frame_class_;
  const RuntimeClass* view_class_;
  std::string filter_name_;
  std::string extension_;
  std::string new_title_;
  int untitled_count_ = 0;
  std::vector<std::unique_ptr<Document>> documents_;
};

}  // namespace plat::fw
