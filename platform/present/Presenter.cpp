#include "platform/present/Presenter.h"

#include <SDL2/SDL.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <utility>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageFile.h"
#include "platform/present/DesktopClipboard.h"
#include "platform/present/DesktopScreen.h"
#include "platform/present/DisplayMemory.h"
#include "platform/present/XErrors.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/FileDrop.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowIcon.h"

namespace plat::present {

namespace {

// Rows compared and sent together when looking for what changed.
constexpr int32_t kBandRows = 32;

bool named(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

uint32_t virtual_key_of(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<uint32_t>('A' + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<uint32_t>('0' + (key - SDLK_0));
  if (key >= SDLK_F1 && key <= SDLK_F12) return ui::vk::kF1 + static_cast<uint32_t>(key - SDLK_F1);
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
    return ui::vk::kNumpad0 + 1 + static_cast<uint32_t>(key - SDLK_KP_1);
  switch (key) {
    case SDLK_KP_0:
      return ui::vk::kNumpad0;
    case SDLK_BACKSPACE:
      return ui::vk::kBack;
    case SDLK_TAB:
      return ui::vk::kTab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return ui::vk::kReturn;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return ui::vk::kShift;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return ui::vk::kControl;
    case SDLK_LALT:
    case SDLK_RALT:
      return ui::vk::kMenu;
    case SDLK_PAUSE:
      return ui::vk::kPause;
    case SDLK_CAPSLOCK:
      return ui::vk::kCapital;
    case SDLK_ESCAPE:
      return ui::vk::kEscape;
    case SDLK_SPACE:
      return ui::vk::kSpace;
    case SDLK_PAGEUP:
      return ui::vk::kPrior;
    case SDLK_PAGEDOWN:
      return ui::vk::kNext;
    case SDLK_END:
      return ui::vk::kEnd;
    case SDLK_HOME:
      return ui::vk::kHome;
    case SDLK_LEFT:
      return ui::vk::kLeft;
    case SDLK_UP:
      return ui::vk::kUp;
    case SDLK_RIGHT:
      return ui::vk::kRight;
    case SDLK_DOWN:
      return ui::vk::kDown;
    case SDLK_INSERT:
      return ui::vk::kInsert;
    case SDLK_DELETE:
      return ui::vk::kDelete;
    case SDLK_KP_MULTIPLY:
      return ui::vk::kMultiply;
    case SDLK_KP_PLUS:
      return ui::vk::kAdd;
    case SDLK_KP_MINUS:
      return ui::vk::kSubtract;
    case SDLK_KP_PERIOD:
      return ui::vk::kDecimal;
    case SDLK_KP_DIVIDE:
      return ui::vk::kDivide;
    case SDLK_NUMLOCKCLEAR:
      return ui::vk::kNumLock;
    case SDLK_SCROLLLOCK:
      return ui::vk::kScroll;
    case SDLK_COMMA:
      return 0xBC;
    case SDLK_MINUS:
      return 0xBD;
    case SDLK_PERIOD:
      return 0xBE;
    case SDLK_SLASH:
      return 0xBF;
    case SDLK_SEMICOLON:
      return 0xBA;
    case SDLK_EQUALS:
      return 0xBB;
    default:
      return 0;
  }
}

// The UTF-16 units of UTF-8 text, as kChar carries them.
std::vector<uint32_t> utf16_units(const char* text) {
  std::vector<uint32_t> units;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    uint32_t c = *p;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    c = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : extra == 1 ? c & 0x1F : c;
    ++p;
    for (int i = 0; i < extra && (*p & 0xC0) == 0x80; ++i, ++p) c = (c << 6) | (*p & 0x3F);
    if (c >= 0x10000) {
      c -= 0x10000;
      units.push_back(0xD800 + (c >> 10));
      units.push_back(0xDC00 + (c & 0x3FF));
    } else {
      units.push_back(c);
    }
  }
  return units;
}

SDL_SystemCursor system_cursor_of(ui::CursorHandle cursor) {
  switch (ui::cursor_id(cursor)) {
    case ui::idc::kIBeam:
      return SDL_SYSTEM_CURSOR_IBEAM;
    case ui::idc::kWait:
      return SDL_SYSTEM_CURSOR_WAIT;
    case ui::idc::kAppStarting:
      return SDL_SYSTEM_CURSOR_WAITARROW;
    case ui::idc::kCross:
      return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case ui::idc::kSizeNWSE:
      return SDL_SYSTEM_CURSOR_SIZENWSE;
    case ui::idc::kSizeNESW:
      return SDL_SYSTEM_CURSOR_SIZENESW;
    case ui::idc::kSizeWE:
      return SDL_SYSTEM_CURSOR_SIZEWE;
    case ui::idc::kSizeNS:
      return SDL_SYSTEM_CURSOR_SIZENS;
    case ui::idc::kSizeAll:
      return SDL_SYSTEM_CURSOR_SIZEALL;
    case ui::idc::kNo:
      return SDL_SYSTEM_CURSOR_NO;
    case ui::idc::kHand:
      return SDL_SYSTEM_CURSOR_HAND;
    default:
      return SDL_SYSTEM_CURSOR_ARROW;
  }
}

// Lets the desktop move a window by its caption and size it by its sizing frame, as it would
// with a frame of its own.
SDL_HitTestResult hit_test(SDL_Window*, const SDL_Point* area, void* data) {
  auto handle = static_cast<Handle>(reinterpret_cast<uintptr_t>(data));
  if (!ui::is_window(handle)) return SDL_HITTEST_NORMAL;
  Rect r = ui::window_rect(handle);
  // A window that covers the screen (full screen) is neither moved nor sized from the desktop.
  if (desktop_place(r, ui::desktop_rect()) != r) return SDL_HITTEST_NORMAL;
  Point p = r.top_left() + Point{area->x, area->y};
  uint32_t style = ui::window_style(handle);
  if ((style & ui::ws::kThickFrame) != 0 && !ui::is_zoomed(handle)) {
    constexpr int32_t kGrip = 4;
    bool left = area->x < kGrip, right = area->x >= r.width() - kGrip;
    bool top = area->y < kGrip, bottom = area->y >= r.height() - kGrip;
    if (top && left) return SDL_HITTEST_RESIZE_TOPLEFT;
    if (top && right) return SDL_HITTEST_RESIZE_TOPRIGHT;
    if (bottom && left) return SDL_HITTEST_RESIZE_BOTTOMLEFT;
    if (bottom && right) return SDL_HITTEST_RESIZE_BOTTOMRIGHT;
    if (top) return SDL_HITTEST_RESIZE_TOP;
    if (bottom) return SDL_HITTEST_RESIZE_BOTTOM;
    if (left) return SDL_HITTEST_RESIZE_LEFT;
    if (right) return SDL_HITTEST_RESIZE_RIGHT;
  }
  ui::LResult hit = ui::send_message(handle, ui::msg::kNcHitTest, 0, ui::make_lparam(p.x, p.y));
  return hit == ui::kHtCaption ? SDL_HITTEST_DRAGGABLE : SDL_HITTEST_NORMAL;
}

// The window's text and its controls' texts, one line each: "<id>\t<class>\t<text>".
void write_texts(Handle h, const std::string& path) {
  std::string out = "0\t" + ui::window_class_name(h) + "\t" + ui::window_text(h) + "\n";
  std::vector<Handle> pending = ui::children_of(h);
  while (!pending.empty()) {
    Handle child = pending.back();
    pending.pop_back();
    out += std::to_string(ui::window_id(child)) + "\t" + ui::window_class_name(child) + "\t" +
           ui::window_text(child) + "\n";
    for (Handle c : ui::children_of(child)) pending.push_back(c);
  }
  std::string partial = path + ".part";
  if (FILE* f = std::fopen(partial.c_str(), "wb")) {
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    ok = std::fclose(f) == 0 && ok;
    if (ok) std::rename(partial.c_str(), path.c_str());
  }
}

}  // namespace

bool display_named() { return named("DISPLAY") || named("WAYLAND_DISPLAY"); }

Rect desktop_place(const Rect& window, const Rect& screen) {
  if (screen.is_empty() || window.intersected(screen) != screen) return window;
  return screen;
}

std::shared_ptr<gfx::Bitmap> picture_part(const gfx::Bitmap& picture, const Rect& part) {
  Rect r = part.intersected(picture.rect());
  auto out = gfx::Bitmap::create(part.size());
  if (!out) return out;
  for (int32_t y = r.top; y < r.bottom; ++y) {
    std::memcpy(out->scanline(y - part.top) + (r.left - part.left), picture.scanline(y) + r.left,
                static_cast<size_t>(r.width()) * 4);
  }
  return out;
}

std::vector<uint32_t> cursor_pixels(const gfx::Icon& cursor) {
  std::vector<uint32_t> out;
  if (!cursor.image) return out;
  const gfx::Bitmap& image = *cursor.image;
  Size size = image.size();
  bool sized_mask = cursor.mask && cursor.mask->size() == size;
  out.reserve(static_cast<size_t>(size.cx) * static_cast<size_t>(size.cy));
  for (int32_t y = 0; y < size.cy; ++y) {
    for (int32_t x = 0; x < size.cx; ++x) {
      Color c = image.pixel(x, y);
      uint32_t alpha = 255;
      if (image.has_alpha()) {
        alpha = image.scanline(y)[x] >> 24;
      } else if (sized_mask && (cursor.mask->pixel(x, y) & 0xFFFFFF) != 0) {
        alpha = 0;  // the screen shows through
      }
      uint32_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
      out.push_back(alpha == 0 ? 0 : (alpha << 24) | (r << 16) | (g << 8) | b);
    }
  }
  return out;
}

namespace {

// How a picture's pixels (0x00BBGGRR) become the screen's: as they are, with red and blue
// swapped (opaque where the format has alpha), or through SDL for the formats of other sizes.
enum class ScreenFormat { Same, Swapped, SwappedOpaque, Other };

ScreenFormat screen_format(uint32_t pixel_format) {
  switch (pixel_format) {
    case SDL_PIXELFORMAT_XBGR8888:
    case SDL_PIXELFORMAT_ABGR8888:
      return ScreenFormat::Same;
    case SDL_PIXELFORMAT_RGB888:
      return ScreenFormat::Swapped;
    case SDL_PIXELFORMAT_ARGB8888:
      return ScreenFormat::SwappedOpaque;
    default:
      return ScreenFormat::Other;
  }
}

void swap_red_blue(const uint32_t* from, int32_t count, uint32_t* to, uint32_t alpha) {
  ui::to_swapped_screen(from, to, count, alpha);
}

// The first and one past the last byte where two rows differ (equal rows give [n, n)).
std::pair<size_t, size_t> differing_bytes(const uint8_t* a, const uint8_t* b, size_t n) {
  size_t first = 0;
  while (first < n && a[first] == b[first]) ++first;
  size_t last = n;
  while (last > first && a[last - 1] == b[last - 1]) --last;
  return {first, last};
}

uint32_t swapped(uint32_t p, uint32_t alpha) {
  return ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu) | alpha;
}

// Whether any of `count` pixels differs from the screen's once swapped; blocks of pixels are
// compared without a branch for each.
bool any_swapped_differs(const uint32_t* from, const uint32_t* to, int32_t count, uint32_t alpha) {
  uint32_t differs = 0;
  for (int32_t x = 0; x < count; ++x) differs |= swapped(from[x], alpha) ^ to[x];
  return differs != 0;
}

// Brings one row of the screen to the picture's row with red and blue swapped, comparing as it
// goes; the span of pixels written, [n, n) when the row was the same.
std::pair<int32_t, int32_t> update_swapped_row(const uint32_t* from, uint32_t* to, int32_t n,
                                               uint32_t alpha) {
  constexpr int32_t kBlock = 16;
  int32_t first = 0;
  while (first < n) {
    const int32_t count = std::min(kBlock, n - first);
    if (any_swapped_differs(from + first, to + first, count, alpha)) break;
    first += count;
  }
  if (first >= n) return {n, n};
  while (swapped(from[first], alpha) == to[first]) ++first;
  int32_t last = n;
  while (last - first > kBlock &&
         !any_swapped_differs(from + last - kBlock, to + last - kBlock, kBlock, alpha))
    last -= kBlock;
  while (swapped(from[last - 1], alpha) == to[last - 1]) --last;
  swap_red_blue(from + first, last - first, to + first, alpha);
  return {first, last};
}

// How a picture's pixels are written into a screen of the format when composed straight into it;
// false for the formats that SDL converts.
bool screen_pixels_of(uint32_t pixel_format, ui::ScreenImage& screen) {
  const ScreenFormat format = screen_format(pixel_format);
  if (format == ScreenFormat::Other) return false;
  screen.swapped = format != ScreenFormat::Same;
  screen.top = format == ScreenFormat::SwappedOpaque ? 0xFF000000u : 0u;
  return true;
}

}  // namespace

std::vector<Rect> update_screen(const gfx::Bitmap& picture, Point origin, void* pixels,
                                int32_t pitch, uint32_t pixel_format, Size surface_size,
                                bool everything, const Rect* within) {
  const Rect shown = within ? within->intersected(picture.rect()) : picture.rect();
  const Rect bounds = Rect{0, 0, surface_size.cx, surface_size.cy}.intersected(
      shown.translated(-origin.x, -origin.y));
  if (bounds.is_empty()) return {};
  const ScreenFormat format = screen_format(pixel_format);
  const size_t bytes_per_pixel =
      format == ScreenFormat::Other ? static_cast<size_t>(SDL_BYTESPERPIXEL(pixel_format)) : 4;
  if (bytes_per_pixel == 0) return {};
  const int32_t width = bounds.width();
  const size_t row_bytes = static_cast<size_t>(width) * bytes_per_pixel;
  const size_t picture_pitch = static_cast<size_t>(picture.width()) * 4;
  // Swapped rows are converted straight into the screen's pixels, those that may differ compared
  // in the same pass.
  const bool swap_in_place =
      format == ScreenFormat::Swapped || format == ScreenFormat::SwappedOpaque;
  const uint32_t alpha = format == ScreenFormat::SwappedOpaque ? 0xFF000000u : 0u;
  std::vector<uint8_t> converted;  // a band in the screen's format, unless it is the picture's
  std::vector<Rect> areas;
  for (int32_t top = bounds.top; top < bounds.bottom; top += kBandRows) {
    const int32_t bottom = std::min(bounds.bottom, top + kBandRows);
    const int32_t rows = bottom - top;
    int32_t left = bounds.right, right = bounds.left;
    const uint32_t* first = picture.scanline(top + origin.y) + (bounds.left + origin.x);
    if (swap_in_place) {
      for (int32_t y = top; y < bottom; ++y) {
        auto* to = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) +
                                               static_cast<size_t>(y) * pitch) +
                   bounds.left;
        const uint32_t* from = picture.scanline(y + origin.y) + (bounds.left + origin.x);
        if (everything) {
          swap_red_blue(from, width, to, alpha);
          left = bounds.left;
          right = bounds.right;
          continue;
        }
        const auto [l, r] = update_swapped_row(from, to, width, alpha);
        if (l >= r) continue;
        left = std::min(left, bounds.left + l);
        right = std::max(right, bounds.left + r);
      }
    } else {
      const uint8_t* band = reinterpret_cast<const uint8_t*>(first);
      size_t band_pitch = picture_pitch;
      if (format != ScreenFormat::Same) {
        converted.resize(row_bytes * static_cast<size_t>(rows));
        if (format == ScreenFormat::Other) {
          SDL_ConvertPixels(width, rows, SDL_PIXELFORMAT_XBGR8888, first,
                            static_cast<int>(picture_pitch), pixel_format, converted.data(),
                            static_cast<int>(row_bytes));
        } else {
          for (int32_t y = 0; y < rows; ++y) {
            swap_red_blue(picture.scanline(top + origin.y + y) + (bounds.left + origin.x), width,
                          reinterpret_cast<uint32_t*>(converted.data() + row_bytes * y), alpha);
          }
        }
        band = converted.data();
        band_pitch = row_bytes;
      }
      for (int32_t y = top; y < bottom; ++y) {
        const uint8_t* from = band + band_pitch * static_cast<size_t>(y - top);
        uint8_t* to = static_cast<uint8_t*>(pixels) + static_cast<size_t>(y) * pitch +
                      static_cast<size_t>(bounds.left) * bytes_per_pixel;
        size_t l = 0, r = row_bytes;
        if (!everything) {
          if (std::memcmp(from, to, row_bytes) == 0) continue;
          std::tie(l, r) = differing_bytes(from, to, row_bytes);
          l -= l % bytes_per_pixel;
          r += (bytes_per_pixel - r % bytes_per_pixel) % bytes_per_pixel;
        }
        std::memcpy(to + l, from + l, r - l);
        left = std::min(left, bounds.left + static_cast<int32_t>(l / bytes_per_pixel));
        right = std::max(right, bounds.left + static_cast<int32_t>(r / bytes_per_pixel));
      }
    }
    if (left >= right) continue;
    // A band that continues the one above over the same columns joins it.
    if (!areas.empty() && areas.back().bottom == top && areas.back().left == left &&
        areas.back().right == right) {
      areas.back().bottom = bottom;
    } else {
      areas.push_back(Rect{left, top, right, bottom});
    }
  }
  return areas;
}

