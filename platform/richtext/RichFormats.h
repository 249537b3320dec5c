#pragma once
// The records and numbers of the rich-edit control: its messages, the character and paragraph
// formats with their mask and effect bits, the stream-transfer record and the notifications,
// with the numbers the system's code sends and compares against.
//
// Positions are characters of the control's text, in which a paragraph ends with a carriage
// return (13); a stream moves the text as RTF or as plain bytes.

#include <array>
#include <cstdint>

#include "platform/base/Color.h"
#include "platform/ctl/OwnerDraw.h"
#include "platform/ui/Message.h"

namespace plat::richtext {

// The control's window class, registered by register_rich_edit().
constexpr const char* kClassName = "RichEdit20A";
void register_rich_edit();

namespace em {
constexpr uint32_t kGetSel = 0x00B0;
constexpr uint32_t kSetSel = 0x00B1;
constexpr uint32_t kGetModify = 0x00B8;
constexpr uint32_t kSetModify = 0x00B9;
constexpr uint32_t kReplaceSel = 0x00C2;  // wparam: can be undone; lparam: UTF-8 text
constexpr uint32_t kCanUndo = 0x00C6;
constexpr uint32_t kUndo = 0x00C7;
constexpr uint32_t kEmptyUndoBuffer = 0x00CD;
constexpr uint32_t kSetReadOnly = 0x00CF;
constexpr uint32_t kCharFromPos = 0x00D7;    // lparam: Point*; answers the position
constexpr uint32_t kExGetSel = 0x0434;       // lparam: CharRange*
constexpr uint32_t kExLimitText = 0x0435;    // lparam: the limit in characters
constexpr uint32_t kExSetSel = 0x0437;       // lparam: CharRange*; {0, -1} selects everything
constexpr uint32_t kGetCharFormat = 0x043A;  // wparam: scf::kSelection or 0; lparam: CharFormat2*
constexpr uint32_t kGetEventMask = 0x043B;
constexpr uint32_t kGetParaFormat = 0x043D;  // lparam: ParaFormat2*
constexpr uint32_t kGetSelText = 0x043E;     // lparam: std::string* (UTF-8)
constexpr uint32_t kSetBkgndColor = 0x0443;  // wparam: use the system colour; lparam: colour
constexpr uint32_t kSetCharFormat = 0x0444;  // wparam: scf:: bits; lparam: const CharFormat2*
constexpr uint32_t kSetEventMask = 0x0445;   // lparam: enm:: bits; answers the previous mask
constexpr uint32_t kSetOleCallback = 0x0446;
constexpr uint32_t kSetParaFormat = 0x0447;  // lparam: const ParaFormat2*
constexpr uint32_t kStreamIn = 0x0449;       // wparam: sf:: bits; lparam: EditStream*
constexpr uint32_t kStreamOut = 0x044A;      // wparam: sf:: bits; lparam: EditStream*
constexpr uint32_t kGetTextRange = 0x044B;   // wparam: CharRange*; lparam: std::string*
constexpr uint32_t kFindTextEx = 0x044F;     // wparam: fr:: bits; lparam: FindTextEx*
constexpr uint32_t kRedo = 0x0454;
constexpr uint32_t kCanRedo = 0x0455;
constexpr uint32_t kAutoUrlDetect = 0x045B;
constexpr uint32_t kGetTextLengthEx = 0x045F;
// Our own: the number of the change that Undo (wparam 0) or Redo (wparam 1) would revert or make
// again, 0 when there is none. Each undoable change that starts a step of its own (a run of
// typing is one) gets a number above every earlier one, and keeps it while it moves between
// Undo and Redo; so a caller that lays its own edits beside the text's can tell a new step from
// one undone or redone.
constexpr uint32_t kGetUndoNumber = 0x04F0;
}  // namespace em

namespace en {  // notifications: kChange by kCommand, the rest by kNotify
constexpr uint16_t kChange = 0x0300;
constexpr uint32_t kSelChange = 0x0702;
constexpr uint32_t kProtected = 0x0704;
constexpr uint32_t kLink = 0x070B;
}  // namespace en

namespace enm {
constexpr uint32_t kChange = 0x00000001;
constexpr uint32_t kSelChange = 0x00080000;
constexpr uint32_t kProtected = 0x00200000;
constexpr uint32_t kLink = 0x04000000;
}  // namespace enm

namespace es {  // styles of the control's window
constexpr uint32_t kMultiLine = 0x0004;
constexpr uint32_t kAutoVScroll = 0x0040;
constexpr uint32_t kNoHideSel = 0x0100;
constexpr uint32_t kReadOnly = 0x0800;
constexpr uint32_t kSaveSel = 0x8000;
}  // namespace es

namespace cfm {
constexpr uint32_t kBold = 0x00000001;
constexpr uint32_t kItalic = 0x00000002;
constexpr uint32_t kUnderline = 0x00000004;
constexpr uint32_t kStrikeOut = 0x00000008;
constexpr uint32_t kProtected = 0x00000010;
constexpr uint32_t kLink = 0x00000020;
constexpr uint32_t kLcid = 0x02000000;
constexpr uint32_t kCharset = 0x08000000;
constexpr uint32_t kOffset = 0x10000000;
constexpr uint32_t kFace = 0x20000000;
constexpr uint32_t kColor = 0x40000000;
constexpr uint32_t kSize = 0x80000000;
// The properties the control keeps.
constexpr uint32_t kAll = kBold | kItalic | kUnderline | kStrikeOut | kProtected | kLink | kLcid |
                          kCharset | kOffset | kFace | kColor | kSize;
constexpr uint32_t kEffects = kBold | kItalic | kUnderline | kStrikeOut | kProtected | kLink;
}  // namespace cfm

namespace cfe {
constexpr uint32_t kBold = 0x00000001;
constexpr uint32_t kItalic = 0x00000002;
constexpr uint32_t kUnderline = 0x00000004;
constexpr uint32_t kStrikeOut = 0x00000008;
constexpr uint32_t kProtected = 0x00000010;
constexpr uint32_t kLink = 0x00000020;
constexpr uint32_t kAutoColor = 0x40000000;
}  // namespace cfe

namespace scf {
constexpr uint32_t kDefault = 0x0000;
constexpr uint32_t kSelection = 0x0001;
constexpr uint32_t kAll = 0x0004;
}  // namespace scf

namespace pfm {
constexpr uint32_t kStartIndent = 0x00000001;
constexpr uint32_t kRightIndent = 0x00000002;
constexpr uint32_t kOffset = 0x00000004;
constexpr uint32_t kAlignment = 0x00000008;
constexpr uint32_t kTabStops = 0x00000010;
constexpr uint32_t kNumbering = 0x00000020;
constexpr uint32_t kOffsetIndent = 0x80000000;
constexpr uint32_t kAll =
    kStartIndent | kRightIndent | kOffset | kAlignment | kTabStops | kNumbering;
}  // namespace pfm

namespace pfa {
constexpr uint16_t kLeft = 1;
constexpr uint16_t kRight = 2;
constexpr uint16_t kCenter = 3;
constexpr uint16_t kJustify = 4;
}  // namespace pfa

constexpr uint16_t kNumberingBullet = 1;
constexpr int32_t kMaxTabStops = 32;

namespace sf {
constexpr uint32_t kText = 0x0001;
constexpr uint32_t kRtf = 0x0002;
constexpr uint32_t kSelection = 0x8000;  // replace or write only the selection
}  // namespace sf

namespace fr {
constexpr uint32_t kDown = 0x0001;
constexpr uint32_t kWholeWord = 0x0002;
constexpr uint32_t kMatchCase = 0x0004;
}  // namespace fr

// A range of characters; a max of -1 means the end of the text.
struct CharRange {
  int32_t min = 0;
  int32_t max = 0;
};

// The extended character format: the field order and widths of the system's record (84 bytes),
// so that a format kept by the preferences passes unchanged. Height and offset in twips.
struct CharFormat2 {
  uint32_t size = 84;
  uint32_t mask = 0;
  uint32_t effects = 0;
  int32_t height = 0;
  int32_t offset = 0;
  Color text_color = 0;
  uint8_t charset = 0;
  uint8_t pitch_and_family = 0;
  std::array<char, 32> face_name{};
  uint16_t weight = 0;
  int16_t spacing = 0;
  Color back_color = 0;
  uint32_t lcid = 0;
  uint32_t reserved = 0;
  int16_t style = 0;
  uint16_t kerning = 0;
  uint8_t underline_type = 0;
  uint8_t animation = 0;
  uint8_t revision_author = 0;
  uint8_t reserved_byte = 0;
};
static_assert(sizeof(CharFormat2) == 84);

// The extended paragraph format; indents in twips (the offset of the first line is relative to
// the start indent, the others' start is start indent + offset).
struct ParaFormat2 {
  uint32_t size = sizeof(ParaFormat2);
  uint32_t mask = 0;
  uint16_t numbering = 0;
  uint16_t reserved = 0;
  int32_t start_indent = 0;
  int32_t right_indent = 0;
  int32_t offset = 0;
  uint16_t alignment = pfa::kLeft;
  int16_t tab_count = 0;
  std::array<int32_t, kMaxTabStops> tabs{};
};

// The stream transfer: the callback moves up to `count` bytes into or out of `buffer` and sets
// `done`; it answers 0 to go on, anything else to stop with that error.
using EditStreamCallback = uint32_t (*)(uintptr_t cookie, uint8_t* buffer, int32_t count,
                                        int32_t* done);
struct EditStream {
  uintptr_t cookie = 0;
  uint32_t error = 0;
  EditStreamCallback callback = nullptr;
};
// The error of a stream-in whose RTF ended inside a group (cut short): the control took the text
// it held up to its end.
inline constexpr uint32_t kStreamEndedEarly = 0x80070026;

struct FindTextEx {
  CharRange range;        // where to look; max -1: to the end
  const char* text = "";  // UTF-8
  CharRange found;        // {-1, -1} when not found
};

struct SelChange {
  ctl::NotifyHeader header;
  CharRange range;
  uint16_t type = 0;  // 0: empty selection, 1: text
};
// en::kLink: a mouse message over a run of link characters (cfe::kLink). A non-zero answer
// keeps the control from handling the message itself.
struct EnLink {
  ctl::NotifyHeader header;
  uint32_t message = 0;  // the mouse message
  ui::WParam wparam = 0;
  ui::LParam lparam = 0;
  CharRange range;  // the link characters' run
};
struct ProtectedEdit {
  ctl::NotifyHeader header;
  uint32_t message = 0;  // the message that would change protected text
  ui::WParam wparam = 0;
  ui::LParam lparam = 0;
  CharRange range;
};

}  // namespace plat::richtext
