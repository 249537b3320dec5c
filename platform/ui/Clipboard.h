#pragma once
// The clipboard, one for the process. A window opens it (open fails while another window has it
// open: "busy"), empties it to become its owner (the previous owner gets kDestroyClipboard),
// puts data into it and closes it. Data given as nothing is rendered late: the first request
// for that format sends kRenderFormat to the owner, which puts the real data in; an owner being
// destroyed gets kRenderAllFormats, and formats still not rendered then are dropped.
//
// Any thread may use the clipboard; the render messages reach the owner on its own thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/ui/Message.h"

namespace plat::gfx {
class Bitmap;
class Metafile;
}  // namespace plat::gfx

namespace plat::ui {

namespace cf {
constexpr uint32_t kText = 1;  // Windows-1252 bytes ending in a zero byte
constexpr uint32_t kBitmap = 2;
constexpr uint32_t kMetafilePict = 3;
constexpr uint32_t kDib = 8;
constexpr uint32_t kUnicodeText = 13;  // UTF-16 (little-endian) ending in a zero unit
constexpr uint32_t kEnhMetafile = 14;
}  // namespace cf

// std::monostate: no data yet (rendered late).
using ClipboardData = std::variant<std::monostate, std::vector<uint8_t>,
                                   std::shared_ptr<gfx::Bitmap>, std::shared_ptr<gfx::Metafile>>;

// A format number from 0xC000 up, shared with register_window_message.
uint32_t register_clipboard_format(std::string_view name);
std::optional<std::string> clipboard_format_name(uint32_t format);

bool open_clipboard(Handle window);
bool close_clipboard();
// The opener becomes the owner; the previous owner gets kDestroyClipboard. Needs the clipboard
// open by the calling thread.
bool empty_clipboard();
// Needs the clipboard open by the calling thread, or the owner answering kRenderFormat.
bool set_clipboard_data(uint32_t format, ClipboardData data);
// Needs the clipboard open by the calling thread. Empty when the format is absent or its owner
// did not render it.
ClipboardData get_clipboard_data(uint32_t format);
bool is_clipboard_format_available(uint32_t format);
std::vector<uint32_t> clipboard_formats();
Handle clipboard_owner();
Handle open_clipboard_window();

// Text as both kText and kUnicodeText; read back from kUnicodeText, else kText. Both need the
// clipboard open by the calling thread.
bool set_clipboard_text(std::string_view utf8);
std::optional<std::string> clipboard_text();

// The desktop's clipboard, shared with the other programs of the desktop. With a link installed,
// what the program puts on the clipboard is offered to the desktop when the clipboard is closed
// (formats rendered late are rendered then); while another program owns the desktop's clipboard,
// its formats are what this clipboard holds, fetched from that program when first asked for.
// The link is called on the thread that uses the clipboard, never with the clipboard's lock held.
class DesktopClipboard {
 public:
  virtual ~DesktopClipboard() = default;
  // Whether the desktop can take the format; only those are rendered and offered.
  virtual bool exports(uint32_t format) const = 0;
  // The program's clipboard, each format the desktop takes with its data (possibly none).
  virtual void offer(std::vector<std::pair<uint32_t, ClipboardData>> formats) = 0;
  // A number that changes whenever another program takes the desktop's clipboard; 0 while this
  // program owns it or nobody does. Cheap: asked by every format query.
  virtual uint64_t foreign_serial() = 0;
  // The formats the other program offers, in this clipboard's numbers.
  virtual std::vector<uint32_t> foreign_formats() = 0;
  // One of them, converted; empty when the other program does not answer or the data is bad.
  virtual ClipboardData fetch(uint32_t format) = 0;
};

// Installs the process's link to the desktop (null removes it); the link outlives its use.
void set_desktop_clipboard(DesktopClipboard* link);

}  // namespace plat::ui
