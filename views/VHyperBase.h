#pragma once
// The common part of hyperlinks and text fields, the objects that tie a report's text to its
// panes. Each has an id that is unique within its report (0 until the report's register gives
// one), a description, the report it belongs to, and, when it is anchored in the report's text,
// the text and the character range of its marked run (a link of the presentation has its name
// there instead). All of them carry options for the Word export of the report.
//
// Objects are stored as their six-letter tag followed by their record ("HYPGRA" single-pane
// link, "HYPPAN" paned-window link, "TEXFIE" text field); CreateHyperBaseFromTag makes an empty
// object of a tag for the reader. Every record begins with its own version byte; a version the
// reader does not know fails the whole read with "Unknown version number %d found!".
//
// Every object lives on the heap and goes through its virtual destructor.
//
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/IStreamPersistent.h"

class VHyperlinkSource;
class VObjectStreamer;
class IReportDocument;

// A pane's picture size in a Word export, in pixels; (0, 0) lets the view choose.
struct VExportSize {
  uint32_t width = 0;
  uint32_t height = 0;
  bool operator==(const VExportSize&) const = default;
};

class VHyperBase : public IStreamPersistent {
 public:
  // Kinds.
  static constexpr int32_t kKindSinglePane = 1;
  static constexpr int32_t kKindPanedWnd = 2;
  static constexpr int32_t kKindTextField = 3;
  // Format strings of Describe.
  static constexpr uint32_t kFormatGlobalLink = 52917;
  static constexpr uint32_t kFormatSinglePaneLink = 52918;
  static constexpr uint32_t kFormatTextField = 52927;

  VHyperBase(const VHyperBase&) = delete;
  VHyperBase& operator=(const VHyperBase&) = delete;
  ~VHyperBase() override;

  // --- what each kind answers
  virtual int32_t GetKind() const = 0;
  virtual std::string GetTag() const = 0;
  virtual void Load(VObjectStreamer& stream) = 0;
  virtual void Save(VObjectStreamer& stream) = 0;
  virtual void SetRefreshFlag() {}
  virtual void ClearRefreshFlag() {}
  // Several lines about the object, CR LF between them.
  virtual std::string Describe() = 0;
  virtual const std::string& GetAnchorText() const { return anchor_text_; }
  virtual void GoBack() = 0;
  // Names and anchors a new object; false when it cannot be anchored or the person cancelled.
  virtual bool CheckName(const std::string& name) = 0;
  virtual void Activate(bool with_history) { (void)with_history; }
  // The stored strings of the snapshot that end in the suffix, once each.
  virtual void CollectReferencedNames(std::vector<std::string>& names, std::string_view suffix) {
    (void)names, (void)suffix;
  }
  virtual bool CanUpdate() { return false; }
  virtual void UpdateSnapshot(bool confirm) { (void)confirm; }
  // Opens the object's Word export options; after OK takes them back and marks the report
  // modified. The "apply to all" boxes of graph, workspace and movie panes come back to the
  // caller. Nothing by default.
  virtual void EditOptions(bool& all_graphs, bool& all_workspaces, bool& all_movies) {
    (void)all_graphs, (void)all_workspaces, (void)all_movies;
  }
  virtual VExportSize GetGraphExportSize() const { return {}; }
  virtual void SetGraphExportSize(VExportSize) {}
  virtual VExportSize GetWorkspaceExportSize() const { return {}; }
  virtual void SetWorkspaceExportSize(VExportSize) {}
  virtual VExportSize GetMovieExportSize() const { return {}; }
  virtual void SetMovieExportSize(VExportSize) {}
  virtual bool GetSizePerGraph() const { return false; }
  virtual void SetSizePerGraph(bool) {}
  virtual std::string GetCaption() const { return {}; }
  virtual std::string GetExportLocation() const { return {}; }
  virtual bool GetPageBreakBefore() const { return false; }
  virtual bool GetEraseOnExport() const { return false; }
  virtual bool GetExportToWord() const { return false; }
  virtual bool GetRestoreTime() const { return true; }
  virtual void SetRestoreTime(bool) {}
  // The stored strings of the snapshot that start with the prefix, duplicates kept.
  virtual void CollectStrings(std::vector<std::string>& strings, std::string_view prefix) {
    (void)strings, (void)prefix;
  }

  // --- the object stream's side
  std::string GetTypeName() const override { return GetTag(); }
  void Read(VObjectStreamer& stream) override { Load(stream); }
  void Write(VObjectStreamer& stream) override { Save(stream); }

  // --- fields
  uint32_t GetId() const { return id_; }
  void SetId(uint32_t id) { id_ = id; }
  uint32_t GetFormatStringId() const { return format_string_id_; }
  const std::string& GetDescription() const { return description_; }
  void SetDescription(std::string description) { description_ = std::move(description); }
  IReportDocument* GetDocument() const { return document_; }
  // A link read from a stream knows its report once the reader sets it.
  void SetDocument(IReportDocument* document) { document_ = document; }
  void SetAnchorText(std::string text) { anchor_text_ = std::move(text); }
  // The run of the anchor in the report's text, start and end.
  int32_t GetAnchorStart() const { return anchor_start_; }
  int32_t GetAnchorEnd() const { return anchor_end_; }
  void SetAnchorRange(int32_t start, int32_t end) {
    anchor_start_ = start;
    anchor_end_ = end;
  }
  // The views an export image was read into, with the source that wrote each.
  std::vector<VHyperlinkSource*>& GetExportViews() { return export_views_; }

 protected:
  VHyperBase(uint32_t format_string_id, IReportDocument* document);

 private:
  uint32_t id_ = 0;
  uint32_t format_string_id_;
  std::string description_;
  IReportDocument* document_;
  std::vector<VHyperlinkSource*> export_views_;
  std::string anchor_text_;
  int32_t anchor_start_ = 0;
  int32_t anchor_end_ = 0;
};

// A new, empty object of a stored tag; null for any other tag.
std::unique_ptr<VHyperBase> CreateHyperBaseFromTag(std::string_view tag);
