#pragma once
// The rich-text view of a report: the view a new report frame shows first, and the view class of
// the report document's template. For now an empty view; its text comes with the rich-text
// control. It is a hyperlink source named "Text Editor" (or by any string id given); its links
// come with the hyperlink snapshots, so until then it makes none.
//
// In a layout or a snapshot it is stored as its class name, its window title and its content
// (SaveViewContent).
//
// User-interface thread only.

#include <cstdint>
#include <string>

#include "foundation/IStreamView.h"
#include "platform/fw/View.h"
#include "views/VHyperlinkSource.h"

class VDataRTF;

class VViewText : public plat::fw::View,
                  public VHyperlinkSource,
                  public IStreamView,
                  private IViewStreaming {
  FW_DECLARE_CLASS()

 public:
  static constexpr uint32_t kDisplayNameId = 52017;

  VViewText() : VHyperlinkSource(kDisplayNameId) {}
  explicit VViewText(uint32_t display_name_id) : VHyperlinkSource(display_name_id) {}
  ~VViewText() override = default;

  VHyperlink* CreateHyperlink() override { return nullptr; }

  // The text object the view shows (not owned); null when none is bound.
  VDataRTF* GetTextData() const { return text_data_; }
  void SetTextData(VDataRTF* text) { text_data_ = text; }
  // Moves the view's rich text into the text object's file (store) or out of it; a report's save
  // stores every text view's text first. False when nothing moved: the view holds no text of its
  // own until the rich-text control joins it.
  virtual bool TransferTextFile(bool store) {
    (void)store;
    return false;
  }

  // --- the view as the object stream stores it
  std::string GetRuntimeClassName() const override { return runtime_class().name(); }
  std::string GetWindowTitle() const override;
  void SetWindowTitle(const std::string& title) override;
  bool IsVisualTarget() const override { return false; }
  bool IsViewLocked() const override { return false; }
  IViewStreaming* GetStreaming() override { return this; }

 private:
  void Read(VObjectStreamer& stream) override { LoadViewContent(stream); }
  void Write(VObjectStreamer& stream) override { SaveViewContent(stream); }

  VDataRTF* text_data_ = nullptr;
};
