#pragma once
// The program's clipboard joined to the desktop's (the X clipboard selection): text, rich text
// and pictures copied in the program paste in other programs, and theirs paste here.
//
// Formats as the desktop names them:
//   text       (cf::kUnicodeText, cf::kText)  UTF8_STRING, "text/plain;charset=utf-8", text/plain,
//                                             TEXT, STRING (Latin-1)
//   rich text  ("Rich Text Format")           text/rtf, application/rtf
//   pictures   (cf::kBitmap, cf::kDib,        image/png; a recorded picture is played into a
//               cf::kEnhMetafile)             bitmap of its size first. Pasted pictures arrive
//                                             as cf::kBitmap.
//
// A connection of its own to the X display, served by a thread of its own, so that other programs
// get their answers while the program is busy; the program waits at most a few seconds for
// another program that does not answer (longer while the machine is busier than its cores). When
// the link closes (the program ends) what the program owns is handed to the desktop's clipboard
// manager, where one runs (SAVE_TARGETS), so that it still pastes afterwards; without a manager it
// goes with the program.
//
// On a Wayland desktop the programs run through XWayland, whose clipboard the compositor joins
// to its own; there is no native Wayland clipboard here.
//
// Made and destroyed on the user-interface thread; the link's calls come from the thread that
// uses the clipboard.

#include <memory>
#include <string>

#include "platform/ui/Clipboard.h"

namespace plat::present {

class DesktopClipboard final : public ui::DesktopClipboard {
 public:
  // Connects to the X display (null: the one DISPLAY names); null with the reason in *error.
  static std::unique_ptr<DesktopClipboard> open(const char* display_name, std::string* error);
  // Lets the X library serve connections from several threads; before any other X call.
  static void prepare_threads();
  // The share of a processor a program on this machine can count on now: 1 while there is a
  // core for each runnable thread, less on a busier machine (never below a fifth). The program
  // counts another program's silence at this rate, so that on a busy machine a slow answer is
  // not taken for none. Replaceable, as a clock is, by tests of the waiting itself; null puts
  // back the machine's own.
  static void set_machine_share(double (*share)());
  ~DesktopClipboard() override;
  DesktopClipboard(const DesktopClipboard&) = delete;
  DesktopClipboard& operator=(const DesktopClipboard&) = delete;

  bool exports(uint32_t format) const override;
  void offer(std::vector<std::pair<uint32_t, ui::ClipboardData>> formats) override;
  uint64_t foreign_serial() override;
  std::vector<uint32_t> foreign_formats() override;
  ui::ClipboardData fetch(uint32_t format) override;

  struct Link;

 private:
  explicit DesktopClipboard(std::unique_ptr<Link> link);
  std::unique_ptr<Link> link_;
};

// The clipboard's number of rich text ("Rich Text Format").
uint32_t rich_text_format();

}  // namespace plat::present