struct Presenter::Shown {
  Handle handle = kNullHandle;
  SDL_Window* window = nullptr;
  uint32_t id = 0;
  // The window's one picture, composed again into the same pixels each time; what changed is
  // found against the screen's own pixels, which hold the picture presented last.
  std::shared_ptr<gfx::Bitmap> picture;
  // Whether the picture holds what was last presented (the parts painted since are composed
  // into it); not after a composition straight into the screen.
  bool picture_current = false;
  bool presented = false;
  // The screen's pixels the last picture went to: others (the desktop made new ones) take all.
  void* screen_pixels = nullptr;
  Size screen_size;
  std::string title;
  const gfx::Icon* icon = nullptr;  // the icon the desktop window shows
  Rect rect;                        // the window's rectangle on the desktop
  Rect place;  // the desktop window's: the screen for a window that covers it wholly
  bool visible = false;
  bool minimized = false;
  // A menu, drop-down or tip: it stands over its owner and never keeps the desktop's keyboard.
  bool transient = false;
  bool exposed = false;  // the desktop lost the pixels: send everything again
  // The desktop lost what it showed (a window over it went away) while the screen's pixels still
  // hold the window as last presented: they are sent again as they are, not composed again.
  bool lost = false;
  // The newest exposure that busy work has sent again (take_exposures), so that it is not sent
  // again at each of the work's frames; the loop, taking the event at its turn, sends it once more.
  bool busy_exposure_seen = false;
  uint32_t busy_exposure_at = 0;
};

