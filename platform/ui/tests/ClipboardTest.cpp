// The clipboard's rules beyond late rendering: who may read and write, text in both encodings,
// pictures, and an owner on another thread.

#include "platform/gfx/Bitmap.h"
#include "platform/sys/Thread.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/tests/UiTest.h"

namespace plat::ui::test {
namespace {

// Checks the clipboard through its public calls, first on its own and then joined to a desktop
// clipboard played by a fake. A test opens the clipboard, empties it, stores bytes, a picture or
// an empty promise, and closes it; a promise is filled when the owner window gets kRenderFormat.
// Closing hands the formats the desktop accepts to the fake, and a changed serial in the fake
// makes the program's own content give way. Content would carry over from one test to the next, so
// TearDown empties the clipboard if it can be opened.
class ClipboardTest : public UiTest {
 protected:
  void TearDown() override {
    if (open_clipboard(kNullHandle)) {
      empty_clipboard();
      close_clipboard();
    }
    UiTest::TearDown();
  }
};

TEST_F(ClipboardTest, ReadingAndWritingNeedTheClipboardOpen) {
  Handle w = make_top();
  EXPECT_FALSE(empty_clipboard());
  EXPECT_FALSE(set_clipboard_data(cf::kText, std::vector<uint8_t>{'a', 0}));
  ASSERT_TRUE(open_clipboard(w));
  EXPECT_TRUE(open_clipboard(w));  // the same window again
  EXPECT_TRUE(empty_clipboard());
  EXPECT_FALSE(set_clipboard_data(0, std::vector<uint8_t>{1}));
  EXPECT_TRUE(set_clipboard_data(cf::kText, std::vector<uint8_t>{'a', 0}));
  EXPECT_TRUE(close_clipboard());
  EXPECT_FALSE(close_clipboard());
  // Reading from a closed clipboard gives the empty alternative even though the text is there;
  // asking which formats exist needs no opening.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(get_clipboard_data(cf::kText)));
  EXPECT_TRUE(is_clipboard_format_available(cf::kText));
  EXPECT_EQ(clipboard_formats(), std::vector<uint32_t>{cf::kText});
}

TEST_F(ClipboardTest, TextTravelsInBothEncodings) {
  Handle w = make_top();
  ASSERT_TRUE(open_clipboard(w));
  empty_clipboard();
  ASSERT_TRUE(set_clipboard_text("Knöchel 12°"));
  auto narrow = std::get<std::vector<uint8_t>>(get_clipboard_data(cf::kText));
  // The text has 11 characters, so the narrow form is 11 single bytes and a zero. The wide form
  // has the same 12 units at two bytes each, which makes the 24 below.
  EXPECT_EQ(narrow,
            (std::vector<uint8_t>{'K', 'n', 0xF6, 'c', 'h', 'e', 'l', ' ', '1', '2', 0xB0, 0}));
  auto wide = std::get<std::vector<uint8_t>>(get_clipboard_data(cf::kUnicodeText));
  EXPECT_EQ(wide.size(), 24u);
  EXPECT_EQ(clipboard_text(), "Knöchel 12°");
  empty_clipboard();
  // With only narrow bytes stored, clipboard_text has to decode them: 0xEF becomes ï, and the x
  // behind the zero must not appear.
  set_clipboard_data(cf::kText, std::vector<uint8_t>{'G', 'a', 0xEF, 't', 0, 'x'});
  EXPECT_EQ(clipboard_text(), "Gaït");  // up to the zero byte
  auto picture = gfx::Bitmap::create_filled({3, 2}, rgb(1, 2, 3));
  set_clipboard_data(cf::kBitmap, picture);
  EXPECT_EQ(std::get<std::shared_ptr<gfx::Bitmap>>(get_clipboard_data(cf::kBitmap)), picture);
  close_clipboard();
}

TEST_F(ClipboardTest, AnOwnerOnAnotherThreadRendersOnItsOwnThread) {
  uint32_t format = register_clipboard_format("Worker Picture");
  std::atomic<Handle> owner{kNullHandle};
  std::atomic<uint32_t> render_thread{0};
  // The window procedure captures nothing, so it reaches the test's local variable through this
  // static pointer, which must be set before the worker starts.
  static std::atomic<uint32_t>* seen_thread = nullptr;
  seen_thread = &render_thread;
  sys::Thread worker("clipboard owner");
  ASSERT_TRUE(worker.start([&] {
    WindowClass c;
    c.name = "Clipboard Owner";
    c.proc = [](Handle h, uint32_t m, WParam wp, LParam lp) -> LResult {
      if (m == msg::kRenderFormat) {
        *seen_thread = sys::Thread::current_id();
        // The owner answers without opening the clipboard, because the reading thread holds it
        // open while it waits for this data.
        set_clipboard_data(static_cast<uint32_t>(wp), std::vector<uint8_t>{42});
        return 0;
      }
      if (m == msg::kUser) post_quit_message(0);
      return default_window_proc(h, m, wp, lp);
    };
    register_class(c);
    WindowSpec window_spec;
    window_spec.class_name = "Clipboard Owner";
    Handle h = create_window(std::move(window_spec));
    open_clipboard(h);
    empty_clipboard();
    set_clipboard_data(format, std::monostate{});
    close_clipboard();
    // The handle is published last: the main thread waits for it, and by then the promise is
    // stored and the clipboard is closed again.
    owner = h;
    Message m;
    while (get_message(m) > 0) dispatch_message(m);
    destroy_window(h);
    unregister_class("Clipboard Owner");
  }));
  while (owner.load() == kNullHandle) sys::Thread::sleep(1);
  ASSERT_TRUE(open_clipboard(kNullHandle));
  auto data = get_clipboard_data(format);
  close_clipboard();
  // The worker has to stay in its message loop until the data is read, so the message that ends
  // the loop is posted only now.
  post_message(owner, msg::kUser, 0, 0);
  ASSERT_TRUE(worker.join(10000));
  ASSERT_TRUE(std::holds_alternative<std::vector<uint8_t>>(data));
  EXPECT_EQ(std::get<std::vector<uint8_t>>(data), std::vector<uint8_t>{42});
  EXPECT_EQ(render_thread.load(), worker.id());
  EXPECT_EQ(clipboard_owner(), kNullHandle);
}

}  // namespace
}  // namespace plat::ui::test

