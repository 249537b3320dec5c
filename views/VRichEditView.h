#pragma once
// The RTF data view ("Rich Edit View"): a rich-text object of the report tree (an RTF document
// imported with a trial, say) shown read-only in a pane of its own, with the hyperlinks its text
// holds, which follow when clicked. A visual target of the rich-text kind (32) and a hyperlink
// source.
//
// View content record (version 1): version u8, has data bool, and with data the data object's
// path in the report tree (string).
//
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/IStreamView.h"
#include "platform/base/Color.h"
#include "views/VHyperlinkSource.h"
#include "views/VOleView.h"
#include "views/VVisualTarget.h"

class CRichEditCtrl2;
class VDataRTF;
class IReportDocument;

class VRichEditView : public VOleView,
                      public VHyperlinkSource,
                      public VVisualTarget,
                      public IStreamView,
                      private IViewStreaming {
  FW_DECLARE_CLASS()

 public:
  static constexpr uint32_t kDisplayNameId = 52077;
  static constexpr uint8_t kContentVersion = 1;
  static constexpr uint32_t kCommandBackgroundColour = 33015;
  static constexpr uint32_t kCommandSaveAsRtfFile = 33281;
  static constexpr uint32_t kCommandReplaceLink = 33151;

  VRichEditView();
  ~VRichEditView() override;

  CRichEditCtrl2* GetRichEditCtrl2() override { return control_.get(); }
  VDataRTF* GetData() const { return data_; }

  // --- VVisualTarget
  plat::fw::Wnd* GetWnd() override { return this; }
  bool CanAcceptDrop(VDataBarElement* data, int32_t kind) override;
  // Shows a rich-text object: its text, its background, and the links the register holds.
  void DropData(VDataBarElement* data) override;
  int Update(int code, VHint* hint) override;

  // --- VHyperlinkSource
  VHyperlink* CreateHyperlink() override;
  void LoadViewContent(VObjectStreamer& stream) override;
  void SaveViewContent(VObjectStreamer& stream) override;

  // --- the view as the object stream stores it
  std::string GetRuntimeClassName() const override { return runtime_class().name(); }
  std::string GetWindowTitle() const override;
  void SetWindowTitle(const std::string& title) override;
  bool IsVisualTarget() const override { return true; }
  bool IsViewLocked() const override { return IsLocked(); }
  IViewStreaming* GetStreaming() override { return this; }

 protected:
  plat::ui::LResult window_proc(uint32_t message, plat::ui::WParam wparam,
                                plat::ui::LParam lparam) override;

 private:
  void Read(VObjectStreamer& stream) override { LoadViewContent(stream); }
  void Write(VObjectStreamer& stream) override { SaveViewContent(stream); }

  bool OnCreate();
  void OnLink(plat::ui::LParam lparam);
  void ShowContextMenu(plat::Point screen);
  void ApplyBackground(plat::Color colour);
  IReportDocument* GetReport() const;

  std::unique_ptr<CRichEditCtrl2> control_;
  VDataRTF* data_ = nullptr;
  plat::Color background_ = 0xFFFFFF;
};
