// The rich-edit control through its messages: selection, character and paragraph formats,
// streaming in and out, typing and undo, protected text, notifications and drawing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/Bitmap.h"
#include "platform/richtext/RichEdit.h"
#include "platform/richtext/RichFormats.h"
#include "platform/richtext/Rtf.h"
#include "platform/testkit/DesktopInput.h"
#include "platform/testkit/Fixture.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowClass.h"

namespace plat::richtext {
namespace {

using ui::LParam;
using ui::LResult;
using ui::WParam;

constexpr uint32_t kControlId = 1094;
constexpr uint32_t kViewStyle = 0x50208144;  // what the text views create the control with

struct Told {
  uint32_t code;
  CharRange range;
};

class RichEditTest : public testkit::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    current_ = this;
    register_rich_edit();
    ui::WindowClass c;
    c.name = "KorvathRichEditTestParent";
    c.proc = &RichEditTest::parent_proc;
    ui::register_class(c);
    ui::WindowSpec parent_spec;
    parent_spec.class_name = c.name;
    parent_spec.style = ui::ws::kPopup | ui::ws::kVisible;
    parent_spec.rect = {0, 0, 320, 240};
    parent = ui::create_window(std::move(parent_spec));
    ASSERT_NE(parent, kNullHandle);
    ui::WindowSpec edit_spec;
    edit_spec.class_name = kClassName;
    edit_spec.style = kViewStyle;
    edit_spec.rect = {0, 0, 300, 200};
    edit_spec.parent = parent;
    edit_spec.id = kControlId;
    edit = ui::create_window(std::move(edit_spec));
    ASSERT_NE(edit, kNullHandle);
    send(em::kExLimitText, 0, 1410000);
    send(em::kSetEventMask, 0, enm::kChange | enm::kSelChange | enm::kProtected | enm::kLink);
  }
  void TearDown() override {
    ui::destroy_window(parent);
    ui::pump_pending();
    current_ = nullptr;
    Fixture::TearDown();
  }

  LResult send(uint32_t message, WParam wparam, LParam lparam) {
    return ui::send_message(edit, message, wparam, lparam);
  }
  void set_text(const char* text) { send(ui::msg::kSetText, 0, reinterpret_cast<LParam>(text)); }
  std::string text() { return ui::window_text(edit); }
  void select(int32_t a, int32_t b) {
    CharRange r{a, b};
    send(em::kExSetSel, 0, reinterpret_cast<LParam>(&r));
  }
  CharRange selection() {
    CharRange r;
    send(em::kExGetSel, 0, reinterpret_cast<LParam>(&r));
    return r;
  }
  CharFormat2 query(int32_t a, int32_t b) {
    select(a, b);
    CharFormat2 f;
    send(em::kGetCharFormat, scf::kSelection, reinterpret_cast<LParam>(&f));
    return f;
  }
  void format(int32_t a, int32_t b, const CharFormat2& f) {
    select(a, b);
    send(em::kSetCharFormat, scf::kSelection, reinterpret_cast<LParam>(&f));
  }
  void type(std::string_view chars) {
    for (char c : chars) send(ui::msg::kChar, static_cast<uint8_t>(c), 0);
  }
  std::string stream_out(uint32_t flags) {
    std::string out;
    EditStream s;
    s.cookie = reinterpret_cast<uintptr_t>(&out);
    s.callback = [](uintptr_t cookie, uint8_t* buffer, int32_t count, int32_t* done) -> uint32_t {
      EXPECT_LE(count, 4096);
      reinterpret_cast<std::string*>(cookie)->append(reinterpret_cast<char*>(buffer), count);
      *done = count;
      return 0;
    };
    EXPECT_EQ(send(em::kStreamOut, flags, reinterpret_cast<LParam>(&s)), 1);
    return out;
  }
  struct Source {
    std::string bytes;
    size_t at = 0;
  };
  EditStream stream_in(uint32_t flags, const std::string& bytes) {
    Source source{bytes};
    EditStream s;
    s.cookie = reinterpret_cast<uintptr_t>(&source);
    s.callback = [](uintptr_t cookie, uint8_t* buffer, int32_t count, int32_t* done) -> uint32_t {
      auto* src = reinterpret_cast<Source*>(cookie);
      size_t n = std::min<size_t>(count, src->bytes.size() - src->at);
      std::memcpy(buffer, src->bytes.data() + src->at, n);
      src->at += n;
      *done = static_cast<int32_t>(n);
      return 0;
    };
    send(em::kStreamIn, flags, reinterpret_cast<LParam>(&s));
    return s;
  }

  Handle parent = kNullHandle;
  Handle edit = kNullHandle;
  std::vector<Told> told;
  std::optional<LResult> protected_answer;
  std::vector<uint32_t> link_messages;
  LResult link_answer = 0;
  // A point inside the character at the position, on the first line.
  Point point_in(int32_t pos) {
    int32_t inside = -1;
    for (int32_t x = 0; x < 300; ++x) {
      Point p{x, 5};
      if (send(em::kCharFromPos, 0, reinterpret_cast<LParam>(&p)) == pos) inside = x;
    }
    return {inside, 5};
  }

