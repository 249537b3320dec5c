#pragma once
// A child frame of the multi-document main frame, showing one document through its views. Its
// caption is the document's title (with ":n" when the document has several frames). Closing it
// asks the document whether the last frame may close (the save-changes question).

#include <cstdint>

#include "platform/fw/FrameWnd.h"

namespace plat::fw {

class MdiFrame;

class MdiChild : public FrameWnd {
  FW_DECLARE_CLASS()

 public:
  MdiChild() = default;
  ~MdiChild() override;

  // Makes the child inside the main frame's MDI client, with its views from the context.
  bool load_child(MdiFrame& main, uint32_t menu_id, CreateContext* context);

  MdiFrame* mdi_frame() const { return main_; }
  uint32_t menu_id() const { return menu_id_; }
  // The document given at creation (frames of other kinds answer their active view's).
  Document* document() const { return document_; }
  Document* active_document() const override;
  bool is_maximized() const { return maximized_; }
  // Activates the child in the main frame and shows it (`show` -1: the usual way).
  virtual void activate_frame(int32_t show = -1);
  // The number after the title when a document shows in several frames (0: none).
  int32_t window_number() const { return window_number_; }
  void set_window_number(int32_t n) { window_number_ = n; }

  bool on_cmd_msg(uint32_t id, int32_t code, CommandState* state) override;
  void on_update_frame_title(bool add_to_title) override;
  void on_close() override;
  void initial_update_frame(Document* document, bool make_visible) override;

 protected:
  ui::LResult window_proc(uint32_t message, ui::WParam wparam, ui::LParam lparam) override;
  bool on_command_message(ui::WParam wparam, ui::LParam lparam) override;

 private:
  friend class MdiFrame;
  MdiFrame* main_ = nullptr;
  Document* document_ = nullptr;
  uint32_t menu_id_ = 0;
  bool maximized_ = false;
  int32_t window_number_ = 0;
};

}  // namespace plat::fw
