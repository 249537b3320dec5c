// Pasting what another program copied, when it hands its data over in pieces (INCR): a stand-in
// owner on a virtual X display (Xvfb) serves text in pieces of a size it chooses, at the pace it
// chooses, and the program's clipboard takes it whole, paste after paste. Skipped when Xvfb is
// not installed.

#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/present/DesktopClipboard.h"
#include "platform/present/testsupport/DesktopDriver.h"
#include "platform/ui/Clipboard.h"

// Last: the X headers define short macros (None, Bool, Status) that clash with other headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace plat::present::test {
namespace {

using testsupport::Clock;
using testsupport::on_path;
using testsupport::VirtualDisplay;

// How another program hands over its text.
struct Handing {
  size_t piece = 0;                    // bytes in one piece; 0: all at once
  std::chrono::milliseconds pause{0};  // before each piece
  bool size_in_incr = true;            // the INCR property carries the size (xclip's has none)
  bool ends = true;                    // the empty piece that ends the transfer comes
  std::chrono::milliseconds first_answer_after{0};  // before it answers its first request for text
};

// Another program that owns the desktop's clipboard with text (UTF8_STRING), served from a
// thread with a connection of its own as the handing says. The n-th request for the text is
// answered with the n-th of the answers (the last one once they run out).
class IncrementalOwner {
 public:
  IncrementalOwner(const std::string& display, std::vector<std::string> answers, Handing handing)
      : answers_(std::move(answers)), handing_(handing) {
    x_ = XOpenDisplay(display.c_str());
    if (!x_) return;
    window_ = XCreateSimpleWindow(x_, DefaultRootWindow(x_), 0, 0, 1, 1, 0, 0, 0);
    clipboard_ = XInternAtom(x_, "CLIPBOARD", False);
    targets_ = XInternAtom(x_, "TARGETS", False);
    utf8_ = XInternAtom(x_, "UTF8_STRING", False);
    incr_ = XInternAtom(x_, "INCR", False);
    XSetSelectionOwner(x_, clipboard_, window_, CurrentTime);
    XSync(x_, False);
    owning_ = XGetSelectionOwner(x_, clipboard_) == window_;
    thread_ = std::thread([this] { serve(); });
  }
  ~IncrementalOwner() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    if (x_) XCloseDisplay(x_);
  }
  IncrementalOwner(const IncrementalOwner&) = delete;
  IncrementalOwner& operator=(const IncrementalOwner&) = delete;

  bool owning() const { return owning_; }
  // Transfers in pieces that reached their end.
  int finished() const { return finished_.load(); }

 private:
  struct Transfer {
    Window requestor = 0;
    Atom property = 0;
    const std::string* text = nullptr;
    size_t sent = 0;
    bool ended = false;
  };

  void serve() {
    while (!stopping_) {
      while (XPending(x_) > 0) {
        XEvent e;
        XNextEvent(x_, &e);
        if (e.type == SelectionRequest) answer(e.xselectionrequest);
        if (e.type == PropertyNotify && e.xproperty.state == PropertyDelete)
          next_piece(e.xproperty);
      }
      XFlush(x_);
      pollfd p{ConnectionNumber(x_), POLLIN, 0};
      ::poll(&p, 1, 20);
    }
  }

