/*
 * Shows a movie in a report pane, frame by frame, in step with the report's clock. LoadMovie hands
 * the file to a player whose answers come back as window messages: window_proc passes them to
 * OnPlayerReport, which sets up the movie once it is open and repaints when a frame is ready. From
 * then on the clock's hints reach Update, which asks the player for the frame of the current time,
 * and on_draw paints the latest picture. Nearly all steps hang on player_, given_up_ and state_,
 * and a timer catches a player that stops answering. A pane without a window only keeps the path,
 * from which CopyForExport can decode a single frame itself.
 */
#include "views/VViewVideo.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "datamodel/VDataMovie.h"
#include "datamodel/VDouble.h"
#include "datamodel/VHint.h"
#include "datamodel/VHintDouble.h"
#include "datamodel/VRange.h"
#include "drawing/VVisualMovie.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "platform/files/FileSystem.h"
#include "platform/fw/Application.h"
#include "platform/fw/CommandState.h"
#include "platform/fw/CommandTarget.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/RasterOp.h"
#include "platform/media/MovieDecoder.h"
#include "platform/media/MoviePlayer.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Timer.h"
#include "platform/ui/Window.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/DatamodelStrings.h"
#include "resources/strings/MovieStrings.h"
#include "units/VUnitManager.h"
#include "views/IReportDocument.h"
#include "views/VHyperlink.h"
#include "views/VHyperlinkSinglePane.h"
#include "views/VReportPane.h"
#include "views/VReportServices.h"
#include "views/VValdrinTimeManager.h"

FW_DEFINE_CREATABLE(VViewVideo, plat::fw::View);

const plat::fw::RuntimeClass& MovieViewClass() { return VViewVideo::kClass; }

namespace {

constexpr uintptr_t kWaitTimerId = 0x4D56;
constexpr uint32_t kPreferenceFillView = 52069;
constexpr uint32_t kPreferenceKeepAspectRatio = 52070;

// The cast to int16_t keeps the sign of a mouse coordinate: a low word of 0xFFF6 gives -10, not
// 65526.
int32_t LowWord(plat::ui::LParam value) {
  return static_cast<int16_t>(static_cast<uint32_t>(value) & 0xFFFF);
}
int32_t HighWord(plat::ui::LParam value) {
  return static_cast<int16_t>((static_cast<uint32_t>(value) >> 16) & 0xFFFF);
}

// The number is only known at run time, so window_proc compares it before its switch instead of
// using a case label. The static registers the message once for all movie panes.
uint32_t ReportMessage() {
  static const uint32_t message = plat::ui::register_window_message("KorvathMovieFrameReady");
  return message;
}

}  // namespace

VViewVideo::VViewVideo()
    : VVisualTarget(kKindMovie),
      VHyperlinkSource(kDisplayNameId),
      report_message_(ReportMessage()) {
  const VPreferences& prefs = VPreferences::Instance();
  fill_view_ = prefs.movie_fill_view != 0;
  keep_aspect_ratio_ = prefs.movie_keep_aspect_ratio != 0;
}

// The time allocation is taken back through the same VVisualTarget cast that added it. With
// several base classes, a pointer to another base may hold a different address, and the clock
// would not find the entry.
VViewVideo::~VViewVideo() {
  // The next movie pane starts with this one's choices.
  VPreferences& prefs = VPreferences::Instance();
  prefs.movie_fill_view = fill_view_ ? 1 : 0;
  prefs.movie_keep_aspect_ratio = keep_aspect_ratio_ ? 1 : 0;
  prefs.Save(kPreferenceFillView);
  prefs.Save(kPreferenceKeepAspectRatio);
  SetMovieVisual(nullptr);
  if (VValdrinTimeManager* clock = GetClock()) {
    clock->RemoveTimeAllocations(static_cast<VVisualTarget*>(this));
    if (observing_clock_) StopObserving(clock);
  }
  player_.reset();
}

namespace {

// The pane's report; a pane read from a link for an export has no document of its own and
// belongs to the active report.
IReportDocument* ReportOf(const VViewVideo& view) {
  // A pane that has a window but no report document gets null here, and so does an export pane
  // when no report is active; callers must test for it.
  if (auto* report = dynamic_cast<IReportDocument*>(view.document())) return report;
  return view.has_window() ? nullptr : VReportServices::Get().GetActiveReport();
}

}  // namespace

// The clock is looked up afresh on each call and can be null, so each use below tests it first.
VValdrinTimeManager* VViewVideo::GetClock() const {
  IReportDocument* report = ReportOf(*this);
  return report ? report->GetTimeManager() : nullptr;
}

