/*
 * Holds the process's one clipboard as a mutex-guarded Board: who has it open, who owns it, and
 * the formats, whose data may still be missing. The usual path is open, empty, set, close; closing
 * fills in the missing formats that the desktop takes and hands them to the installed link.
 * Reading goes through get_clipboard_data, which returns stored data, fetches it through the link
 * or asks the owner window to render it. Window messages go out with the mutex released, since a
 * handler may call back into these functions and the mutex is not recursive.
 */
#include "platform/ui/Clipboard.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "platform/base/Cp1252.h"
#include "platform/base/Utf8.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Registry.h"
#include "platform/ui/UiState.h"
#include "platform/ui/Window.h"

namespace plat::ui {

namespace {

struct Entry {
  uint32_t format = 0;
  ClipboardData data;
  bool delayed() const { return std::holds_alternative<std::monostate>(data); }
};

struct Board {
  std::mutex mutex;
  bool open = false;
  uint32_t open_thread = 0;
  Handle open_window = kNullHandle;
  Handle owner = kNullHandle;
  std::vector<Entry> entries;
  // While an owner renders (kRenderFormat, kRenderAllFormats), its thread may put data in.
  bool rendering = false;
  uint32_t rendering_thread = 0;
  // What was put in since the clipboard was opened, to be offered to the desktop on closing.
  bool changed = false;
  // The entries are another program's (on the desktop), fetched when first asked for.
  bool from_desktop = false;
  // Serial of the last foreign content taken in. It stays when the program puts its own data in,
  // so the same takeover is not imported again over that data.
  uint64_t imported_serial = 0;