Presenter::Presenter() = default;

void Presenter::show_icon(Shown& shown) {
  const gfx::Icon* icon = nullptr;
  // A dialog or message box without an icon of its own shows its owner's: the program's.
  for (Handle h = shown.handle; h != kNullHandle && icon == nullptr; h = ui::owner_of(h)) {
    icon = ui::window_icon(h, true);
    if (icon == nullptr) icon = ui::window_icon(h, false);
  }
  if (icon == shown.icon) return;
  shown.icon = icon;
  if (icon == nullptr || !icon->is_valid()) return;
  // An icon's picture is drawn as a cursor's is: its mask makes the clear parts.
  std::vector<uint32_t> pixels = cursor_pixels(*icon);
  const Size size = icon->size();
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), size.cx, size.cy, 32,
                                                            size.cx * 4, SDL_PIXELFORMAT_ARGB8888);
  if (surface == nullptr) return;
  SDL_SetWindowIcon(shown.window, surface);
  SDL_FreeSurface(surface);
}

std::unique_ptr<Presenter> Presenter::open(std::string* error) {
  route_display_memory();
  // Only the desktop the environment names: a display that cannot be opened is a failure, not a
  // reason to fall back to a screen nobody sees.
  if (!std::getenv("SDL_VIDEODRIVER"))
    SDL_SetHint(SDL_HINT_VIDEODRIVER, named("WAYLAND_DISPLAY") ? "wayland,x11" : "x11");
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // Changed rectangles go to the display as the desktop's own shared-memory images; a 3-D
  // texture would upload and present the whole window for every small change.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // The clipboard's connection serves other programs from a thread of its own.
  DesktopClipboard::prepare_threads();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<Presenter> presenter(new Presenter());
  if (named("DISPLAY")) {
    // A request that reaches a window already gone is written down, never the program's end.
    install_x_error_logging();
    std::string why;
    presenter->clipboard_ = DesktopClipboard::open(nullptr, &why);
    if (presenter->clipboard_) {
      ui::set_desktop_clipboard(presenter->clipboard_.get());
    } else {
      std::fprintf(stderr, "present: the clipboard stays within the program: %s\n", why.c_str());
    }
  }
  presenter->wake_event_ = SDL_RegisterEvents(1);
  presenter->wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
  SDL_EventState(SDL_DROPBEGIN, SDL_ENABLE);
  SDL_EventState(SDL_DROPCOMPLETE, SDL_ENABLE);
  SDL_StartTextInput();
  // Windows are placed and maximised on the display's screen from the first one on.
  presenter->read_screen();
  ui::set_display_link(presenter.get());
  return presenter;
}