// Swaps the visual the pane shows; null only takes the old one away. The old visual is unhooked as
// observer and target before Release, which may end it. The player is not touched: DropData and
// LoadViewContent call LoadMovie separately.
void VViewVideo::SetMovieVisual(VDataMovie* movie) {
  if (visual_) {
    StopObserving(visual_);
    visual_->SetTarget(nullptr);
    visual_->Release();
    visual_ = nullptr;
  }
  if (!movie) return;
  visual_ = new VVisualMovie(movie);
  visual_->SetTarget(this);
  Observe(visual_);
}

// ---------------------------------------------------------------- the movie

bool VViewVideo::LoadMovie(const std::string& path, bool show) {
  // The old movie goes first, so an empty path also leaves the pane cleared and stopped.
  // ReleaseMovie empties deferred_path_ too, so the path passed in must not be a reference to that
  // member.
  ReleaseMovie();
  if (path.empty()) return false;
  // A saved report keeps its movies' names relative to its folder, with "\" between folders.
  std::filesystem::path file(plat::files::native_path(path));
  // With a report folder of /reports/a, the name clips/run.avi becomes /reports/a/clips/run.avi.
  // Without a report or a folder the name stays relative.
  if (file.is_relative()) {
    IReportDocument* report = ReportOf(*this);
    if (report && !report->GetReportFolder().empty()) {
      file = std::filesystem::path(report->GetReportFolder()) / file;
    }
  }
  // These three are set before the player exists because OnPlayerReport and OnMovieOpened read
  // them. A given_up_ left over from the last movie would make the new one's answers be ignored.
  show_ = show;
  given_up_ = false;
  open_answered_ = false;
  // The worker's answers come to the window: without one yet, the movie is opened when it is
  // made.
  if (!has_window()) {
    deferred_path_ = file.string();
    return true;
  }
  deferred_path_.clear();
  player_ = std::make_unique<plat::media::MoviePlayer>(handle(), report_message_);
  player_->open(file.string());
  StartWaitTimer();
  // True means only that opening has begun or, above, been put off. Whether the file can be shown
  // is learnt later, in OnPlayerReport.
  return true;
}

// Brings the pane back to having no movie and may be called when none is loaded. The visual stays,
// and so does given_up_, which LoadMovie resets.
void VViewVideo::ReleaseMovie() {
  if (VValdrinTimeManager* clock = GetClock()) {
    clock->RemoveTimeAllocations(static_cast<VVisualTarget*>(this));
  }
  player_.reset();
  deferred_path_.clear();
  state_ = kStateStopped;
  video_width_ = video_height_ = 0;
  start_time_ = end_time_ = 0.0;
  can_play_backwards_ = false;
  if (wait_timer_ && has_window()) plat::ui::kill_timer(handle(), kWaitTimerId);
  wait_timer_ = false;
}

// Calling this with the timer already running does nothing. The flag holds whether set_timer
// succeeded, so after a failure the next request tries again.
void VViewVideo::StartWaitTimer() {
  if (wait_timer_ || !has_window()) return;
  wait_timer_ = plat::ui::set_timer(handle(), kWaitTimerId, kWaitCheckMs) != 0;
}

// Runs on each timer tick. A wait of 0 means nothing is outstanding, so the timer stops, and the
// next ShowFrameAt starts it again. A wait that reaches kAnswerLimitMs ends the movie through
// GiveUp.
void VViewVideo::CheckWaiting() {
  if (!player_ || given_up_) {
    if (wait_timer_) plat::ui::kill_timer(handle(), kWaitTimerId);
    wait_timer_ = false;
    return;
  }
  const uint32_t waited = player_->waiting_ms();
  if (waited >= kAnswerLimitMs) {
    GiveUp(resources::ids::kMovieGaveNoAnswer);
  } else if (waited == 0) {
    plat::ui::kill_timer(handle(), kWaitTimerId);
    wait_timer_ = false;
  }
}

void VViewVideo::GiveUp(uint32_t message_id) {
  // The worker is kept until the next movie or the pane's end, so that a worker stuck in a
  // file never holds the pane up; its answers are not listened to any more.
  given_up_ = true;
  // State, timer and time allocation are all settled before the message box below. A timer message
  // or player report handled while the box is up then finds given_up_ set and does nothing more.
  state_ = kStateStopped;
  if (wait_timer_ && has_window()) plat::ui::kill_timer(handle(), kWaitTimerId);
  wait_timer_ = false;
  if (VValdrinTimeManager* clock = GetClock()) {
    clock->RemoveTimeAllocations(static_cast<VVisualTarget*>(this));
  }
  const std::string file = player_ ? player_->path() : std::string();
  if (message_id == resources::ids::kMovieGaveNoAnswer) {
    // The division drops fractions, so the person reads whole seconds: a limit of 2500 ms would be
    // given as 2.
    plat::prompt::message_box(message_id, {file, static_cast<int32_t>(kAnswerLimitMs / 1000)},
                              plat::prompt::kOk, plat::prompt::kIconWarning);
  } else {
    plat::prompt::message_box(message_id, {file, player_ ? player_->error() : std::string()},
                              plat::prompt::kOk, plat::prompt::kIconWarning);
  }
  Refresh();
}