  // The pointer leads into the vector, so it is good only while the lock is held and no entry is
  // added or removed.
  Entry* find(uint32_t format) {
    for (Entry& e : entries) {
      if (e.format == format) return &e;
    }
    return nullptr;
  }
  // Opening is tied to the thread, not just the window: another thread fails this test even when
  // it names the same window.
  bool opened_by_me() const { return open && open_thread == detail::current_thread_id(); }
};

Board& board() {
  // Never freed, so the board can still be used by code that runs while the program exits.
  static Board* b = new Board();
  return *b;
}

std::atomic<DesktopClipboard*> g_desktop{nullptr};

// When another program has taken the desktop's clipboard since the last look, its formats become
// this clipboard's content; the program's owner window learns that it lost the clipboard.
void take_from_desktop() {
  DesktopClipboard* link = g_desktop.load();
  if (!link) return;
  uint64_t serial = link->foreign_serial();
  Board& b = board();
  {
    std::lock_guard lock(b.mutex);
    if (serial == 0 || serial == b.imported_serial) return;
    // A program filling the clipboard finishes first; the desktop's content is seen afterwards.
    if (b.open && b.changed) return;
  }
  std::vector<uint32_t> formats = link->foreign_formats();
  Handle previous = kNullHandle;
  {
    std::lock_guard lock(b.mutex);
    // The link was asked without the lock, so another thread may have imported this serial or
    // begun filling the clipboard meanwhile. Leaving imported_serial alone in the second case
    // makes a later look try again.
    if (serial == b.imported_serial || (b.open && b.changed)) return;
    previous = b.owner;
    b.entries.clear();
    for (uint32_t f : formats) b.entries.push_back({f, std::monostate{}});
    b.owner = kNullHandle;
    b.from_desktop = true;
    b.imported_serial = serial;
  }
  if (previous != kNullHandle && is_window(previous))
    send_message(previous, msg::kDestroyClipboard, 0, 0);
}

}  // namespace

namespace detail {

void clipboard_owner_destroyed(Handle h) {
  Board& b = board();
  bool has_delayed = false;
  {
    std::lock_guard lock(b.mutex);
    if (b.owner == h) {
      has_delayed = std::any_of(b.entries.begin(), b.entries.end(),
                                [](const Entry& e) { return e.delayed(); });
    }
    if (has_delayed) {
      // Lets set_clipboard_data accept data from this thread although it may not have the
      // clipboard open.
      b.rendering = true;
      b.rendering_thread = current_thread_id();
    }
  }
  if (has_delayed) send_local(h, msg::kRenderAllFormats, 0, 0);
  std::lock_guard lock(b.mutex);
  if (b.owner == h) {
    b.rendering = false;
    // With the owner gone nobody could render these formats, so they must not stay listed as
    // available. Formats with real data outlive their owner.
    b.entries.erase(std::remove_if(b.entries.begin(), b.entries.end(),
                                   [](const Entry& e) { return e.delayed(); }),
                    b.entries.end());
    b.owner = kNullHandle;
  }
  // A window destroyed while it has the clipboard open would otherwise keep it busy for everyone
  // else.
  if (b.open && b.open_window == h) {
    b.open = false;
    b.open_window = kNullHandle;
  }
}

}  // namespace detail

void set_desktop_clipboard(DesktopClipboard* link) { g_desktop.store(link); }

uint32_t register_clipboard_format(std::string_view name) { return register_window_message(name); }

std::optional<std::string> clipboard_format_name(uint32_t format) {
  return detail::registered_name(format);
}

bool open_clipboard(Handle window) {
  if (window != kNullHandle && !is_window(window)) return false;
  // Must run before the lock is taken, because it locks the same mutex.
  take_from_desktop();
  Board& b = board();
  std::lock_guard lock(b.mutex);
  uint32_t me = detail::current_thread_id();
  // Opening again from the same thread with the same window succeeds; a different window on that
  // thread is refused like any other.
  if (b.open && (b.open_thread != me || b.open_window != window)) return false;  // busy
  b.open = true;
  b.open_thread = me;
  b.open_window = window;
  b.changed = false;
  return true;
}

bool close_clipboard() {
  Board& b = board();
  DesktopClipboard* link = g_desktop.load();
  std::vector<uint32_t> formats;
  bool offer = false;
  {
    std::lock_guard lock(b.mutex);
    if (!b.opened_by_me()) return false;
    // Content that came from the desktop is not offered back to it, and a clipboard opened only
    // for reading offers nothing.
    offer = link != nullptr && b.changed && !b.from_desktop;
    if (offer) {
      for (const Entry& e : b.entries) {
        if (link->exports(e.format)) formats.push_back(e.format);
      }
    }
  }
  // The desktop gets rendered data: formats rendered late are rendered now, while still open.
  std::vector<std::pair<uint32_t, ClipboardData>> offered;
  // Runs on a copied format list, since get_clipboard_data takes the lock itself and may change
  // the entries. It also needs the clipboard open by this thread, so the closing below has to
  // wait. Formats that come back without data are left out.
  for (uint32_t f : formats) {
    ClipboardData data = get_clipboard_data(f);
    if (!std::holds_alternative<std::monostate>(data)) offered.emplace_back(f, std::move(data));
  }
  {
    std::lock_guard lock(b.mutex);
    b.open = false;
    b.open_window = kNullHandle;
    b.changed = false;
  }
  if (offer) link->offer(std::move(offered));
  return true;
}

bool empty_clipboard() {
  Board& b = board();
  Handle previous = kNullHandle;
  {
    std::lock_guard lock(b.mutex);
    if (!b.opened_by_me()) return false;
    previous = b.owner;
  }
  // The owner learns first, while its data is still there to look at.
  if (previous != kNullHandle) send_message(previous, msg::kDestroyClipboard, 0, 0);
  std::lock_guard lock(b.mutex);
  // Checked again because the previous owner's handler ran without the lock and may have closed
  // the clipboard.
  if (!b.opened_by_me()) return false;
  b.entries.clear();
  b.owner = b.open_window;
  b.changed = true;
  b.from_desktop = false;
  return true;
}

bool set_clipboard_data(uint32_t format, ClipboardData data) {
  if (format == 0) return false;
  Board& b = board();
  std::lock_guard lock(b.mutex);
  uint32_t me = detail::current_thread_id();
  // Two callers may put data in: the thread that has the clipboard open, and the owner's thread
  // while it answers a render message.
  bool allowed = b.opened_by_me() || (b.rendering && b.rendering_thread == me);
  if (!allowed) return false;
  // Data put in without empty_clipboard still needs an owner, or a format set without data could
  // never be rendered.
  if (b.owner == kNullHandle && b.open) b.owner = b.open_window;
  if (b.opened_by_me()) {
    // Data put over another program's content replaces all of it.
    if (b.from_desktop) b.entries.clear();
    b.changed = true;
    b.from_desktop = false;
  }
  // Each format has at most one entry: setting it again swaps the data and keeps its place in the
  // list.
  if (Entry* e = b.find(format)) {
    e->data = std::move(data);
  } else {
    b.entries.push_back({format, std::move(data)});
  }
  return true;
}

ClipboardData get_clipboard_data(uint32_t format) {
  Board& b = board();
  Handle owner = kNullHandle;
  bool from_desktop = false;
  {
    std::lock_guard lock(b.mutex);
    if (!b.opened_by_me()) return {};
    Entry* e = b.find(format);
    if (!e) return {};
    if (!e->delayed()) return e->data;
    // A missing format is fetched through the link if the content is the desktop's. Without an
    // owner, or during a render already under way, the answer is empty; otherwise the owner is
    // asked. Refusing during a render keeps an owner that reads its own missing format from being
    // asked over and over.
    if (b.from_desktop) {
      from_desktop = true;
    } else if (b.owner == kNullHandle || b.rendering) {
      return {};
    } else {
      owner = b.owner;
      b.rendering = true;
      b.rendering_thread = window_thread_id(owner);
    }
  }
  if (from_desktop) {
    DesktopClipboard* link = g_desktop.load();
    ClipboardData data = link ? link->fetch(format) : ClipboardData{};
    std::lock_guard lock(b.mutex);
    Entry* e = b.find(format);
    // The fetch ran unlocked, so the data is kept only if the entry is still foreign and still
    // missing. The caller gets what was fetched either way.
    if (b.from_desktop && e && e->delayed()) e->data = data;
    return data;
  }
  {
    owner = b.owner;
    b.rendering = true;
    b.rendering_thread = window_thread_id(owner);
  }
  send_message(owner, msg::kRenderFormat, format, 0);
  std::lock_guard lock(b.mutex);
  b.rendering = false;
  // Looked up afresh because the handler may have changed the list. If the owner put nothing in,
  // the entry still holds no data and that is returned.
  Entry* e = b.find(format);
  return e ? e->data : ClipboardData{};
}

bool is_clipboard_format_available(uint32_t format) {
  take_from_desktop();
  Board& b = board();
  std::lock_guard lock(b.mutex);
  return b.find(format) != nullptr;
}

std::vector<uint32_t> clipboard_formats() {
  take_from_desktop();
  Board& b = board();
  std::lock_guard lock(b.mutex);
  std::vector<uint32_t> out;
  for (const Entry& e : b.entries) out.push_back(e.format);
  return out;
}

Handle clipboard_owner() {
  Board& b = board();
  std::lock_guard lock(b.mutex);
  return b.owner;
}

Handle open_clipboard_window() {
  Board& b = board();
  std::lock_guard lock(b.mutex);
  return b.open ? b.open_window : kNullHandle;
}

bool set_clipboard_text(std::string_view utf8) {
  std::string narrow = utf8_to_cp1252(utf8);
  std::vector<uint8_t> text(narrow.begin(), narrow.end());
  text.push_back(0);
  std::u16string wide = utf8_to_utf16(utf8);
  std::vector<uint8_t> unicode;
  unicode.reserve(wide.size() * 2 + 2);
  // Low byte first, whatever the machine's byte order: the euro sign, 0x20AC, becomes AC 20. With
  // the two zero bytes added below, a text of one unit takes 4 bytes, as reserved.
  for (char16_t c : wide) {
    unicode.push_back(static_cast<uint8_t>(c & 0xFF));
    unicode.push_back(static_cast<uint8_t>(c >> 8));
  }
  unicode.push_back(0);
  unicode.push_back(0);
  return set_clipboard_data(cf::kText, std::move(text)) &&
         set_clipboard_data(cf::kUnicodeText, std::move(unicode));
}

std::optional<std::string> clipboard_text() {
  ClipboardData data = get_clipboard_data(cf::kUnicodeText);
  if (auto* bytes = std::get_if<std::vector<uint8_t>>(&data)) {
    std::u16string wide;
    // Stops at the first zero unit or the end of the data, so a missing terminator does no harm.
    // An odd last byte is ignored: 5 bytes give at most two units.
    for (size_t i = 0; i + 1 < bytes->size(); i += 2) {
      char16_t c = static_cast<char16_t>((*bytes)[i] | ((*bytes)[i + 1] << 8));
      if (c == 0) break;
      wide.push_back(c);
    }
    return utf16_to_utf8(wide);
  }
  data = get_clipboard_data(cf::kText);
  if (auto* bytes = std::get_if<std::vector<uint8_t>>(&data)) {
    // Cut at the first zero byte; without one, the whole data is the text.
    std::string narrow(bytes->begin(), std::find(bytes->begin(), bytes->end(), uint8_t{0}));
    return cp1252_to_utf8(narrow);
  }
  return std::nullopt;
}

}  // namespace plat::ui