 private:
  static LResult parent_proc(Handle h, uint32_t message, WParam wparam, LParam lparam) {
    if (current_ && h == current_->parent) {
      if (message == ui::msg::kCommand && ui::low_word(wparam) == kControlId) {
        current_->told.push_back({ui::high_word(wparam), {}});
      } else if (message == ui::msg::kNotify) {
        auto* header = reinterpret_cast<const ctl::NotifyHeader*>(lparam);
        if (header->code == en::kSelChange) {
          current_->told.push_back(
              {header->code, reinterpret_cast<const SelChange*>(lparam)->range});
        } else if (header->code == en::kLink) {
          const auto* link = reinterpret_cast<const EnLink*>(lparam);
          current_->told.push_back({header->code, link->range});
          current_->link_messages.push_back(link->message);
          return current_->link_answer;
        } else if (header->code == en::kProtected) {
          current_->told.push_back(
              {header->code, reinterpret_cast<const ProtectedEdit*>(lparam)->range});
          return current_->protected_answer.value_or(0);
        }
      }
    }
    return ui::default_window_proc(h, message, wparam, lparam);
  }
  static RichEditTest* current_;
};

RichEditTest* RichEditTest::current_ = nullptr;

// Ctrl+Left and Ctrl+Right move the caret a word at a time, pressed as a person presses them:
// over blanks, words and runs of marks, across paragraphs; with Shift the selection grows and
// shrinks by words from where it was anchored.
TEST_F(RichEditTest, CtrlArrowsMoveByWordsAndShiftSelectsWords) {
  set_text("Knee angle, left side\r\nHip  (max)");
  testkit::DesktopInput input(clock());
  input.click(edit, {4, 4});
  ASSERT_EQ(ui::focus_window(), edit);
  const auto press = [&](const std::vector<uint32_t>& held, uint32_t key) {
    for (uint32_t k : held) ui::inject_key_down(k);
    input.key(key);
    for (uint32_t k : held) ui::inject_key_up(k);
    ui::pump_pending();
  };
  const uint32_t kCtrl = ui::vk::kControl;
  const uint32_t kShift = ui::vk::kShift;
  // The text: "Knee angle, left side" (0..21), the paragraph's end, "Hip  (max)" from 22.
  const struct {
    std::vector<uint32_t> held;
    uint32_t key;
    int32_t min, max;
  } steps[] = {
      {{kCtrl}, ui::vk::kRight, 5, 5},            // to "angle"
      {{kCtrl}, ui::vk::kRight, 10, 10},          // to the comma
      {{kCtrl}, ui::vk::kRight, 12, 12},          // past it and the blank, to "left"
      {{kCtrl, kShift}, ui::vk::kRight, 12, 17},  // "left " selected
      {{kCtrl, kShift}, ui::vk::kRight, 12, 22},  // "left side" and the paragraph's end
      {{kCtrl, kShift}, ui::vk::kLeft, 12, 17},   // back to "side"
      {{kCtrl}, ui::vk::kRight, 22, 22},          // to "Hip" on the next line
      {{kCtrl}, ui::vk::kRight, 27, 27},          // over two blanks, to the bracket
      {{kCtrl}, ui::vk::kRight, 28, 28},          // to "max"
      {{kCtrl}, ui::vk::kEnd, 32, 32},
      {{kCtrl}, ui::vk::kRight, 32, 32},         // nothing past the end
      {{kCtrl, kShift}, ui::vk::kLeft, 31, 32},  // the closing bracket
      {{kCtrl, kShift}, ui::vk::kLeft, 28, 32},  // and "max"
      {{kCtrl}, ui::vk::kLeft, 27, 27},          // from the caret at "max": to the bracket
      {{kCtrl}, ui::vk::kLeft, 22, 22},          // over the blanks, to "Hip"
      {{kCtrl}, ui::vk::kLeft, 17, 17},          // over the paragraph's end, to "side"
      {{kCtrl}, ui::vk::kHome, 0, 0},
      {{kCtrl}, ui::vk::kLeft, 0, 0},  // nothing before the start
  };
  for (const auto& step : steps) {
    press(step.held, step.key);
    const CharRange got = selection();
    EXPECT_EQ(got.min, step.min) << "step to " << step.min << ".." << step.max;
    EXPECT_EQ(got.max, step.max) << "step to " << step.min << ".." << step.max;
  }
}

TEST_F(RichEditTest, SelectionMessagesClampAndSelectAll) {
  set_text("hello world");
  select(6, 11);
  EXPECT_EQ(selection().min, 6);
  EXPECT_EQ(selection().max, 11);
  std::string sel;
  send(em::kGetSelText, 0, reinterpret_cast<LParam>(&sel));
  EXPECT_EQ(sel, "world");
  select(0, -1);
  EXPECT_EQ(selection().max, 11);
  select(4, 500);
  EXPECT_EQ(selection().max, 11);
  select(9, 2);  // a backward selection is reported in order
  EXPECT_EQ(selection().min, 2);
  EXPECT_EQ(selection().max, 9);
}