void VViewVideo::OnPlayerReport(uintptr_t what) {
  if (!player_ || given_up_) return;
  switch (what) {
    case plat::media::MoviePlayer::kReportOpened:
      // The player's own status is checked as well as the message, because a posted message can
      // outlive the player that sent it: a report left from the previous movie does not count
      // while the new one is still opening. open_answered_ lets only the first answer through.
      if (!open_answered_ && player_->status() == plat::media::MoviePlayer::Status::kReady) {
        open_answered_ = true;
        OnMovieOpened();
      }
      break;
    case plat::media::MoviePlayer::kReportFailed:
      if (!open_answered_ && player_->status() == plat::media::MoviePlayer::Status::kFailed) {
        open_answered_ = true;
        GiveUp(resources::ids::kMovieCannotBeShown);
      }
      break;
    case plat::media::MoviePlayer::kReportFrame:
      // No status check is needed here: a late frame message costs one repaint with whatever
      // picture the player has now.
      Refresh();
      break;
    default:
      break;
  }
}

// Blocks the calling thread for at most kOpenWaitOnReadMs while a document is read. If the player
// has no answer by then, nothing is lost: its posted message brings the answer later.
void VViewVideo::AwaitOpen() {
  if (!player_ || given_up_ || open_answered_) return;
  player_->wait_idle(kOpenWaitOnReadMs);
  // The answer the worker has posted is taken in now; its message finds it taken.
  switch (player_->status()) {
    case plat::media::MoviePlayer::Status::kReady:
      OnPlayerReport(plat::media::MoviePlayer::kReportOpened);
      break;
    case plat::media::MoviePlayer::Status::kFailed:
      OnPlayerReport(plat::media::MoviePlayer::kReportFailed);
      break;
    default:
      break;
  }
}

void VViewVideo::OnMovieOpened() {
  const plat::media::MovieInfo info = player_->info();
  video_width_ = info.width;
  video_height_ = info.height;
  can_play_backwards_ = info.can_play_backwards;
  // The movie's place on the report's time line: a visual starting at 2.0 with a duration of 10.0
  // covers 2.0 to 12.0. FollowClockOnLoad needs both ends and movie_unit_ below, so they are set
  // before it is called.
  start_time_ = visual_ ? visual_->GetStartTime() : 0.0;
  end_time_ = start_time_ + info.duration;
  // The movie's own time unit: its frames, counted from its start.
  movie_unit_ = VUnitManager::Instance().MakeCustomUnit(
      plat::res::load_string(resources::ids::kQuantityTime), "Samples", "Samples", info.frame_rate,
      start_time_, true, nullptr);
  if (has_window()) PlaceVideo(client_rect().width(), client_rect().height());
  if (!show_) {
    // SeekTo works only in the paused state, so the state is set first. A movie that is not to be
    // shown stays on its first frame and gets no time allocation.
    state_ = kStatePaused;
    SeekTo(start_time_);
    return;
  }
  FollowClockOnLoad();
}

// Joins a freshly opened movie to whatever the clock is doing. With a span of 2 to 12 and a clock
// playing forward at 0, the first frame is shown and the state becomes waiting; with the clock at
// 5, the movie runs from the frame 3 into it. Playing backward mirrors this at the end of the
// span, and a still clock leaves the movie paused at its time.
void VViewVideo::FollowClockOnLoad() {
  VValdrinTimeManager* clock = GetClock();
  if (!clock) {
    // A shown movie needs the report's clock.
    ReleaseMovie();
    return;
  }
  clock->AddTimeAllocation(VRange(start_time_, end_time_, movie_unit_),
                           static_cast<VVisualTarget*>(this));
  const double t = clock->GetCurrentTime().GetValue();
  if (clock->IsPlayingForward()) {
    rate_ = clock->GetSpeed();
    if (start_time_ > t) {
      Run();
      Pause();
      SeekTo(start_time_);
      // Waiting is set only after SeekTo, which would ignore the call in that state. Update starts
      // the movie when the clock's time comes into its span.
      state_ = kStateWaiting;
    } else {
      Run();
      ShowFrameAt(t);
    }
  } else if (clock->IsPlayingBackward()) {
    rate_ = -clock->GetSpeed();
    if (t > end_time_) {
      Pause();
      SeekTo(end_time_);
      state_ = kStateWaiting;
    } else {
      Run();
      ShowFrameAt(t);
    }
  } else {
    Pause();
    SeekTo(t);
  }
}

