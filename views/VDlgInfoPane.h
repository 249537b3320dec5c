#pragma once
// The prompt of a report frame's pane window (dialog 153 "Pane"): a picture, a line of text and
// a Cancel button, shown in a separate captioned window while the user picks a pane to move or
// remove, and telling why a move or a removal failed. The pane window owns it, creates it
// hidden and shows it while a pick is under way.
//
// The prompt remembers where it stood when its window is destroyed and comes back there when
// it is made again (first at 100, 100 on the desktop).
//
// User-interface thread only.

#include <cstdint>

#include "platform/base/Geometry.h"
#include "platform/dlg/Dialog.h"

class VDlgInfoPane : public plat::dlg::Dialog {
 public:
  static constexpr uint32_t kTemplateId = 153;
  static constexpr int32_t kCancel = 2;
  static constexpr int32_t kTextControl = 1027;
  static constexpr int32_t kPictureControl = 1032;
  // Bitmaps: the initial one, then pick the pane to move, pick the target, pick the pane to
  // remove, failure.
  static constexpr uint32_t kBitmapInitial = 191;
  static constexpr uint32_t kBitmapPickMove = 155;
  static constexpr uint32_t kBitmapPickTarget = 156;
  static constexpr uint32_t kBitmapPickRemove = 157;
  static constexpr uint32_t kBitmapFailure = 158;

  VDlgInfoPane();
  ~VDlgInfoPane() override;

  // Makes the hidden prompt window, a top-level window of its own.
  bool Create();
  // Remembers the prompt's place, then destroys its window.
  void Close();
  void Show(bool show);
  bool IsShown() const;

  void SetCaption(uint32_t string_id);
  void SetMessage(uint32_t string_id);
  void SetBitmap(uint32_t bitmap_id);
  uint32_t GetCaptionId() const { return caption_id_; }
  uint32_t GetMessageId() const { return message_id_; }
  uint32_t GetBitmapId() const { return bitmap_id_; }

  // The prompt's rectangle and its Cancel button's, on the desktop.
  plat::Rect GetScreenRect() const;
  plat::Rect GetCancelScreenRect() const;
  void MoveBy(int32_t dx, int32_t dy);
  // Whether the Cancel button shows pressed.
  void SetCancelPressed(bool pressed) { cancel_pressed_ = pressed; }
  bool IsCancelPressed() const { return cancel_pressed_; }

  // Where the next prompt is made.
  static plat::Point GetRememberedPosition();

 private:
  uint32_t caption_id_ = 0;
  uint32_t message_id_ = 0;
  uint32_t bitmap_id_ = kBitmapInitial;
  bool cancel_pressed_ = false;
};