TEST_F(RichEditTest, FormatQueryTellsUniformLinkIds) {
  set_text("see the link here");
  CharFormat2 link;
  link.mask = cfm::kLcid | cfm::kLink | cfm::kUnderline | cfm::kColor;
  link.effects = cfe::kLink | cfe::kUnderline;
  link.text_color = 0xFF0000;
  link.lcid = 12;
  format(8, 12, link);

  CharFormat2 f = query(8, 12);
  EXPECT_TRUE(f.mask & cfm::kLcid);
  EXPECT_EQ(f.lcid, 12u);
  EXPECT_TRUE(f.effects & cfe::kLink);
  EXPECT_EQ(f.text_color, 0xFF0000u);
  EXPECT_FALSE(query(7, 9).mask & cfm::kLcid);  // two ids
  f = query(13, 17);
  EXPECT_TRUE(f.mask & cfm::kLcid);
  EXPECT_EQ(f.lcid, 0u);
  // An empty selection answers the insertion format: that of the character before it.
  EXPECT_EQ(query(10, 10).lcid, 12u);
}

TEST_F(RichEditTest, TypingTakesTheInsertionFormatAndUndoRedoes) {
  set_text("ab");
  CharFormat2 bold;
  bold.mask = cfm::kBold;
  bold.effects = cfe::kBold;
  select(2, 2);
  send(em::kSetCharFormat, scf::kSelection, reinterpret_cast<LParam>(&bold));
  told.clear();
  type("cd");
  EXPECT_EQ(text(), "abcd");
  EXPECT_TRUE(query(2, 4).effects & cfe::kBold);
  EXPECT_FALSE(query(0, 2).effects & cfe::kBold);
  EXPECT_EQ(send(em::kGetModify, 0, 0), 1);
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told[0].code, en::kChange);

  select(4, 4);
  type("\b");
  EXPECT_EQ(text(), "abc");
  EXPECT_EQ(send(em::kCanUndo, 0, 0), 1);
  send(em::kUndo, 0, 0);
  EXPECT_EQ(text(), "abcd");
  send(em::kUndo, 0, 0);  // the typed run was one step
  EXPECT_EQ(text(), "ab");
  EXPECT_EQ(send(em::kCanRedo, 0, 0), 1);
  send(em::kRedo, 0, 0);
  EXPECT_EQ(text(), "abcd");
}

// A character beyond U+FFFF arrives as two units, which make one character of the text; a half
// alone makes none.
TEST_F(RichEditTest, CharactersBeyondTheBasicPlaneAreTypedWhole) {
  set_text("ab");
  select(1, 1);
  for (uint32_t unit : {0xD835u, 0xDD0Au, 0xDC00u, 0xD83Du, uint32_t{'c'}, 0xD83Du, 0xDE00u})
    send(ui::msg::kChar, unit, 0);
  EXPECT_EQ(text(), "a\U0001D50Ac\U0001F600b");
  EXPECT_EQ(selection().min, 4);
}

// The numbers by which a caller tells a new step from one that moved between Undo and Redo.
TEST_F(RichEditTest, EachUndoStepKeepsItsNumberBetweenUndoAndRedo) {
  set_text("ab");
  EXPECT_EQ(send(em::kGetUndoNumber, 0, 0), 0);
  select(2, 2);
  type("cd");
  const auto typed = send(em::kGetUndoNumber, 0, 0);
  EXPECT_GT(typed, 0);
  type("e");  // the same run of typing: the same step
  EXPECT_EQ(send(em::kGetUndoNumber, 0, 0), typed);
  send(em::kReplaceSel, 1, reinterpret_cast<LParam>("[1,2]"));
  const auto inserted = send(em::kGetUndoNumber, 0, 0);
  EXPECT_GT(inserted, typed);
  send(em::kReplaceSel, 0, reinterpret_cast<LParam>("!"));  // not undoable: no step
  EXPECT_EQ(send(em::kGetUndoNumber, 0, 0), inserted);

  send(em::kUndo, 0, 0);
  EXPECT_EQ(send(em::kGetUndoNumber, 0, 0), typed);
  EXPECT_EQ(send(em::kGetUndoNumber, 1, 0), inserted);
  send(em::kRedo, 0, 0);
  EXPECT_EQ(send(em::kGetUndoNumber, 0, 0), inserted);
  EXPECT_EQ(send(em::kGetUndoNumber, 1, 0), 0);
  send(em::kEmptyUndoBuffer, 0, 0);
  EXPECT_EQ(send(em::kGetUndoNumber, 0, 0), 0);
  type("f");
  EXPECT_GT(send(em::kGetUndoNumber, 0, 0), inserted);
}