// Pause and Run only change state_; they give the player no order. Movement comes from the clock's
// ticks, each of which makes Update ask for a frame. Without a usable player the state stays as it
// is.
void VViewVideo::Pause() {
  if (player_ && !given_up_) state_ = kStatePaused;
}

void VViewVideo::Run() {
  if (player_ && !given_up_) state_ = kStateRunning;
}

// Ignored unless the movie is paused, which is why callers go through Pause first. ShowFrameAt is
// the way to show a frame in any other state.
void VViewVideo::SeekTo(double time) {
  if (!player_ || given_up_ || state_ != kStatePaused) return;
  ShowFrameAt(time);
}

void VViewVideo::ShowFrameAt(double time) {
  if (!player_ || given_up_) return;
  // Clock time becomes time within the movie, never below 0: with a start of 2.0, a clock at 1.5
  // asks for the frame at 0.0 and one at 5.0 for the frame at 3.0.
  player_->show_frame(player_->frame_at(std::max(time - start_time_, 0.0)));
  // Each request may be the one the player never answers, so the watch is started with it.
  StartWaitTimer();
}

// -1 stands for no player. The copy command is enabled only from 0 upwards.
int64_t VViewVideo::GetShownFrame() const { return player_ ? player_->picture_index() : -1; }
int64_t VViewVideo::GetWantedFrame() const { return player_ ? player_->wanted_index() : -1; }
bool VViewVideo::IsMovieOpen() const {
  return player_ && !given_up_ && player_->status() == plat::media::MoviePlayer::Status::kReady;
}

// Works out where the picture goes in a client area of cx by cy, keeps it in video_rect_ and
// returns it. Drawing and copying both call it, so the copy has the size seen on screen.
plat::Rect VViewVideo::PlaceVideo(int32_t cx, int32_t cy) {
  plat::Rect rect{0, 0, cx, cy};
  if (video_width_ <= 0 || video_height_ <= 0) {
    // No picture size yet: nothing to keep the shape of.
    video_rect_ = fill_view_ ? rect : plat::Rect{cx / 2, cy / 2, cx / 2, cy / 2};
    return video_rect_;
  }
  if (!fill_view_) {
    rect.left = cx / 2 - video_width_ / 2;
    rect.top = cy / 2 - video_height_ / 2;
    rect.right = rect.left + video_width_;
    rect.bottom = rect.top + video_height_;
    // At its own size a movie larger than the pane is centred and then cut to the pane: 640x480 in
    // 400x300 first spans -120 to 520 across and ends as the whole 400x300.
    rect = rect.intersected(plat::Rect{0, 0, cx, cy});
  }
  // The width test keeps the division below from dividing by zero in a pane with no width.
  if (keep_aspect_ratio_ && rect.width() > 0) {
    const double r = static_cast<double>(video_height_) / video_width_;
    const double area = static_cast<double>(rect.height()) / rect.width();
    // Both ratios are height over width. A 640x480 movie has r 0.75. A 400x600 area has 1.5, too
    // tall, so the height becomes 300, from 150 to 450. A 1000x500 area has 0.5, too wide, so the
    // width becomes 666, from 167 to 833.
    if (area > r) {
      const auto height = static_cast<int32_t>(rect.width() * r);
      rect.top = cy / 2 - height / 2;
      rect.bottom = rect.top + height;
    } else {
      const auto width = static_cast<int32_t>(rect.height() / r);
      rect.left = cx / 2 - width / 2;
      rect.right = rect.left + width;
    }
  }
  video_rect_ = rect;
  return rect;
}

// Makes a new bitmap of exactly cx by cy, stretching the whole frame into it, so callers must pass
// a size that already has the right shape. Null comes back when there is no picture yet or the
// size is empty.
std::shared_ptr<plat::gfx::Bitmap> VViewVideo::GrabFrame(int32_t cx, int32_t cy) const {
  if (!player_ || given_up_ || cx <= 0 || cy <= 0) return nullptr;
  std::shared_ptr<const plat::gfx::Bitmap> frame = player_->picture();
  if (!frame) return nullptr;
  auto grabbed = plat::gfx::Bitmap::create({cx, cy});
  plat::gfx::DeviceContext dc(grabbed);
  dc.set_stretch_blt_mode(plat::gfx::StretchMode::Halftone);
  dc.stretch_blt(plat::Rect{0, 0, cx, cy}, *frame, frame->rect(), plat::gfx::rop::SrcCopy);
  return grabbed;
}

