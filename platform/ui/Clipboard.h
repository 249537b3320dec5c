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

}  // namespace plat::ui