TEST_F(RichEditTest, ParagraphFormatActsOnTheSelectedParagraphs) {
  set_text("first\nsecond\nthird");
  ParaFormat2 f;
  f.mask = pfm::kAlignment | pfm::kNumbering | pfm::kStartIndent;
  f.alignment = pfa::kRight;
  f.numbering = kNumberingBullet;
  f.start_indent = 360;
  select(2, 8);  // "first" and "second"
  send(em::kSetParaFormat, 0, reinterpret_cast<LParam>(&f));
  ParaFormat2 got;
  select(0, 12);
  send(em::kGetParaFormat, 0, reinterpret_cast<LParam>(&got));
  EXPECT_TRUE(got.mask & pfm::kAlignment);
  EXPECT_EQ(got.alignment, pfa::kRight);
  EXPECT_EQ(got.numbering, kNumberingBullet);
  select(0, 15);
  send(em::kGetParaFormat, 0, reinterpret_cast<LParam>(&got));
  EXPECT_FALSE(got.mask & pfm::kAlignment);  // "third" is left aligned
}

// A bullet or an alignment chosen with the caret on the empty line after the text's last mark is
// that line's: the control tells it back, words typed there take it, and it goes out with them.
TEST_F(RichEditTest, ParagraphFormatChosenOnTheEmptyLastLineIsKept) {
  struct Case {
    const char* name;
    uint32_t mask;
  };
  for (const Case& c : {Case{"bullet", pfm::kNumbering}, Case{"alignment", pfm::kAlignment},
                        Case{"indent", pfm::kStartIndent}}) {
    SCOPED_TRACE(c.name);
    set_text("Gait\n");
    select(5, 5);
    ParaFormat2 f;
    f.mask = c.mask;
    f.numbering = kNumberingBullet;
    f.alignment = pfa::kCenter;
    f.start_indent = 720;
    send(em::kSetParaFormat, 0, reinterpret_cast<LParam>(&f));
    ParaFormat2 got;
    send(em::kGetParaFormat, 0, reinterpret_cast<LParam>(&got));
    EXPECT_TRUE(got.mask & c.mask);
    EXPECT_EQ(got.numbering, c.mask == pfm::kNumbering ? kNumberingBullet : 0);
    EXPECT_EQ(got.alignment, c.mask == pfm::kAlignment ? pfa::kCenter : pfa::kLeft);
    EXPECT_EQ(got.start_indent, c.mask == pfm::kStartIndent ? 720 : 0);
    type("Knee");
    const RichDocument back = read_rtf(stream_out(sf::kRtf));
    ASSERT_EQ(back.text(), U"Gait\rKnee");
    EXPECT_EQ(back.para_style_at(0), ParaStyle{}) << "the paragraph before keeps its own";
    const ParaStyle& knee = back.para_style_at(7);
    EXPECT_EQ(knee.numbering, got.numbering);
    EXPECT_EQ(knee.alignment, got.alignment);
    EXPECT_EQ(knee.start_indent, got.start_indent);
  }
}

// Enter splits a paragraph into two that both keep its format, as a list goes on from a bulleted
// line: at the end of the last line (with or without a mark after it), at the end of a line
// before others, and in the middle of a line.
TEST_F(RichEditTest, EnterGivesTheNewParagraphTheFormatOfTheOneItSplits) {
  struct Case {
    const char* text;
    int32_t bulleted;  // a position in the bulleted line
    int32_t enter_at;
  };
  for (const Case& c : {Case{"Gait\nKnee", 5, 9}, Case{"Gait\nKnee\n", 5, 9},
                        Case{"Gait\nKnee\nHip", 5, 9}, Case{"Gait\nKnee", 5, 7}}) {
    SCOPED_TRACE(std::string(c.text) + " Enter at " + std::to_string(c.enter_at));
    set_text(c.text);
    select(c.bulleted, c.bulleted);
    ParaFormat2 f;
    f.mask = pfm::kNumbering | pfm::kAlignment;
    f.numbering = kNumberingBullet;
    f.alignment = pfa::kRight;
    send(em::kSetParaFormat, 0, reinterpret_cast<LParam>(&f));
    select(c.enter_at, c.enter_at);
    type("\rHip");
    for (const int32_t at : {c.bulleted, c.enter_at + 1}) {
      ParaFormat2 got;
      select(at, at);
      send(em::kGetParaFormat, 0, reinterpret_cast<LParam>(&got));
      EXPECT_EQ(got.numbering, kNumberingBullet) << "at " << at;
      EXPECT_EQ(got.alignment, pfa::kRight) << "at " << at;
    }
    ParaFormat2 first;
    select(0, 0);
    send(em::kGetParaFormat, 0, reinterpret_cast<LParam>(&first));
    EXPECT_EQ(first.numbering, 0);
  }
}