// The size is taken from the first source that has both sides: the link, the pane's own export
// size, the report's settings, then the client area. It is then shrunk on one side to the movie's
// shape.
plat::Size VViewVideo::GetExportSize(VHyperlink* link) {
  VExportSize size = link ? link->GetMovieExportSize() : VExportSize{};
  if (size.width == 0 || size.height == 0) {
    IReportDocument* report = ReportOf(*this);
    const IReportDocument::SExportSettings* settings =
        report ? &report->GetExportSettings() : nullptr;
    int32_t width = settings ? settings->movie_width : 0;
    int32_t height = settings ? settings->movie_height : 0;
    if (export_width_ != 0 && export_height_ != 0) {
      width = export_width_;
      height = export_height_;
    }
    if (width <= 0 || height <= 0) {
      width = client_rect().width();
      height = client_rect().height();
    }
    // The sides are raised to at least 0 before the cast, as a negative number would turn into a
    // huge unsigned one. The link is given this size before the shape is applied, so a later call
    // can fit it again once the movie's size is known.
    size = {static_cast<uint32_t>(std::max(width, 0)), static_cast<uint32_t>(std::max(height, 0))};
    if (link) link->SetMovieExportSize(size);
  }
  auto width = static_cast<int32_t>(size.width);
  auto height = static_cast<int32_t>(size.height);
  // Without a picture size there is no aspect to keep.
  if (video_width_ > 0 && video_height_ > 0) {
    // Here the ratio is width over height. For a box of 600x500, an 800x400 movie has 2.0 and
    // gives 600x300, while a 300x600 movie has 0.5 and gives 250x500.
    const double a = static_cast<double>(video_width_) / video_height_;
    if (a > 1.0) {
      height = static_cast<int32_t>(width / a);
    } else {
      width = static_cast<int32_t>(height * a);
    }
  }
  return {width, height};
}

// Adds a picture of the current frame to the report's export list, which ExportToWord empties
// before it prepares a link and takes over afterwards. If no picture can be made, nothing is
// added.
void VViewVideo::CopyForExport(VHyperlink* link) {
  IReportDocument* report = ReportOf(*this);
  if (report == nullptr) return;
  plat::Size size = GetExportSize(link);
  std::shared_ptr<plat::gfx::Bitmap> picture = GrabFrame(size.cx, size.cy);
  // A pane read from a link for the export has no worker: the frame of the clock's time is
  // decoded here.
  const std::string file = player_ ? std::string() : deferred_path_;
  // A pane with a player never decodes here, even if its picture is missing, because file is then
  // empty.
  if (!picture && !file.empty() && size.cx > 0 && size.cy > 0) {
    plat::media::MovieDecoder decoder;
    if (decoder.open(file)) {
      if (video_width_ <= 0 || video_height_ <= 0) {
        // The movie's aspect ratio, known now.
        video_width_ = decoder.info().width;
        video_height_ = decoder.info().height;
        // The first size was worked out without the movie's shape, so it is asked for again now
        // that the decoder has told it.
        size = GetExportSize(link);
      }
      VValdrinTimeManager* clock = GetClock();
      const double start = visual_ ? visual_->GetStartTime() : 0.0;
      const double now = clock ? clock->GetCurrentTime().GetValue() : start;
      if (std::shared_ptr<plat::gfx::Bitmap> frame =
              decoder.read_frame(decoder.frame_at(std::max(now - start, 0.0)))) {
        picture = plat::gfx::Bitmap::create({size.cx, size.cy});
        plat::gfx::DeviceContext dc(picture);
        dc.set_stretch_blt_mode(plat::gfx::StretchMode::Halftone);
        dc.stretch_blt(plat::Rect{0, 0, size.cx, size.cy}, *frame, frame->rect(),
                       plat::gfx::rop::SrcCopy);
      }
    }
  }
  if (picture) {
    IReportDocument::SExportPicture record;
    // ScaleOfKind in the Word export matches this number to the report's movie scale.
    record.kind = 5;
    record.format = IReportDocument::kClipboardBitmap;
    record.bitmap = std::move(picture);
    report->GetExportPictures().push_back(std::move(record));
  }
  // The exported copy is not live any more.
  if (VValdrinTimeManager* clock = GetClock()) {
    clock->RemoveTimeAllocations(static_cast<VVisualTarget*>(this));
    if (observing_clock_) {
      StopObserving(clock);
      observing_clock_ = false;
    }
  }
}

// ---------------------------------------------------------------- following the clock