Presenter::~Presenter() {
  held_.reset();
  if (clipboard_) ui::set_desktop_clipboard(nullptr);
  clipboard_.reset();
  if (ui::display_link() == this) ui::set_display_link(nullptr);
  for (auto& shown : shown_) {
    if (shown->window) SDL_DestroyWindow(shown->window);
  }
  shown_.clear();
  for (auto& [handle, cursor] : cursors_) {
    if (cursor) SDL_FreeCursor(cursor);
  }
  cursors_.clear();
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  if (wake_fd_ >= 0) ::close(wake_fd_);
}

Presenter::Shown* Presenter::shown_for(uint32_t sdl_window_id) {
  for (auto& shown : shown_) {
    if (shown->id == sdl_window_id) return shown.get();
  }
  return nullptr;
}

void Presenter::forget(uint32_t handle) {
  auto it = std::find_if(shown_.begin(), shown_.end(),
                         [&](const auto& s) { return s->handle == handle; });
  if (it == shown_.end()) return;
  if ((*it)->window) SDL_DestroyWindow((*it)->window);
  // The largest picture of a window gone is the next new window's: a menu, a dialog or a frame
  // made again composes into memory already in use instead of fresh memory.
  std::shared_ptr<gfx::Bitmap>& picture = (*it)->picture;
  if (picture && picture.use_count() == 1 &&
      (!spare_picture_ || picture->capacity() > spare_picture_->capacity()))
    spare_picture_ = std::move(picture);
  shown_.erase(it);
  // The desktop's keyboard may have gone with the window (a menu, a dialog): the active window
  // takes it back at the next presenting.
  focused_ = 0;
}

