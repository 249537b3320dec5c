#pragma once
// The report's movie pane ("Movie View"): it shows the movie file of a movie data node in step
// with the report's playback clock. The movie's start time (its node's time offset) places it
// on the report's time line: while the clock plays, pauses or is moved, the pane shows the
// frame of the clock's time; before the movie's start it waits on its first frame, and after its
// end it stays on its last.
//
// The pane never waits for the movie's frames. A worker of its own (plat::media::MoviePlayer)
// opens the file and decodes the frames the clock asks for, newest first, and tells the pane when
// a frame is ready; the pane paints the newest frame it has. A movie that cannot be read, or
// whose worker owes an answer longer than kAnswerLimitMs, is given up with a message and the pane
// shows its background. Only while a report or a link is read does the pane wait, at most
// kOpenWaitOnReadMs, for its movie to open: the movie's span must be on the clock before the
// clock reads back its time, or a time beyond the other panes' spans would be lost.
//
// The video is drawn at its own size in the middle of the pane, or filling the pane, either way
// keeping the movie's aspect ratio when asked ("Fill View", "Keep Aspect Ratio"; the next pane
// starts with the last pane's choices). "Copy to Clipboard" puts the frame shown, at the size it
// has in the pane, on the clipboard.
//
// The movie node is held through the pane's movie visual (VVisualMovie), which carries the
// node's path into the pane's content record (version 4; versions 1 to 4 are read): version
// byte, the movie visual's record, background colour (u32), fill view and keep aspect ratio
// (bools, from version 3), export width and height (i32, from version 4).
//
// Playback states: 0 stopped, 1 paused (the frame follows the clock's moves), 2 running (the
// frame follows the playing clock), 4 waiting (the clock is outside the movie's time span; the
// movie runs again when the clock reaches it).
//
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/IStreamView.h"
#include "platform/base/Geometry.h"
#include "platform/fw/View.h"
#include "views/VHyperlinkSource.h"
#include "views/VVisualTarget.h"

namespace plat::gfx {
class Bitmap;
}
namespace plat::media {
class MoviePlayer;
}
class VDataMovie;
class VUnit;
class VValdrinTimeManager;
class VVisualMovie;