int VViewVideo::Update(int code, VHint* hint) {
  if (!IsFollowing() && hint == nullptr) return VVisualTarget::Update(code, hint);
  VValdrinTimeManager* clock = GetClock();
  switch (code) {
    case kCodeDestroyed:
      if (hint && hint->GetSender() == clock) {
        // Once the clock is gone the flag must be cleared too, or the destructor would try to stop
        // observing it again.
        StopObserving(clock);
        observing_clock_ = false;
      }
      return 0;
    case VValdrinTimeManager::kCodePlayingForward: {
      if (!clock || !player_) break;
      const double t = clock->GetCurrentTime().GetValue();
      rate_ = clock->GetSpeed();
      // The clock is still before the movie: the first frame is shown and the movie waits. Ending
      // in Pause is what lets SeekTo through.
      if (start_time_ > t) {
        Run();
        Pause();
        SeekTo(start_time_);
        // After GiveUp the state must stay stopped, so waiting is set only for a player still in
        // use.
        state_ = player_ && !given_up_ ? kStateWaiting : state_;
      } else {
        // SeekTo would be ignored in a running movie, so it is paused for the jump and then set
        // running again.
        Pause();
        SeekTo(t);
        Run();
      }
      break;
    }
    case VValdrinTimeManager::kCodePlayingBackward: {
      // A movie that cannot play backwards keeps its state here, but time changes still reach it
      // through kCodeTimeChanged.
      if (!clock || !player_ || !can_play_backwards_) break;
      const double t = clock->GetCurrentTime().GetValue();
      rate_ = -clock->GetSpeed();
      if (t > end_time_) {
        state_ = player_ && !given_up_ ? kStateWaiting : state_;
      } else {
        Pause();
        SeekTo(t);
        Run();
      }
      break;
    }
    case VValdrinTimeManager::kCodeStopped:
      Pause();
      break;
    case VValdrinTimeManager::kCodeTimeChanged: {
      if (!clock || !player_) break;
      const double t = clock->GetCurrentTime().GetValue();
      if (state_ == kStateWaiting) {
        // One test serves both directions: with a span of 2 to 12, a waiting movie starts at 2
        // going forward and at 12 going backward.
        if (t >= start_time_ && t <= end_time_) {
          Run();
          ShowFrameAt(t);
        }
      } else if (state_ == kStateRunning) {
        // The movie runs by the clock: it shows the frame of each tick.
        ShowFrameAt(t);
      } else {
        // A stopped movie is brought to paused, or SeekTo below would ignore the time.
        if (state_ == kStateStopped) {
          Run();
          Pause();
        }
        SeekTo(t);
      }
      break;
    }
    case VValdrinTimeManager::kCodeSpeed:
      if (auto* speed = dynamic_cast<VHintDouble*>(hint)) SetRate(speed->GetValue().GetValue());
      break;
    default:
      break;
  }
  return VVisualTarget::Update(code, hint);
}

// ---------------------------------------------------------------- the visual target

VVisual* VViewVideo::GetRootVisual() { return visual_; }

void VViewVideo::Refresh() {
  if (has_window()) plat::ui::invalidate_rect(handle(), nullptr, false);
}

// A pane takes one movie only: once it has a visual, further drops are refused.
bool VViewVideo::CanAcceptDrop(VDataBarElement* data, int32_t kind) {
  return !IsLocked() && visual_ == nullptr && kind == kKindMovie &&
         dynamic_cast<VDataMovie*>(data) != nullptr;
}

void VViewVideo::DropData(VDataBarElement* data) {
  if (!data || visual_) return;
  // Data of another type casts to null, which leaves visual_ empty, and nothing is loaded.
  SetMovieVisual(dynamic_cast<VDataMovie*>(data));
  if (visual_) LoadMovie(visual_->GetFileName(), true);
}

void VViewVideo::AddTargetMenuItems(plat::menu::Menu& menu) {
  namespace mf = plat::menu;
  namespace ids = resources::ids;
  auto text = [](uint32_t id) { return plat::res::load_string(id); };
  AddHyperlinkMenuItems(menu, true);
  menu.append(mf::kString, kCommandBackgroundColour, text(ids::kMovieBackgroundColour));
  menu.append(mf::kString | (fill_view_ ? mf::kChecked : 0u), kCommandFillView,
              text(ids::kMovieFillView));
  menu.append(mf::kString | (keep_aspect_ratio_ ? mf::kChecked : 0u), kCommandKeepAspectRatio,
              text(ids::kMovieKeepAspectRatio));
  menu.append(mf::kSeparator);
  AddLockViewMenuItem(menu);
}

// ---------------------------------------------------------------- hyperlinks and the record

VHyperlink* VViewVideo::CreateHyperlink() {
  return report_pane::CreateSinglePaneLink(*this, *this);
}

std::string VViewVideo::GetWindowTitle() const { return report_pane::WindowTitle(*this); }

void VViewVideo::SetWindowTitle(const std::string& title) {
  report_pane::SetWindowTitle(*this, title);
}

// The order of the writes is the file format and must match LoadViewContent. A new field goes at
// the end, with a higher kContentVersion and a version test on reading.
void VViewVideo::SaveViewContent(VObjectStreamer& stream) {
  stream.AddViewKind(kKindMovie);
  stream.AppendDescription(plat::res::load_string(resources::ids::kMoviePaneLine) + "\r\n");
  stream.WriteByte(kContentVersion);
  // A pane that never showed a movie writes the record of a visual without one.
  if (visual_) {
    visual_->Save(stream);
  } else {
    auto* empty = new VVisualMovie;
    empty->Save(stream);
    // The temporary visual is given up through its reference count, not with delete.
    empty->Release();
  }
  stream.WriteULong(background_);
  stream.WriteBool(fill_view_);
  stream.WriteBool(keep_aspect_ratio_);
  stream.WriteLong(export_width_);
  stream.WriteLong(export_height_);
}