  void answer(const XSelectionRequestEvent& r) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = r.requestor;
    reply.xselection.selection = r.selection;
    reply.xselection.target = r.target;
    reply.xselection.time = r.time;
    reply.xselection.property = r.property;
    if (r.target == targets_) {
      Atom list[] = {targets_, utf8_};
      XChangeProperty(x_, r.requestor, r.property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(list), 2);
    } else if (r.target == utf8_) {
      if (requests_ == 0) std::this_thread::sleep_for(handing_.first_answer_after);
      const std::string& text = answers_[std::min(requests_++, answers_.size() - 1)];
      if (handing_.piece == 0 || text.size() <= handing_.piece) {
        XChangeProperty(x_, r.requestor, r.property, utf8_, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text.data()),
                        static_cast<int>(text.size()));
      } else {
        // As the conventions ask: the requestor's property changes are watched before the INCR
        // property is set, so that its delete is not missed.
        XSelectInput(x_, r.requestor, PropertyChangeMask);
        long size = static_cast<long>(text.size());
        XChangeProperty(x_, r.requestor, r.property, incr_, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&size), handing_.size_in_incr ? 1 : 0);
        transfers_.push_back(Transfer{r.requestor, r.property, &text, 0, false});
      }
    } else {
      reply.xselection.property = 0;
    }
    XSendEvent(x_, r.requestor, False, NoEventMask, &reply);
    XFlush(x_);
  }

  void next_piece(const XPropertyEvent& deleted) {
    for (auto it = transfers_.begin(); it != transfers_.end(); ++it) {
      if (it->requestor != deleted.window || it->property != deleted.atom) continue;
      if (it->ended) {
        ++finished_;
        transfers_.erase(it);
        return;
      }
      std::this_thread::sleep_for(handing_.pause);
      size_t count = std::min(handing_.piece, it->text->size() - it->sent);
      if (count == 0 && !handing_.ends) return;  // never ends: the requestor waits in vain
      XChangeProperty(x_, it->requestor, it->property, utf8_, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(it->text->data() + it->sent),
                      static_cast<int>(count));
      it->sent += count;
      it->ended = count == 0;
      XFlush(x_);
      return;
    }
  }

  std::vector<std::string> answers_;
  size_t requests_ = 0;
  Handing handing_;
  Display* x_ = nullptr;
  Window window_ = 0;
  Atom clipboard_ = 0, targets_ = 0, utf8_ = 0, incr_ = 0;
  bool owning_ = false;
  std::vector<Transfer> transfers_;
  std::atomic<bool> stopping_{false};
  std::atomic<int> finished_{0};
  std::thread thread_;
};

class DesktopClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!on_path("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    std::string why;
    ASSERT_TRUE(display_.start(&why)) << why;
    link_ = DesktopClipboard::open(display_.name().c_str(), &why);
    ASSERT_TRUE(link_) << why;
    ui::set_desktop_clipboard(link_.get());
  }
  void TearDown() override {
    ui::set_desktop_clipboard(nullptr);
    link_.reset();
    DesktopClipboard::set_machine_share(nullptr);
  }
  // The tests of the waiting itself count time as on a quiet machine, or as on one where a
  // program gets a quarter of a processor.
  static double quiet() { return 1.0; }
  static double busy() { return 0.25; }

  // Waits until the program's clipboard has seen another program's copy.
  bool another_copy_seen() {
    auto deadline = Clock::now() + testsupport::kPatience;
    while (Clock::now() < deadline) {
      uint64_t now = link_->foreign_serial();
      if (now != 0 && now != seen_) {
        seen_ = now;
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // The text pasted from the desktop's clipboard; nothing when none came.
  std::optional<std::string> pasted() {
    if (!ui::open_clipboard(kNullHandle)) return std::nullopt;
    std::optional<std::string> text = ui::clipboard_text();
    ui::close_clipboard();
    return text;
  }

  VirtualDisplay display_;
  std::unique_ptr<DesktopClipboard> link_;
  uint64_t seen_ = 0;
};

std::string text_of_size(size_t size, char seed) {
  std::string text;
  for (int i = 0; text.size() < size; ++i) text += seed + std::to_string(i) + " knee flexion\n";
  text.resize(size);
  return text;
}

// Text in pieces arrives whole, whatever the size of the pieces and the size of the text (an
// exact number of pieces, one byte past it, a first piece that is the whole text but for one
// byte, an INCR without the size), copy after copy.
TEST_F(DesktopClipboardTest, TextInPiecesPastesWholeEveryTime) {
  struct Case {
    size_t size;
    Handing handing;
  };
  const Case cases[] = {
      {300'000, {.piece = 4096}},
      {64 * 1024, {.piece = 16 * 1024}},
      {64 * 1024 + 1, {.piece = 16 * 1024}},
      {100'001, {.piece = 100'000}},
      {2'500'000, {.piece = 256 * 1024, .size_in_incr = false}},
  };
  char seed = 'a';
  for (const Case& c : cases) {
    for (int copy = 0; copy < 3; ++copy) {
      SCOPED_TRACE(testing::Message()
                   << c.size << " bytes in pieces of " << c.handing.piece << ", copy " << copy);
      const std::string text = text_of_size(c.size, seed++);
      IncrementalOwner owner(display_.name(), {text}, c.handing);
      ASSERT_TRUE(owner.owning());
      ASSERT_TRUE(another_copy_seen());
      std::optional<std::string> got = pasted();
      ASSERT_TRUE(got.has_value()) << "the paste brought nothing";
      ASSERT_EQ(got->size(), text.size());
      EXPECT_TRUE(*got == text) << "the paste brought other text";
    }
  }
}

// The same from a real program of the desktop (xclip), whose pieces are as large as the X server
// allows and whose INCR carries no size.
TEST_F(DesktopClipboardTest, ALargeCopyInAnotherProgramPastesWhole) {
  if (!on_path("xclip")) GTEST_SKIP() << "xclip is not installed";
  for (int copy = 0; copy < 2; ++copy) {
    const std::string text = text_of_size((3u << 20) + 17, static_cast<char>('x' + copy));
    testsupport::OtherProgramCopies other(display_.name(), "UTF8_STRING", text);
    ASSERT_TRUE(another_copy_seen());
    std::optional<std::string> got = pasted();
    ASSERT_TRUE(got.has_value()) << "copy " << copy << ": the paste brought nothing";
    ASSERT_EQ(got->size(), text.size()) << "copy " << copy;
    EXPECT_TRUE(*got == text) << "copy " << copy;
  }
}

// A program that hands over slowly, piece by piece, is waited for as long as pieces keep coming,
// though the whole takes longer than the patience for one silent answer.
TEST_F(DesktopClipboardTest, ASlowTransferIsWaitedForWhilePiecesKeepComing) {
  const std::string text = text_of_size(32 * 1024, 's');
  IncrementalOwner owner(display_.name(), {text},
                         {.piece = 1024, .pause = std::chrono::milliseconds(120)});
  ASSERT_TRUE(another_copy_seen());
  std::optional<std::string> got = pasted();
  ASSERT_TRUE(got.has_value()) << "the slow transfer was given up";
  EXPECT_TRUE(*got == text);
}

// A transfer that never ends is given up; the next paste, from a program that answers well,
// brings that program's text, not pieces of the transfer given up.
TEST_F(DesktopClipboardTest, ATransferGivenUpLeavesTheNextPasteClean) {
  DesktopClipboard::set_machine_share(&quiet);
  {
    IncrementalOwner owner(display_.name(), {text_of_size(10'000, 'e')},
                           {.piece = 1000, .ends = false});
    ASSERT_TRUE(another_copy_seen());
    auto started = Clock::now();
    std::optional<std::string> dbg = pasted();
    EXPECT_FALSE(dbg.has_value()) << dbg->size() << " " << dbg->substr(0, 40);
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(20)) << "the paste waited too long";
  }
  for (const Handing& handing : {Handing{.piece = 1000}, Handing{}}) {
    const std::string text = text_of_size(7'500, handing.piece ? 'p' : 'w');
    IncrementalOwner owner(display_.name(), {text}, handing);
    ASSERT_TRUE(another_copy_seen());
    std::optional<std::string> got = pasted();
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(*got == text) << "the paste brought " << got->size() << " other bytes";
  }
}

// A program that answers the first request only after the patience has run out: that late
// answer is not taken for the answer to a later request. (A paste asks for Unicode text, then
// for narrow text: the second request may still bring the timely answer.)
TEST_F(DesktopClipboardTest, ALateAnswerIsNotTakenForTheNextOne) {
  DesktopClipboard::set_machine_share(&quiet);
  for (size_t piece : {size_t{0}, size_t{1000}}) {
    SCOPED_TRACE(piece ? "in pieces" : "at once");
    const std::string late = text_of_size(5'000, 'l');
    const std::string timely = text_of_size(5'000, 't');
    IncrementalOwner owner(display_.name(), {late, timely},
                           {.piece = piece, .first_answer_after = std::chrono::milliseconds(4500)});
    ASSERT_TRUE(another_copy_seen());
    std::optional<std::string> got = pasted();
    if (!got) got = pasted();
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(*got == timely) << "the paste brought the answer to the request given up";
  }
}

// On a machine busier than its cores an answer that comes later than both of a paste's
// questions would wait on a quiet machine is waited for: a program that is slow because it gets
// little of a processor is not taken for one that does not answer.
TEST_F(DesktopClipboardTest, OnABusyMachineASlowAnswerIsWaitedFor) {
  DesktopClipboard::set_machine_share(&busy);
  for (size_t piece : {size_t{0}, size_t{1000}}) {
    SCOPED_TRACE(piece ? "in pieces" : "at once");
    const std::string slow = text_of_size(5'000, 'b');
    IncrementalOwner owner(display_.name(), {slow},
                           {.piece = piece, .first_answer_after = std::chrono::milliseconds(7000)});
    ASSERT_TRUE(another_copy_seen());
    std::optional<std::string> got = pasted();
    ASSERT_TRUE(got.has_value()) << "the slow answer was given up";
    EXPECT_TRUE(*got == slow);
  }
}

// Another program that asks for the program's large text and stops taking the pieces half-way
// (it hangs, or has gone) is let go: the program stops watching its window and keeps no transfer.
TEST_F(DesktopClipboardTest, ARequestorThatStopsTakingPiecesIsLetGo) {
  DesktopClipboard::set_machine_share(&quiet);
  const std::string ours = text_of_size(1u << 20, 'o');
  ASSERT_TRUE(ui::open_clipboard(kNullHandle));
  ASSERT_TRUE(ui::empty_clipboard());
  ASSERT_TRUE(ui::set_clipboard_text(ours));
  ASSERT_TRUE(ui::close_clipboard());

  Display* x = display_.x();
  const Atom clipboard = XInternAtom(x, "CLIPBOARD", False);
  const Atom utf8 = XInternAtom(x, "UTF8_STRING", False);
  const Atom incr = XInternAtom(x, "INCR", False);
  const Atom into = XInternAtom(x, "TAKEN", False);
  // The requestor selects no events of its own: what its window reports is the program's.
  Window requestor = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
  auto watched = [&] {
    XWindowAttributes a;
    return XGetWindowAttributes(x, requestor, &a) && (a.all_event_masks & PropertyChangeMask);
  };
  auto property_type = [&] {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(x, requestor, into, 0, 0, False, AnyPropertyType, &type, &format, &count,
                       &after, &data);
    if (data) XFree(data);
    return type;
  };
  auto screen = testsupport::Screen(x);
  // Asked until the program owns the clipboard and answers with the size first (INCR).
  ASSERT_TRUE(screen.eventually([&] {
    if (XGetSelectionOwner(x, clipboard) == 0) return false;
    XConvertSelection(x, clipboard, utf8, into, requestor, CurrentTime);
    XSync(x, False);
    return screen.eventually([&] { return property_type() == incr; },
                             std::chrono::milliseconds(500));
  })) << "the program did not answer in pieces";
  ASSERT_TRUE(watched());
  // The first piece is taken; the rest never is.
  XDeleteProperty(x, requestor, into);
  XSync(x, False);
  ASSERT_TRUE(screen.eventually([&] { return property_type() == utf8; }));
  EXPECT_TRUE(screen.eventually([&] { return !watched(); }, std::chrono::seconds(20)))
      << "the program still watches a requestor that stopped";
  XDestroyWindow(x, requestor);
}

}  // namespace
}  // namespace plat::present::test