// Lines put in by the program or pasted as plain text keep the tab stops and indent of the
// paragraph they go into, as lines made by typing Enter do: at the start of an empty text, in the
// middle of a paragraph and at the end of the last one.
TEST_F(RichEditTest, InsertedLinesKeepTheirParagraphsTabStops) {
  ParaFormat2 table;
  table.mask = pfm::kTabStops | pfm::kStartIndent;
  table.tab_count = 2;
  table.tabs[0] = 2835;
  table.tabs[1] = 5670;
  table.start_indent = 360;
  struct Case {
    const char* before;
    int32_t at;
    const char* inserted;
  };
  for (const Case& c :
       {Case{"", 0, "\tLeft\tRight\nCadence\t110\n"}, Case{"name\tvalue", 4, "\t1\nrow\t2\nother"},
        Case{"first\nlast", 10, "\nrow\t2\n"}}) {
    SCOPED_TRACE(std::string("into \"") + c.before + "\"");
    set_text(c.before);
    select(c.at, c.at);
    send(em::kSetParaFormat, 0, reinterpret_cast<LParam>(&table));
    send(em::kReplaceSel, 1, reinterpret_cast<LParam>(c.inserted));
    const int32_t end = c.at + static_cast<int32_t>(std::strlen(c.inserted));
    ParaFormat2 got;
    select(c.at, end);
    send(em::kGetParaFormat, 0, reinterpret_cast<LParam>(&got));
    EXPECT_TRUE(got.mask & pfm::kTabStops) << "the lines share the stops";
    EXPECT_EQ(got.tab_count, 2);
    EXPECT_EQ(got.tabs[1], 5670);
    EXPECT_EQ(got.start_indent, 360);
  }
}

TEST_F(RichEditTest, StreamOutAndInMovesTheRichText) {
  set_text("keep this link");
  CharFormat2 link;
  link.mask = cfm::kLcid | cfm::kUnderline | cfm::kProtected;
  link.effects = cfe::kUnderline | cfe::kProtected;
  link.lcid = 99;
  format(10, 14, link);
  std::string rtf = stream_out(sf::kRtf);
  EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);

  set_text("");
  EditStream s = stream_in(sf::kRtf, rtf);
  EXPECT_EQ(s.error, 0u);
  EXPECT_EQ(text(), "keep this link");
  CharFormat2 f = query(10, 14);
  EXPECT_EQ(f.lcid, 99u);
  EXPECT_TRUE(f.effects & cfe::kProtected);
  EXPECT_EQ(send(em::kGetModify, 0, 0), 0);
  EXPECT_EQ(send(em::kCanUndo, 0, 0), 0);

  // The selection alone, out as plain text and in over the selection.
  select(5, 9);
  EXPECT_EQ(stream_out(sf::kText | sf::kSelection), "this");
  stream_in(sf::kText | sf::kSelection, "that");
  EXPECT_EQ(text(), "keep that link");
}

TEST_F(RichEditTest, LongTextStreamsInChunks) {
  std::string big(20000, 'x');
  stream_in(sf::kText, big);
  EXPECT_EQ(send(em::kGetTextLengthEx, 0, 0), 20000);
  EXPECT_EQ(stream_out(sf::kText).size(), 20000u);
}

TEST_F(RichEditTest, BadRtfLeavesTheTextAsItWas) {
  const std::string deep = "{\\rtf1 " + std::string(100000, '{') + "x";
  set_text("precious");
  EditStream s = stream_in(sf::kRtf, deep);
  EXPECT_NE(s.error, 0u);
  EXPECT_NE(s.error, kStreamEndedEarly);
  EXPECT_EQ(text(), "precious");
}

// A text that does not open as RTF does (a plain text under a rich text's name) is taken as
// plain text, whole or into the selection, its braces and backslashes as they stand.
TEST_F(RichEditTest, TextThatIsNoRtfIsTakenAsPlainText) {
  set_text("precious");
  EditStream s = stream_in(sf::kRtf, "never RTF");
  EXPECT_EQ(s.error, 0u);
  EXPECT_EQ(text(), "never RTF");
  EXPECT_EQ(send(em::kGetModify, 0, 0), 0);
  send(em::kSetSel, 0, 5);
  s = stream_in(sf::kRtf | sf::kSelection, "\\rtf1 {no group}");
  EXPECT_EQ(s.error, 0u);
  EXPECT_EQ(text(), "\\rtf1 {no group} RTF");
}

// RTF that ends inside its groups (a file cut short) is taken up to its end, as the whole text
// or into the selection, and tells so with its error; the text taken whole is not modified.
TEST_F(RichEditTest, RtfCutShortIsTakenUpToItsEnd) {
  set_text("precious");
  EditStream s = stream_in(sf::kRtf, "{\\rtf1 never {\\b closed");
  EXPECT_EQ(s.error, kStreamEndedEarly);
  EXPECT_EQ(text(), "never closed");
  EXPECT_EQ(send(em::kGetModify, 0, 0), 0);
  send(em::kSetSel, 0, 5);
  s = stream_in(sf::kRtf | sf::kSelection, "{\\rtf1 cut");
  EXPECT_EQ(s.error, kStreamEndedEarly);
  EXPECT_EQ(text(), "cut closed");
}