void Presenter::read_screen() {
  SDL_Window* any = shown_.empty() ? nullptr : shown_.front()->window;
  ScreenAreas areas = read_screen_areas(any);
  if (!areas.screen.is_empty()) ui::set_desktop(areas.screen, areas.work);
}

namespace {
// One picture a frame is what a person can see.
constexpr uint64_t kFrameMs = 15;
}  // namespace

void Presenter::present_now() {
  // Busy work repaints often; what it leaves is presented once the loop takes events again.
  if (presenting_ || SDL_GetTicks64() - presented_at_ < kFrameMs) return;
  take_exposures();
  present_all();
}

void Presenter::take_exposures() {
  SDL_PumpEvents();
  constexpr int kLooked = 64;
  SDL_Event events[kLooked + 1];
  int count = 0;
  if (held_ && held_->type == SDL_WINDOWEVENT) events[count++] = *held_;
  const int got =
      SDL_PeepEvents(events + count, kLooked, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
  if (got > 0) count += got;
  for (int i = 0; i < count; ++i) {
    const SDL_WindowEvent& e = events[i].window;
    if (e.event != SDL_WINDOWEVENT_EXPOSED) continue;
    Shown* s = shown_for(e.windowID);
    if (!s || (s->busy_exposure_seen && e.timestamp <= s->busy_exposure_at)) continue;
    s->lost = true;
    s->busy_exposure_seen = true;
    s->busy_exposure_at = e.timestamp;
  }
}

void Presenter::present_when_due() {
  if (presenting_) return;
  if (SDL_GetTicks64() - presented_at_ < kFrameMs) {
    held_back_ = true;
    return;
  }
  present_all();
}

void Presenter::present_all() {
  if (presenting_) return;
  presenting_ = true;
  held_back_ = false;
  presented_at_ = SDL_GetTicks64();
  // Pictures are composed again only when something may have changed since the last time.
  uint64_t changes = ui::screen_changes();
  bool changed = changes != seen_changes_;
  seen_changes_ = changes;
  // While nothing but painting and drawing changed, only the parts painted are composed again.
  const uint64_t arrangement = ui::arrangement_changes();
  const bool arranged = arrangement != seen_arrangement_;
  seen_arrangement_ = arrangement;
  std::vector<Handle> windows = ui::top_level_windows();
  // Windows shown on the desktop in this pass: the windows they own stand over them again.
  std::vector<Handle> raised;
  // Whether a menu, drop-down or tip came up on the desktop in this pass.
  bool transient_shown = false;
  // Windows that went away leave the desktop too.
  for (size_t i = 0; i < shown_.size();) {
    Handle h = shown_[i]->handle;
    if (std::find(windows.begin(), windows.end(), h) == windows.end() || !ui::is_window(h)) {
      forget(h);
      continue;
    }
    ++i;
  }
  // From the bottom of the z-order up, so that windows shown together stack as they do here.
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    Handle h = *it;
    Shown* shown = nullptr;
    for (auto& s : shown_) {
      if (s->handle == h) shown = s.get();
    }
    bool visible = ui::is_window_visible(h);
    if (!visible) {
      if (shown && shown->visible) {
        SDL_HideWindow(shown->window);
        shown->visible = false;
      }
      continue;
    }
    Rect r = ui::window_rect(h);
    if (r.is_empty()) continue;
    const Rect place = desktop_place(r, ui::desktop_rect());
    uint32_t style = ui::window_style(h);
    if (!shown) {
      Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS;
      if (style & ui::ws::kThickFrame) flags |= SDL_WINDOW_RESIZABLE;
      // Menus, drop-downs and tips belong to a window and stand over it, out of the desktop's
      // hands; frames, dialogs and the splash are ordinary desktop windows.
      bool transient =
          (style & ui::ws::kCaption) != ui::ws::kCaption && ui::owner_of(h) != kNullHandle;
      if (transient) flags |= SDL_WINDOW_POPUP_MENU | SDL_WINDOW_SKIP_TASKBAR;
      std::string title = ui::window_text(h);
      SDL_Window* window = SDL_CreateWindow(title.c_str(), place.left, place.top, place.width(),
                                            place.height(), flags);
      if (!window) {
        std::fprintf(stderr, "present: no desktop window for \"%s\": %s\n", title.c_str(),
                     SDL_GetError());
        continue;
      }
      auto fresh = std::make_unique<Shown>();
      fresh->handle = h;
      fresh->window = window;
      fresh->id = SDL_GetWindowID(window);
      fresh->title = title;
      fresh->rect = r;
      fresh->place = place;
      fresh->transient = transient;
      fresh->picture = std::move(spare_picture_);
      SDL_SetWindowHitTest(window, &hit_test, reinterpret_cast<void*>(static_cast<uintptr_t>(h)));
      // The first desktop window gives the connection the screen's changes are watched on.
      if (!watching_screen_) {
        watching_screen_ = true;
        watch_screen_changes(window);
        if (wake_fd_ >= 0) x_fd_.store(x_connection_of(window));
      }
      shown = fresh.get();
      shown_.push_back(std::move(fresh));
    }
    if (std::string title = ui::window_text(h); title != shown->title) {
      SDL_SetWindowTitle(shown->window, title.c_str());
      shown->title = title;
    }
    show_icon(*shown);
    if (r != shown->rect || place != shown->place) {
      if (place.top_left() != shown->place.top_left())
        SDL_SetWindowPosition(shown->window, place.left, place.top);
      if (place.size() != shown->place.size()) {
        SDL_SetWindowSize(shown->window, place.width(), place.height());
        shown->exposed = true;
      }
      shown->rect = r;
      shown->place = place;
    }
    if (ui::is_iconic(h)) {
      if (!shown->minimized) SDL_MinimizeWindow(shown->window);
      shown->minimized = true;
      continue;
    }
    if (!shown->visible || shown->minimized) {
      SDL_ShowWindow(shown->window);
      shown->visible = true;
      shown->minimized = false;
      shown->exposed = true;
      raised.push_back(h);
      transient_shown = transient_shown || shown->transient;
    }
    const std::vector<Rect> drawn = ui::take_drawn_parts(h);
    if (!changed && !shown->exposed && !shown->lost && shown->presented) continue;
    if (!ui::is_window(h)) continue;
    SDL_Surface* surface = SDL_GetWindowSurface(shown->window);
    if (!surface) continue;
    const Size screen_size{surface->w, surface->h};
    const bool everything = shown->exposed || surface->pixels != shown->screen_pixels ||
                            screen_size != shown->screen_size;
    // A window larger than the screen (full screen, its frame outside) shows the screen's part.
    const Point origin = place.top_left() - r.top_left();
    std::vector<Rect> areas;
    // While nothing but painting and drawing changed, only the parts painted are composed.
    const bool parts_only = !arranged && !everything;
    // Pixels written whole, or only where painted, are composed straight into the screen's
    // without a picture between. A picture is composed when the windows were arranged anew and
    // compared with what the screen holds, so that only what differs reaches the display.
    ui::ScreenImage screen;
    const bool straight = (everything || parts_only) && picture_folder_.empty() &&
                          screen_pixels_of(surface->format->format, screen);
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    if (straight) {
      screen.pixels = surface->pixels;
      screen.pitch = surface->pitch;
      screen.size = screen_size;
      areas = ui::compose_window_into(h, screen, origin, parts_only ? &drawn : nullptr);
      shown->picture_current = false;
    } else if (parts_only && shown->picture_current && shown->picture &&
               shown->picture.use_count() == 1 && shown->picture->size() == r.size()) {
      // The picture holds the window as last presented: the parts painted since are composed
      // into it and compared with the screen.
      for (const Rect& part : ui::compose_window_parts(h, shown->picture, drawn)) {
        for (const Rect& area :
             update_screen(*shown->picture, origin, surface->pixels, surface->pitch,
                           surface->format->format, screen_size, false, &part))
          areas.push_back(area);
      }
    } else {
      shown->picture = ui::compose_window(h, std::move(shown->picture));
      if (shown->picture) {
        areas = update_screen(*shown->picture, origin, surface->pixels, surface->pitch,
                              surface->format->format, screen_size, everything);
      }
      shown->picture_current = shown->picture != nullptr;
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    // Pixels the desktop lost go to it again whole, from the screen's own (up to date now).
    if (shown->lost && !everything) areas.assign(1, Rect{0, 0, screen_size.cx, screen_size.cy});
    if (!areas.empty()) {
      std::vector<SDL_Rect> rects;
      for (const Rect& a : areas) rects.push_back(SDL_Rect{a.left, a.top, a.width(), a.height()});
      SDL_UpdateWindowSurfaceRects(shown->window, rects.data(), static_cast<int>(rects.size()));
      if (!picture_folder_.empty()) {
        std::shared_ptr<gfx::Bitmap> part = shown->picture;
        if (place != r) part = picture_part(*part, place.translated(-r.left, -r.top));
        std::string path = picture_folder_ + "/" + std::to_string(h) + ".png";
        std::string partial = path + ".part";
        if (part && gfx::write_png(*part, partial)) std::rename(partial.c_str(), path.c_str());
        write_texts(h, picture_folder_ + "/" + std::to_string(h) + ".txt");
      }
    }
    shown->screen_pixels = surface->pixels;
    shown->screen_size = screen_size;
    shown->presented = true;
    shown->exposed = false;
    shown->lost = false;
  }
  // The platform's active window has the desktop's keyboard. A menu, drop-down or tip never
  // keeps it: without a window manager the desktop's library hands the keyboard to every window
  // it shows, and keys typed while a menu closes went with the menu's window (a second Escape
  // left its parent menu open), so the active window takes the keyboard straight back.
  Handle active = ui::active_window();
  if (active != focused_ || transient_shown) {
    for (auto& s : shown_) {
      if (s->handle == active && s->visible && !s->minimized) {
        if (active != focused_) {
          SDL_RaiseWindow(s->window);
          raised.push_back(active);
        }
        SDL_SetWindowInputFocus(s->window);
      }
    }
    focused_ = active;
  }
  // A window another owns stays over its owner (a modeless dialog over its frame), also when
  // the owner comes up after it.
  for (Handle owner : raised) {
    SDL_Window* owner_window = nullptr;
    for (auto& s : shown_) {
      if (s->handle == owner) owner_window = s->window;
    }
    for (auto& s : shown_) {
      if (s->visible && !s->minimized && s->handle != owner && ui::owner_of(s->handle) == owner)
        stack_over_owner(s->window, owner_window);
    }
  }
  if (ui::CursorHandle c = ui::current_cursor(); c != shown_cursor_ || cursors_.empty()) {
    if (SDL_Cursor* next = cursor_for(c)) SDL_SetCursor(next);
    shown_cursor_ = c;
  }
  presenting_ = false;
}

SDL_Cursor* Presenter::cursor_for(ui::CursorHandle c) {
  if (auto it = cursors_.find(c); it != cursors_.end()) return it->second;
  SDL_Cursor* made = nullptr;
  // The program's own cursors are drawn from their files, at the size nearest the usual 32.
  std::vector<gfx::Icon> images = gfx::decode_icons(ui::cursor_file(c));
  const gfx::Icon* best = nullptr;
  for (const gfx::Icon& image : images) {
    if (!image.is_valid()) continue;
    if (!best || std::abs(image.size().cx - 32) < std::abs(best->size().cx - 32)) best = &image;
  }
  if (best) {
    std::vector<uint32_t> pixels = cursor_pixels(*best);
    Size size = best->size();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        pixels.data(), size.cx, size.cy, 32, size.cx * 4, SDL_PIXELFORMAT_ARGB8888);
    if (surface) {
      int hot_x = std::clamp(best->hotspot.x, 0, size.cx - 1);
      int hot_y = std::clamp(best->hotspot.y, 0, size.cy - 1);
      made = SDL_CreateColorCursor(surface, hot_x, hot_y);
      SDL_FreeSurface(surface);
    }
  }
  if (!made) made = SDL_CreateSystemCursor(system_cursor_of(c));
  cursors_[c] = made;
  return made;
}