namespace plat::ui::test {
namespace {

// A desktop clipboard that takes text and pictures, and plays another program on demand.
class FakeDesktop : public DesktopClipboard {
 public:
  bool exports(uint32_t format) const override {
    return format == cf::kUnicodeText || format == cf::kBitmap;
  }
  void offer(std::vector<std::pair<uint32_t, ClipboardData>> formats) override {
    offers.push_back(std::move(formats));
    serial = 0;
  }
  uint64_t foreign_serial() override { return serial; }
  std::vector<uint32_t> foreign_formats() override { return {cf::kUnicodeText}; }
  ClipboardData fetch(uint32_t format) override {
    ++fetches;
    if (format != cf::kUnicodeText) return {};
    return std::vector<uint8_t>{'h', 0, 'i', 0, 0, 0};
  }
  // Another program copies.
  void copy_elsewhere() { serial = ++changes; }

  std::vector<std::vector<std::pair<uint32_t, ClipboardData>>> offers;
  // changes keeps counting while offer resets serial to 0, so a copy after an offer still gets a
  // new serial: 1, then 0, then 2.
  uint64_t serial = 0, changes = 0;
  int fetches = 0;
};

class DesktopClipboardTest : public ClipboardTest {
 protected:
  void SetUp() override {
    ClipboardTest::SetUp();
    set_desktop_clipboard(&desktop);
  }
  void TearDown() override {
    // The fake is taken out before the base class empties the clipboard and before the member is
    // destroyed, so the clean-up does not reach it.
    set_desktop_clipboard(nullptr);
    ClipboardTest::TearDown();
  }
  FakeDesktop desktop;
};

TEST_F(DesktopClipboardTest, ClosingOffersWhatTheDesktopTakesWithLateFormatsRendered) {
  Handle w = make_top();
  handler = [&](Handle, uint32_t m, WParam wp, LParam) -> std::optional<LResult> {
    if (m == msg::kRenderFormat)
      set_clipboard_data(static_cast<uint32_t>(wp), gfx::Bitmap::create({2, 2}));
    return std::nullopt;
  };
  uint32_t own = register_clipboard_format("Korvath Objects");
  ASSERT_TRUE(open_clipboard(w));
  ASSERT_TRUE(empty_clipboard());
  set_clipboard_text("gait");
  set_clipboard_data(cf::kBitmap, std::monostate{});
  // The desktop does not export this format, so closing must leave the promise unfilled. The
  // single kRenderFormat counted below belongs to the bitmap.
  set_clipboard_data(own, std::monostate{});
  EXPECT_TRUE(desktop.offers.empty());  // nothing until the clipboard is closed
  ASSERT_TRUE(close_clipboard());
  ASSERT_EQ(desktop.offers.size(), 1u);
  const auto& offered = desktop.offers[0];
  ASSERT_EQ(offered.size(), 2u);  // neither the narrow text nor the program's own format
  EXPECT_EQ(offered[0].first, cf::kUnicodeText);
  EXPECT_EQ(offered[1].first, cf::kBitmap);
  EXPECT_TRUE(std::holds_alternative<std::shared_ptr<gfx::Bitmap>>(offered[1].second));
  // The program's own format is still rendered late, for the program.
  EXPECT_EQ(count(w, msg::kRenderFormat), 1u);
  // Opening and closing without a change offers nothing again.
  ASSERT_TRUE(open_clipboard(w));
  ASSERT_TRUE(close_clipboard());
  EXPECT_EQ(desktop.offers.size(), 1u);
}

TEST_F(DesktopClipboardTest, AnotherProgramsCopyReplacesTheProgramsOwnAndIsFetchedOnce) {
  Handle w = make_top();
  ASSERT_TRUE(open_clipboard(w));
  ASSERT_TRUE(empty_clipboard());
  set_clipboard_text("ours");
  ASSERT_TRUE(close_clipboard());
  EXPECT_TRUE(is_clipboard_format_available(cf::kText));
  EXPECT_EQ(count(w, msg::kDestroyClipboard), 0u);

  // This only changes the fake's serial and calls nobody; the next clipboard call has to notice
  // it.
  desktop.copy_elsewhere();
  EXPECT_EQ(clipboard_formats(), std::vector<uint32_t>{cf::kUnicodeText});
  EXPECT_EQ(count(w, msg::kDestroyClipboard), 1u);  // the owner learns it lost the clipboard
  EXPECT_EQ(clipboard_owner(), kNullHandle);
  ASSERT_TRUE(open_clipboard(w));
  EXPECT_EQ(clipboard_text(), "hi");
  EXPECT_EQ(clipboard_text(), "hi");
  EXPECT_EQ(desktop.fetches, 1);
  ASSERT_TRUE(close_clipboard());
  EXPECT_EQ(desktop.offers.size(), 1u);  // reading offers nothing back

  // Data put over another program's content replaces all of it.
  ASSERT_TRUE(open_clipboard(w));
  // No empty_clipboard comes first: the store itself throws out the foreign text, and closing
  // makes a second offer that holds the bitmap alone.
  set_clipboard_data(cf::kBitmap, gfx::Bitmap::create({1, 1}));
  ASSERT_TRUE(close_clipboard());
  EXPECT_EQ(clipboard_formats(), std::vector<uint32_t>{cf::kBitmap});
  ASSERT_EQ(desktop.offers.size(), 2u);
  EXPECT_EQ(desktop.offers[1].size(), 1u);
}

}  // namespace
}  // namespace plat::ui::test