TEST_F(RichEditTest, ParametersAtTheEndsOfTheIntegerRangeAreKeptDrawable) {
  // Damaged files: indents, tabs and rises at either end of the range, read, drawn, written and
  // read again (the sanitizers stop any overflow on the way).
  const char* cases[] = {
      "{\\rtf1 \\li2147483647\\fi1 x\\par}",
      "{\\rtf1 \\fi-2147483648 x\\par}",
      "{\\rtf1 \\li-2147483648\\fi-2147483648\\ri2147483647 x\\par}",
      "{\\rtf1 \\li2147483647\\fi2147483647\\tx2147483647\\tx-2147483648 x\\tab y\\par}",
      "{\\rtf1 \\up2147483647 x\\dn-2147483648 y\\dn2147483647 z\\par}",
  };
  for (const char* rtf : cases) {
    set_text("");
    EditStream s = stream_in(sf::kRtf, rtf);
    EXPECT_EQ(s.error, 0u) << rtf;
    EXPECT_EQ(text().substr(0, 1), "x") << rtf;
    ui::update_window(edit);
    const std::string again = stream_out(sf::kRtf);
    set_text("");
    stream_in(sf::kRtf, again);
    EXPECT_EQ(text().substr(0, 1), "x") << rtf;
    ui::update_window(edit);
    // The paragraph's indent stays where a page can hold it.
    ParaFormat2 para;
    select(0, 0);
    send(em::kGetParaFormat, 0, reinterpret_cast<LParam>(&para));
    EXPECT_LE(std::abs(int64_t{para.start_indent}), int64_t{1} << 21) << rtf;
    EXPECT_LE(std::abs(int64_t{para.offset}), int64_t{1} << 21) << rtf;
  }
}

TEST_F(RichEditTest, ProtectedTextAsksTheParent) {
  set_text("a field b");
  CharFormat2 field;
  field.mask = cfm::kProtected | cfm::kLcid;
  field.effects = cfe::kProtected;
  field.lcid = 5;
  format(2, 7, field);
  select(4, 4);
  told.clear();
  type("X");
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told[0].code, en::kProtected);
  EXPECT_EQ(text(), "a fiXeld b");  // answered 0: the edit goes on

  protected_answer = 1;
  select(3, 5);
  type("\b");
  EXPECT_EQ(text(), "a fiXeld b");  // refused
  select(0, 1);
  type("Z");  // outside the field: nobody is asked
  EXPECT_EQ(text(), "Z fiXeld b");
}

TEST_F(RichEditTest, SelectionChangeIsNotifiedOnce) {
  set_text("abcdef");
  told.clear();
  select(1, 3);
  select(1, 3);
  std::vector<Told> sel;
  for (const Told& t : told) {
    if (t.code == en::kSelChange) sel.push_back(t);
  }
  ASSERT_EQ(sel.size(), 1u);
  EXPECT_EQ(sel[0].range.min, 1);
  EXPECT_EQ(sel[0].range.max, 3);
}

TEST_F(RichEditTest, FindTextSearchesBothWays) {
  set_text("Gait gait GAIT");
  FindTextEx f;
  f.range = {0, -1};
  f.text = "gait";
  EXPECT_EQ(send(em::kFindTextEx, fr::kDown, reinterpret_cast<LParam>(&f)), 0);
  EXPECT_EQ(send(em::kFindTextEx, fr::kDown | fr::kMatchCase, reinterpret_cast<LParam>(&f)), 5);
  EXPECT_EQ(f.found.max, 9);
  f.range = {14, 0};
  EXPECT_EQ(send(em::kFindTextEx, 0, reinterpret_cast<LParam>(&f)), 10);
  f.text = "ait";
  f.range = {0, -1};
  EXPECT_EQ(send(em::kFindTextEx, fr::kDown | fr::kWholeWord, reinterpret_cast<LParam>(&f)), -1);
}

TEST_F(RichEditTest, ReadOnlyRefusesTypingButNotProgramChanges) {
  set_text("fixed");
  send(em::kSetReadOnly, 1, 0);
  select(5, 5);
  type("!");
  EXPECT_EQ(text(), "fixed");
  send(em::kReplaceSel, 0, reinterpret_cast<LParam>(" text"));
  EXPECT_EQ(text(), "fixed text");
}

TEST_F(RichEditTest, LimitRefusesWhatWouldPassIt) {
  send(em::kExLimitText, 0, 5);
  set_text("abcd");
  select(4, 4);
  type("ef");
  EXPECT_EQ(text(), "abcde");
}