bool Presenter::take_events() {
  bool input = false;
  SDL_Event e;
  bool held = held_ != nullptr;
  if (held) e = *held_;
  held_.reset();
  while (held || SDL_PollEvent(&e)) {
    held = false;
    if (e.type == wake_event_) continue;
    switch (e.type) {
      case SDL_SYSWMEVENT:
        if (is_screen_change(e)) {
          read_screen();
          input = true;
        }
        break;
      case SDL_DISPLAYEVENT:
        read_screen();
        input = true;
        break;
      case SDL_QUIT:
        // The session ends: every frame is asked to close as with its close box.
        for (Handle h : ui::top_level_windows()) {
          if (ui::owner_of(h) == kNullHandle &&
              (ui::window_style(h) & ui::ws::kCaption) == ui::ws::kCaption)
            ui::post_message(h, ui::msg::kSysCommand, ui::kScClose, 0);
        }
        input = true;
        break;
      case SDL_WINDOWEVENT: {
        Shown* s = shown_for(e.window.windowID);
        if (!s || !ui::is_window(s->handle)) break;
        Handle h = s->handle;
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            ui::post_message(h, ui::msg::kSysCommand, ui::kScClose, 0);
            input = true;
            break;
          case SDL_WINDOWEVENT_EXPOSED:
            // The desktop lost the pixels, not the screen's image of them.
            s->lost = true;
            break;
          case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            read_screen();
            input = true;
            break;
          case SDL_WINDOWEVENT_MOVED: {
            Rect r = ui::window_rect(h);
            if (s->place != s->rect) break;  // the desktop shows the screen's part of it
            if (r.left != e.window.data1 || r.top != e.window.data2) {
              Rect moved = Rect::from_origin({e.window.data1, e.window.data2}, r.size());
              s->rect = moved;
              s->place = moved;
              ui::set_window_pos(h, 0, moved,
                                 ui::swp::kNoSize | ui::swp::kNoZOrder | ui::swp::kNoActivate);
              input = true;
            }
            break;
          }
          case SDL_WINDOWEVENT_SIZE_CHANGED: {
            Rect r = ui::window_rect(h);
            if (s->place != s->rect) break;
            if (r.width() != e.window.data1 || r.height() != e.window.data2) {
              Rect sized = Rect::from_origin(r.top_left(), {e.window.data1, e.window.data2});
              s->rect = sized;
              s->place = sized;
              ui::set_window_pos(h, 0, sized,
                                 ui::swp::kNoMove | ui::swp::kNoZOrder | ui::swp::kNoActivate);
              s->exposed = true;
              input = true;
            }
            break;
          }
          case SDL_WINDOWEVENT_MINIMIZED:
            if (!ui::is_iconic(h)) ui::show_window(h, ui::sw::kShowMinimized);
            s->minimized = true;
            input = true;
            break;
          case SDL_WINDOWEVENT_MAXIMIZED:
            if (!ui::is_zoomed(h)) ui::show_window(h, ui::sw::kShowMaximized);
            input = true;
            break;
          case SDL_WINDOWEVENT_RESTORED:
            if (ui::is_iconic(h) || ui::is_zoomed(h)) ui::show_window(h, ui::sw::kRestore);
            s->minimized = false;
            s->exposed = true;
            input = true;
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (ui::active_window() != h && ui::is_window_enabled(h) &&
                (ui::window_style(h) & ui::ws::kCaption) == ui::ws::kCaption) {
              focused_ = h;
              ui::set_active_window(h);
              input = true;
            }
            break;
          default:
            break;
        }
        break;
      }
      case SDL_MOUSEMOTION:
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        uint32_t id = e.type == SDL_MOUSEMOTION ? e.motion.windowID : e.button.windowID;
        Shown* s = shown_for(id);
        if (!s || !ui::is_window(s->handle)) break;
        int32_t x = e.type == SDL_MOUSEMOTION ? e.motion.x : e.button.x;
        int32_t y = e.type == SDL_MOUSEMOTION ? e.motion.y : e.button.y;
        Point screen = s->place.top_left() + Point{x, y};
        if (e.type == SDL_MOUSEMOTION) {
          // A motion without any distance moved is the library's own, made when a button event
          // comes from another window than the last motion did (a click in a menu over the
          // frame): it carries the place the pointer had in that other window. Where the pointer
          // is, the display says.
          if (e.motion.xrel == 0 && e.motion.yrel == 0 && x_fd_.load() >= 0) {
            int pointer_x = 0, pointer_y = 0;
            SDL_GetGlobalMouseState(&pointer_x, &pointer_y);
            screen = Point{pointer_x, pointer_y};
          }
          ui::inject_mouse_move(screen);
        } else {
          ui::MouseButton button = e.button.button == SDL_BUTTON_RIGHT    ? ui::MouseButton::Right
                                   : e.button.button == SDL_BUTTON_MIDDLE ? ui::MouseButton::Middle
                                                                          : ui::MouseButton::Left;
          if (e.button.button == SDL_BUTTON_X1 || e.button.button == SDL_BUTTON_X2) break;
          if (e.type == SDL_MOUSEBUTTONDOWN) {
            // A press in a window of this program while the desktop's keyboard is in none of
            // them (another program took it, and went; without a window manager nobody hands it
            // back) gives the keyboard back to the active window at the next present.
            if (SDL_GetKeyboardFocus() == nullptr) focused_ = kNullHandle;
            ui::inject_mouse_down(button, screen);
          } else {
            ui::inject_mouse_up(button, screen);
          }
        }
        input = true;
        break;
      }
      case SDL_MOUSEWHEEL:
        if (e.wheel.y != 0) {
          ui::inject_mouse_wheel(ui::cursor_pos(), e.wheel.y * 120);
          input = true;
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        uint32_t key = virtual_key_of(e.key.keysym.sym);
        if (key == 0) break;
        if (e.type == SDL_KEYDOWN) {
          ui::inject_key_down(key);
        } else {
          ui::inject_key_up(key);
        }
        input = true;
        break;
      }
      case SDL_TEXTINPUT:
        // Alt with a key is a menu's mnemonic or a shortcut, not typing (AltGr still types).
        if ((SDL_GetModState() & KMOD_LALT) != 0 && (SDL_GetModState() & KMOD_MODE) == 0) break;
        for (uint32_t unit : utf16_units(e.text.text)) ui::inject_char(unit);
        input = true;
        break;
      case SDL_DROPBEGIN:
        dropped_.clear();
        break;
      case SDL_DROPFILE:
        if (e.drop.file) {
          dropped_.emplace_back(e.drop.file);
          SDL_free(e.drop.file);
        }
        break;
      case SDL_DROPCOMPLETE: {
        // Files dropped together reach the window under the pointer as one drop.
        std::vector<std::string> files = std::move(dropped_);
        dropped_.clear();
        Shown* s = shown_for(e.drop.windowID);
        if (files.empty() || !s || !ui::is_window(s->handle)) break;
        // Where the pointer is on the screen; a drop outside the window counts at its corner.
        int x = 0, y = 0;
        SDL_GetGlobalMouseState(&x, &y);
        Rect r = ui::window_rect(s->handle);
        Point at{x, y};
        if (!r.contains(at)) at = r.top_left();
        if (ui::deliver_file_drop(at, std::move(files))) input = true;
        break;
      }
      default:
        break;
    }
  }
  return input;
}