// Reads records of all versions up to kContentVersion. A version 3 record has the colour and both
// display choices but no export size; fields an older record lacks keep their present values,
// except the export size.
void VViewVideo::LoadViewContent(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version < 1 || version > kContentVersion) stream.FailUnknownVersion(version);
  stream.AddViewKind(kKindMovie);
  // The name is noted before Load overwrites it, so that reading a record with the same file
  // leaves the open movie alone.
  const std::string previous = visual_ ? visual_->GetFileName() : std::string();
  if (!visual_) {
    visual_ = new VVisualMovie;
    visual_->SetTarget(this);
    Observe(visual_);
  }
  visual_->Load(stream);
  if (version >= 2) stream.ReadULong(background_);
  if (version >= 3) {
    stream.ReadBool(fill_view_);
    stream.ReadBool(keep_aspect_ratio_);
  }
  // Zero means no size of its own to GetExportSize, so an older record falls back to the report's
  // settings.
  export_width_ = export_height_ = 0;
  if (version >= 4) {
    stream.ReadLong(export_width_);
    stream.ReadLong(export_height_);
  }
  const std::string file = visual_->GetFileName();
  if (file != previous) {
    if (file.empty()) {
      ReleaseMovie();
    } else {
      // Only a movie read from a document joins the clock; from any other stream it opens paused
      // on its first frame.
      LoadMovie(file, stream.IsDocumentStream());
      // The clock reads its time after the panes: the movie's span must be there by then.
      if (stream.IsDocumentStream()) AwaitOpen();
    }
  }
  if (stream.IsClipboard()) {
    VValdrinTimeManager* clock = GetClock();
    if (clock && !observing_clock_) {
      Observe(clock);
      // The flag keeps on_initial_update from observing the clock a second time if this pane later
      // gets a window.
      observing_clock_ = true;
    }
  } else if (has_window()) {
    plat::ui::invalidate_rect(handle(), nullptr, true);
  }
}

// ---------------------------------------------------------------- the view

bool VViewVideo::on_cmd_msg(uint32_t id, int32_t code, plat::fw::CommandState* state) {
  // A command carried out is an edit: the report is marked when it changed what the pane
  // stores.
  if (code != plat::fw::kCodeCommand) return RouteCommand(id, code, state);
  return RunEdit([&] { return RouteCommand(id, code, state); });
}

bool VViewVideo::RouteCommand(uint32_t id, int32_t code, plat::fw::CommandState* state) {
  if (code == plat::fw::kCodeUpdate && state) {
    switch (id) {
      case kCommandBackgroundColour:
        state->enable(true);
        return true;
      case kCommandFillView:
        state->enable(true);
        state->set_check(fill_view_ ? 1 : 0);
        return true;
      case kCommandKeepAspectRatio:
        state->enable(true);
        state->set_check(keep_aspect_ratio_ ? 1 : 0);
        return true;
      case kCommandCopy:
        state->enable(GetShownFrame() >= 0);
        return true;
      default:
        break;
    }
  } else if (code == plat::fw::kCodeCommand) {
    // The visual is asked first, then the link commands, then the view lock; the first to take the
    // command ends the search. The pane's own commands come after these, and the base view gets
    // what is left.
    const bool taken = (visual_ && visual_->OnCommand(id, 0) != 0) || OnHyperlinkCommand(id) ||
                       OnLockViewCommand(id);
    if (taken) {
      if (has_window()) plat::ui::invalidate_rect(handle(), nullptr, true);
      return true;
    }
    if (OnCommand(id)) return true;
  }
  return View::on_cmd_msg(id, code, state);
}

bool VViewVideo::OnCommand(uint32_t id) {
  switch (id) {
    case kCommandBackgroundColour:
      ChooseBackgroundColour();
      return true;
    case kCommandFillView:
      fill_view_ = !fill_view_;
      PlaceVideo(client_rect().width(), client_rect().height());
      Refresh();
      return true;
    case kCommandKeepAspectRatio:
      keep_aspect_ratio_ = !keep_aspect_ratio_;
      PlaceVideo(client_rect().width(), client_rect().height());
      Refresh();
      return true;
    case kCommandCopy:
      CopyToClipboard();
      return true;
    default:
      return false;
  }
}

void VViewVideo::ChooseBackgroundColour() {
  plat::prompt::ColorRequest request;
  request.initial = background_;
  request.flags = plat::prompt::kColorRgbInit;
  const std::optional<plat::Color> chosen = plat::prompt::choose_color(request);
  if (!chosen) return;
  background_ = *chosen;
  if (has_window()) {
    plat::ui::invalidate_rect(handle(), nullptr, true);
    plat::ui::update_window(handle());
  }
}

