#pragma once
// Another program dragging files onto a window with the desktop's drag-and-drop messages: a
// window of its own that owns the drag selection, announces a file list to the target, says
// where the pointer is, and drops when the target accepts. Never linked into a program.
//
// The X headers stay out of this header: windows are plain numbers here.

#include <optional>
#include <string>
#include <vector>

struct _XDisplay;

namespace plat::present::testsupport {

class DragSource {
 public:
  // The window under the screen point that takes drops (the pointer is moved there); none when
  // the window there does not.
  static std::optional<unsigned long> drop_target_at(_XDisplay* d, int screen_x, int screen_y);

  DragSource(_XDisplay* d, unsigned long target);
  ~DragSource();
  DragSource(const DragSource&) = delete;
  DragSource& operator=(const DragSource&) = delete;

  unsigned long window() const { return source_; }
  // Announces a file list and says where the pointer is.
  void enter_and_move(int screen_x, int screen_y);
  void leave();
  // The source's window goes away (as when the dragging program ends).
  void destroy();
  // Waits for the target's status answer; whether it came.
  bool answered();
  // Drops the files once the target accepts them and hands them over when it asks: true when it
  // accepted and said it had finished.
  bool drop(const std::vector<std::string>& paths);

 private:
  unsigned long atom(const char* name);
  void send(const char* message, long l1, long l2, long l3, long l4);

  _XDisplay* d_;
  unsigned long target_;
  unsigned long source_ = 0;
};

}  // namespace plat::present::testsupport