TEST_F(RichEditTest, CopyAndPasteKeepFormats) {
  set_text("bold plain ");
  CharFormat2 bold;
  bold.mask = cfm::kBold | cfm::kLcid;
  bold.effects = cfe::kBold;
  bold.lcid = 3;
  format(0, 4, bold);
  select(0, 4);
  send(ui::msg::kCopy, 0, 0);
  ASSERT_TRUE(ui::open_clipboard(edit));
  EXPECT_EQ(ui::clipboard_text().value_or(""), "bold");
  ui::close_clipboard();
  select(11, 11);
  send(ui::msg::kPaste, 0, 0);
  EXPECT_EQ(text(), "bold plain bold");
  CharFormat2 f = query(11, 15);
  EXPECT_TRUE(f.effects & cfe::kBold);
  EXPECT_EQ(f.lcid, 3u);
}

TEST_F(RichEditTest, CharFromPosAndWrapping) {
  set_text("word word word word word word word word word word word word");
  RichEdit* control = RichEdit::from_handle(edit);
  ASSERT_NE(control, nullptr);
  std::vector<int32_t> starts = control->line_starts();
  ASSERT_GT(starts.size(), 1u);  // wrapped at the client width
  EXPECT_EQ(starts[1] % 5, 0);   // at a word's start
  Point origin{1, 2};
  EXPECT_EQ(send(em::kCharFromPos, 0, reinterpret_cast<LParam>(&origin)), 0);
  Point far{299, 2};
  int32_t end_of_first =
      static_cast<int32_t>(send(em::kCharFromPos, 0, reinterpret_cast<LParam>(&far)));
  EXPECT_GT(end_of_first, 10);
  EXPECT_LE(end_of_first, starts[1]);
}

TEST_F(RichEditTest, CaretLineStaysShownAndTheWheelScrolls) {
  select(0, 0);
  for (int i = 0; i < 40; ++i) type("line\n");
  RichEdit* control = RichEdit::from_handle(edit);
  ASSERT_NE(control, nullptr);
  int32_t first = control->first_visible_line();
  EXPECT_GT(first, 20);  // the caret is on the last of 41 lines
  send(ui::msg::kMouseWheel, ui::make_wparam(0, 120), 0);
  EXPECT_EQ(control->first_visible_line(), first - 3);
  select(0, 0);
  EXPECT_EQ(control->first_visible_line(), 0);
  send(ui::msg::kMouseWheel, ui::make_wparam(0, static_cast<uint16_t>(-240)), 0);
  EXPECT_EQ(control->first_visible_line(), 6);
}

TEST_F(RichEditTest, DrawsColouredTextAndTheBackground) {
  send(em::kSetBkgndColor, 0, 0x00E0E0E0);
  set_text("Red text\nBlue");
  CharFormat2 red;
  red.mask = cfm::kColor | cfm::kSize;
  red.text_color = 0x000000FF;
  red.height = 480;
  format(0, 8, red);
  CharFormat2 centre_blue;
  centre_blue.mask = cfm::kColor;
  centre_blue.text_color = 0x00FF0000;
  format(9, 13, centre_blue);
  ParaFormat2 centre;
  centre.mask = pfm::kAlignment;
  centre.alignment = pfa::kCenter;
  select(10, 10);
  send(em::kSetParaFormat, 0, reinterpret_cast<LParam>(&centre));
  ui::update_window(edit);
  std::shared_ptr<gfx::Bitmap> surface = ui::window_surface(edit);
  ASSERT_TRUE(surface);
  int red_pixels = 0, blue_left = 0, blue_middle = 0, background = 0;
  for (int32_t y = 0; y < surface->height(); ++y) {
    for (int32_t x = 0; x < surface->width(); ++x) {
      Color c = surface->pixel(x, y);
      if (c == 0x000000FF) ++red_pixels;
      if (c == 0x00FF0000) (x < 100 ? blue_left : blue_middle) += 1;
      if (c == 0x00E0E0E0) ++background;
    }
  }
  EXPECT_GT(red_pixels, 20);
  EXPECT_GT(blue_middle, 5);
  EXPECT_EQ(blue_left, 0);  // centred
  EXPECT_GT(background, surface->width() * surface->height() / 2);
  // KORVATH_PICTURES names a folder to keep the picture in for a look by eye.
  if (const char* keep = std::getenv("KORVATH_PICTURES")) {
    EXPECT_TRUE(ui::write_window_png(parent, std::string(keep) + "/richedit_colours.png"));
  }
}

}  // namespace
}  // namespace plat::richtext

