#pragma once
// The base of both rich-text views (the text pane and the read-only RTF data view). Their
// visible text is not the view window itself but a child rich-edit control that fills it; this
// base connects that child, moves its whole rich text in and out as RTF, and puts the view's own
// pop-up into the main frame's menu bar while the view has the focus.
//
// User-interface thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/fw/View.h"

class CRichEditCtrl2;
class VDataRTF;

class VOleView : public plat::fw::View {
  FW_DECLARE_CLASS()

 public:
  ~VOleView() override;

  using plat::fw::View::on_update;

  // The child rich-edit control of the derived view.
  virtual CRichEditCtrl2* GetRichEditCtrl2() = 0;

  // The control's whole text as RTF; nothing when the control has no window.
  std::optional<std::string> StreamOutRtf();
  // Replaces the control's text by RTF; false (the text unchanged) for RTF the control refuses.
  bool StreamInRtf(std::string_view rtf);

  // The control's text into a text object that holds its text: a counting pass gives the size of
  // the object's buffer, then each block goes to the object (VDataRTF::WriteBuffer). A text
  // object that does not hold its text takes nothing: each block says "File corrupted!!!".
  // False when nothing was taken.
  bool StreamOutToText(VDataRTF& text);
  // The text object's text into the control from its start (VDataRTF::ReadBuffer). A text object
  // that does not hold its text gives nothing: "File corrupted!!!", and the control keeps its
  // text. False when the control's text was not replaced.
  bool StreamInFromText(VDataRTF& text);

 protected:
  // The update handlers of commands, beside the view's own update from its document.
  using plat::fw::CommandTarget::on_update;

  // The derived views' creation step: connects the control's rich-edit callback to the view.
  void OnCreateOleStep();
  // The derived views' destruction step: lets the control go.
  void OnDestroyOleStep();
  // Shows the view's own pop-up (position `index` of the views' menu 205) in the main frame's
  // menu bar, in the place the bar keeps for the focused view.
  void InstallViewMenu(int32_t index);
};