void VViewVideo::CopyToClipboard() {
  const plat::Rect client = client_rect();
  const plat::Rect placed = PlaceVideo(client.width(), client.height());
  // The picture is made before the clipboard is opened and emptied, so if there is none, what the
  // person had there stays.
  std::shared_ptr<plat::gfx::Bitmap> picture = GrabFrame(placed.width(), placed.height());
  if (!picture || !plat::ui::open_clipboard(handle())) return;
  plat::ui::empty_clipboard();
  plat::ui::set_clipboard_data(plat::ui::cf::kBitmap, picture);
  plat::ui::close_clipboard();
}

void VViewVideo::on_initial_update() {
  if (IsInitialised()) return;
  // Set before the base call, so a second call arriving during it returns at once.
  SetInitialised(true);
  View::on_initial_update();
  VValdrinTimeManager* clock = GetClock();
  if (clock && !observing_clock_) {
    Observe(clock);
    observing_clock_ = true;
  }
}

// Must paint the whole client area itself, since kEraseBkgnd is answered without erasing. Without
// a frame it is filled with the background colour; otherwise the video and the four bands cover it
// with no overlap, so nothing flickers.
void VViewVideo::on_draw(plat::gfx::DeviceContext& dc) {
  if (VObjectStreamerIOStream::IsReading()) return;
  const plat::Rect client = client_rect();
  dc.set_bk_color(background_);
  std::shared_ptr<const plat::gfx::Bitmap> frame =
      player_ && !given_up_ ? player_->picture() : nullptr;
  if (!frame) {
    dc.fill_solid_rect(client, background_);
    return;
  }
  const plat::Rect video = PlaceVideo(client.width(), client.height());
  dc.set_stretch_blt_mode(plat::gfx::StretchMode::Halftone);
  dc.stretch_blt(video, *frame, frame->rect(), plat::gfx::rop::SrcCopy);
  // The bands above, left of, below and right of the video.
  dc.fill_solid_rect({0, 0, client.right, video.top}, background_);
  dc.fill_solid_rect({0, video.top, video.left, video.bottom}, background_);
  dc.fill_solid_rect({0, video.bottom, client.right, client.bottom}, background_);
  dc.fill_solid_rect({video.right, video.top, client.right, video.bottom}, background_);
}

plat::ui::LResult VViewVideo::window_proc(uint32_t message, plat::ui::WParam wparam,
                                          plat::ui::LParam lparam) {
  namespace msg = plat::ui::msg;
  if (message == report_message_) {
    OnPlayerReport(static_cast<uintptr_t>(wparam));
    return 0;
  }
  switch (message) {
    case msg::kCreate: {
      const plat::ui::LResult result = View::window_proc(message, wparam, lparam);
      // A result of -1 means the window is not going to exist, so no movie may be started for it.
      if (result == -1) return result;
      plat::ui::set_window_text(handle(), GetDisplayName());
      if (!deferred_path_.empty()) {
        // A copy is needed because LoadMovie clears deferred_path_ before it reads its argument;
        // passing the member itself would hand it an empty path.
        const std::string deferred = deferred_path_;
        LoadMovie(deferred, show_);
      }
      return result;
    }
    case msg::kEraseBkgnd:
      return 1;
    case msg::kSize:
      if (player_) PlaceVideo(plat::ui::x_of(lparam), plat::ui::y_of(lparam));
      return View::window_proc(message, wparam, lparam);
    case msg::kTimer:
      if (static_cast<uintptr_t>(wparam) == kWaitTimerId) {
        CheckWaiting();
        return 0;
      }
      return View::window_proc(message, wparam, lparam);
    case msg::kRButtonDown:
      right_button_down_ = true;
      right_button_point_ = {LowWord(lparam), HighWord(lparam)};
      return 0;
    case msg::kRButtonUp:
      if (right_button_down_) {
        HandleMouse(VVisual::kMouseRightUp, static_cast<uint32_t>(wparam), LowWord(lparam),
                    HighWord(lparam));
      }
      return 0;
    case msg::kSetFocus: {
      const plat::ui::LResult result = View::window_proc(message, wparam, lparam);
      VReportServices::Get().SetViewMenu(kViewMenuIndex);
      return result;
    }
    case msg::kDestroy:
      // The timer is stopped while the window handle still exists, and clearing the flag keeps
      // later calls from trying again.
      if (wait_timer_) plat::ui::kill_timer(handle(), kWaitTimerId);
      wait_timer_ = false;
      return View::window_proc(message, wparam, lparam);
    default:
      return View::window_proc(message, wparam, lparam);
  }
}