namespace plat::richtext {
namespace {

// A click follows a link only on the link's own characters: not in the empty space below the
// text that the link ends, nor beside it, yet on every line of a link that wraps.
TEST_F(RichEditTest, OnlyAClickOnTheLinksCharactersIsToldToTheParent) {
  set_text("Gait notes\nsee the knee angles and the hip angles of both sides of the walk");
  RichEdit* control = RichEdit::from_handle(edit);
  ASSERT_NE(control, nullptr);
  const std::vector<int32_t> starts = control->line_starts();
  ASSERT_GE(starts.size(), 3u);  // the second paragraph wraps
  const int32_t length = static_cast<int32_t>(send(em::kGetTextLengthEx, 0, 0));
  CharFormat2 link;
  link.mask = cfm::kLink | cfm::kUnderline;
  link.effects = cfe::kLink | cfe::kUnderline;
  format(starts[1] + 8, length, link);  // "knee ..." to the end of the text
  select(0, 0);

  // A point inside the character at the position, found on the line of the given height.
  auto point_on = [&](int32_t pos, int32_t y) {
    for (int32_t x = 0; x < 300; ++x) {
      Point p{x, y};
      if (send(em::kCharFromPos, 0, reinterpret_cast<LParam>(&p)) == pos + 1)
        return Point{x - 1, y};
    }
    return Point{-1, y};
  };
  // The lines' places: where a point at the left edge first falls on each line's start.
  auto top_of = [&](int32_t line) {
    for (int32_t y = 0; y < 200; ++y) {
      Point p{2, y};
      if (send(em::kCharFromPos, 0, reinterpret_cast<LParam>(&p)) == starts[line]) return y;
    }
    return -1;
  };
  const int32_t line_height = top_of(2) - top_of(1);
  ASSERT_GT(line_height, 0);
  const int32_t second_y = top_of(1) + line_height / 2;
  const int32_t last_y = top_of(static_cast<int32_t>(starts.size()) - 1) + line_height / 2;
  const int32_t below_text = last_y + line_height;
  ASSERT_LT(below_text + line_height, 200);
  const int32_t last_char = length - 1;
  const Point on_link_start = point_on(starts[1] + 9, second_y);
  const Point on_wrapped_part = point_on(last_char - 1, last_y);
  ASSERT_GE(on_link_start.x, 0);
  ASSERT_GE(on_wrapped_part.x, 0);

  struct Case {
    const char* where;
    Point at;
    bool follows;
  };
  const Case cases[] = {
      {"on the link's first line", on_link_start, true},
      {"on the line the link wraps to", on_wrapped_part, true},
      {"just below the text, under the link's last characters",
       {on_wrapped_part.x, below_text},
       false},
      {"far below the text", {on_wrapped_part.x, 190}, false},
      {"beside the link, past the end of its line", {295, last_y}, false},
  };
  for (const Case& c : cases) {
    link_messages.clear();
    ui::inject_click(ui::MouseButton::Left, ui::client_to_screen(edit, c.at));
    ui::pump_pending();
    // Clicks far apart in time, so that no two make a double click.
    clock().advance(2000);
    const bool told_up = std::find(link_messages.begin(), link_messages.end(),
                                   ui::msg::kLButtonUp) != link_messages.end();
    EXPECT_EQ(told_up, c.follows) << c.where;
  }
}

TEST_F(RichEditTest, MouseOverLinkCharactersIsToldToTheParent) {
  set_text("see the knee angles here");
  CharFormat2 link;
  link.mask = cfm::kLink | cfm::kUnderline;
  link.effects = cfe::kLink | cfe::kUnderline;
  format(8, 19, link);
  select(0, 0);
  told.clear();
  const Point on_link = point_in(10);
  const Point off_link = point_in(2);
  ASSERT_GE(on_link.x, 0);
  ASSERT_GE(off_link.x, 0);

  // A click on the link: down and up are both told, with the link's whole run; the click
  // itself still places the caret.
  send(ui::msg::kLButtonDown, 0, ui::make_lparam(on_link.x, on_link.y));
  send(ui::msg::kLButtonUp, 0, ui::make_lparam(on_link.x, on_link.y));
  std::vector<Told> links;
  for (const Told& t : told) {
    if (t.code == en::kLink) links.push_back(t);
  }
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].range.min, 8);
  EXPECT_EQ(links[0].range.max, 19);
  EXPECT_EQ(link_messages, (std::vector<uint32_t>{ui::msg::kLButtonDown, ui::msg::kLButtonUp}));
  EXPECT_EQ(selection().min, selection().max);

  // Elsewhere, or without the link notification asked for, nothing is told.
  link_messages.clear();
  send(ui::msg::kLButtonDown, 0, ui::make_lparam(off_link.x, off_link.y));
  send(ui::msg::kLButtonUp, 0, ui::make_lparam(off_link.x, off_link.y));
  send(em::kSetEventMask, 0, enm::kChange);
  send(ui::msg::kLButtonDown, 0, ui::make_lparam(on_link.x, on_link.y));
  send(ui::msg::kLButtonUp, 0, ui::make_lparam(on_link.x, on_link.y));
  EXPECT_TRUE(link_messages.empty());

  // A parent that answers non-zero keeps the control from handling the button itself.
  send(em::kSetEventMask, 0, enm::kLink);
  select(0, 0);
  link_answer = 1;
  send(ui::msg::kLButtonDown, 0, ui::make_lparam(on_link.x, on_link.y));
  EXPECT_EQ(selection().min, 0);
  link_answer = 0;
  send(ui::msg::kLButtonUp, 0, ui::make_lparam(on_link.x, on_link.y));
}

}  // namespace
}  // namespace plat::richtext