class VViewVideo : public plat::fw::View,
                   public VVisualTarget,
                   public VHyperlinkSource,
                   public IStreamView,
                   private IViewStreaming {
  FW_DECLARE_CLASS()

 public:
  static constexpr uint8_t kContentVersion = 4;
  static constexpr uint32_t kDisplayNameId = 52014;
  // The pane's commands.
  static constexpr uint32_t kCommandBackgroundColour = 33015;
  static constexpr uint32_t kCommandFillView = 33131;
  static constexpr uint32_t kCommandKeepAspectRatio = 33132;
  static constexpr uint32_t kCommandCopy = 57634;
  // The view menu the main frame shows while the pane has the focus ("&Movie View").
  static constexpr int32_t kViewMenuIndex = 2;

  static constexpr int32_t kStateStopped = 0;
  static constexpr int32_t kStatePaused = 1;
  static constexpr int32_t kStateRunning = 2;
  static constexpr int32_t kStateWaiting = 4;

  // How long the worker may owe an answer before the pane gives the movie up (ms), and how
  // often the pane looks.
  static constexpr uint32_t kAnswerLimitMs = 5000;
  static constexpr uint32_t kWaitCheckMs = 250;
  // How long a pane read with its report waits for its movie to open (ms).
  static constexpr uint32_t kOpenWaitOnReadMs = 2000;

  VViewVideo();
  ~VViewVideo() override;

  // --- the movie
  // Asks the worker to open the file (a path relative to the report's folder, as a save leaves
  // it, is taken from there). With `show` the pane places the movie on the report's clock once it
  // is open. False when the path is empty.
  bool LoadMovie(const std::string& path, bool show);
  // Lets the movie go: the clock forgets its span and the pane shows its background.
  void ReleaseMovie();
  void Pause();
  void Run();
  // Shows the frame of the report time `time` (before the movie's start: its first frame);
  // only while paused.
  void SeekTo(double time);
  void SetRate(double rate) { rate_ = rate; }
  // The rectangle of the video in a client area of cx by cy, as drawn.
  plat::Rect PlaceVideo(int32_t cx, int32_t cy);
  // The frame shown, stretched to cx by cy; null without a frame.
  std::shared_ptr<plat::gfx::Bitmap> GrabFrame(int32_t cx, int32_t cy) const;
  // The size of the pane's picture for a Word export: the link's movie size (or the report's,
  // or the pane's own), with the movie's aspect ratio; stored back into the link.
  plat::Size GetExportSize(VHyperlink* link);

  int32_t GetPlaybackState() const { return state_; }
  VVisualMovie* GetMovieVisual() const { return visual_; }
  // The movie's facts once open: 0 before.
  int32_t GetVideoWidth() const { return video_width_; }
  int32_t GetVideoHeight() const { return video_height_; }
  double GetStartTime() const { return start_time_; }
  double GetEndTime() const { return end_time_; }
  double GetRate() const { return rate_; }
  bool CanPlayBackwards() const { return can_play_backwards_; }
  // The worker's answers so far: the frame shown (-1 none) and whether the movie is open.
  int64_t GetShownFrame() const;
  int64_t GetWantedFrame() const;
  bool IsMovieOpen() const;
  // The worker, for tests that wait for it; null without a movie.
  plat::media::MoviePlayer* GetPlayer() const { return player_.get(); }
  const plat::Rect& GetVideoRect() const { return video_rect_; }
  uint32_t GetBackgroundColour() const { return background_; }
  bool IsFillView() const { return fill_view_; }
  bool IsKeepAspectRatio() const { return keep_aspect_ratio_; }

  // --- the visual target
  int Update(int code, VHint* hint) override;
  VVisual* GetRootVisual() override;
  void Refresh() override;
  plat::fw::Wnd* GetWnd() override { return this; }
  bool CanAcceptDrop(VDataBarElement* data, int32_t kind) override;
  void DropData(VDataBarElement* data) override;
  void AddTargetMenuItems(plat::menu::Menu& menu) override;

  // --- the hyperlink source
  VHyperlink* CreateHyperlink() override;
  void LoadViewContent(VObjectStreamer& stream) override;
  void SaveViewContent(VObjectStreamer& stream) override;
  void CopyForExport(VHyperlink* link) override;

  // --- the stored view
  std::string GetRuntimeClassName() const override { return runtime_class().name(); }
  std::string GetWindowTitle() const override;
  void SetWindowTitle(const std::string& title) override;
  bool IsVisualTarget() const override { return true; }
  bool IsViewLocked() const override { return IsLocked(); }
  IViewStreaming* GetStreaming() override { return this; }

  // --- the view
  bool on_cmd_msg(uint32_t id, int32_t code, plat::fw::CommandState* state) override;
  void on_initial_update() override;
  void on_draw(plat::gfx::DeviceContext& dc) override;

 protected:
  plat::ui::LResult window_proc(uint32_t message, plat::ui::WParam wparam,
                                plat::ui::LParam lparam) override;

 private:
  // The commands of the view, its tree and its links, as on_cmd_msg carries them out.
  bool RouteCommand(uint32_t id, int32_t code, plat::fw::CommandState* state);
  void Read(VObjectStreamer& stream) override { LoadViewContent(stream); }
  void Write(VObjectStreamer& stream) override { SaveViewContent(stream); }

  VValdrinTimeManager* GetClock() const;
  void SetMovieVisual(VDataMovie* movie);
  // The worker's answers.
  void OnPlayerReport(uintptr_t what);
  // Waits, at most kOpenWaitOnReadMs, for the worker to open the movie and takes its answer in.
  void AwaitOpen();
  void OnMovieOpened();
  void GiveUp(uint32_t message_id);
  void CheckWaiting();
  void StartWaitTimer();
  // Places the movie on the clock and follows it as algorithm "load" does.
  void FollowClockOnLoad();
  void ShowFrameAt(double time);
  bool OnCommand(uint32_t id);
  void ChooseBackgroundColour();
  void CopyToClipboard();

  int32_t state_ = kStateStopped;
  std::unique_ptr<plat::media::MoviePlayer> player_;
  uint32_t report_message_ = 0;
  std::string deferred_path_;  // a movie asked for before the window was made
  bool show_ = false;
  bool given_up_ = false;
  bool open_answered_ = false;  // the worker's answer to the open is taken in
  bool wait_timer_ = false;
  uint32_t background_ = 0xFFFFFF;
  bool right_button_down_ = false;
  plat::Point right_button_point_{0, 0};
  VVisualMovie* visual_ = nullptr;
  double start_time_ = 0.0;
  double end_time_ = 0.0;
  double rate_ = 1.0;
  bool can_play_backwards_ = false;
  int32_t video_width_ = 0;
  int32_t video_height_ = 0;
  plat::Rect video_rect_{0, 0, 0, 0};
  bool fill_view_ = false;
  bool keep_aspect_ratio_ = false;
  int32_t export_width_ = 0;
  int32_t export_height_ = 0;
  VUnit* movie_unit_ = nullptr;  // the unit manager's
  bool observing_clock_ = false;
};

// The movie view's class, for the programs to make views of it by name.
const plat::fw::RuntimeClass& MovieViewClass();