bool Presenter::pump() {
  present_when_due();
  bool input = take_events();
  // Pixels the desktop lost (a window closed over another) come back with the next frame, not
  // at the next event.
  for (const auto& shown : shown_) {
    if ((shown->exposed || shown->lost) && shown->visible) {
      present_when_due();
      break;
    }
  }
  return input;
}

void Presenter::wait(uint32_t timeout_ms) {
  // A presenting held back ends the wait when its frame is due.
  if (held_back_) {
    const uint64_t now = SDL_GetTicks64();
    const uint64_t due = presented_at_ + kFrameMs;
    if (now >= due) return;
    timeout_ms = static_cast<uint32_t>(std::min<uint64_t>(timeout_ms, due - now));
  }
  // The event that ends the wait is kept for take_events, in its place at the front.
  auto event = std::make_unique<SDL_Event>();
  const bool forever = timeout_ms >= static_cast<uint32_t>(INT_MAX);
  const int x_fd = x_fd_.load();
  if (x_fd < 0) {
    const int got = forever ? SDL_WaitEvent(event.get())
                            : SDL_WaitEventTimeout(event.get(), static_cast<int>(timeout_ms));
    if (got == 1) held_ = std::move(event);
    return;
  }
  // SDL reads everything the connection holds before the wait, so a wait on the connection's
  // descriptor ends with the next thing the display sends, or with a wake.
  if (SDL_PollEvent(event.get()) == 1) {
    held_ = std::move(event);
    return;
  }
  pollfd watched[2] = {{x_fd, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
  ::poll(watched, 2, forever ? -1 : static_cast<int>(timeout_ms));
  uint64_t wakes = 0;
  while (::read(wake_fd_, &wakes, sizeof wakes) > 0) {
  }
  if (SDL_PollEvent(event.get()) == 1) held_ = std::move(event);
}

void Presenter::wake() {
  if (wake_fd_ >= 0) {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wake_fd_, &one, sizeof one);
  }
  if (x_fd_.load() >= 0) return;
  SDL_Event e{};
  e.type = wake_event_;
  SDL_PushEvent(&e);
}

}  // namespace plat::present
