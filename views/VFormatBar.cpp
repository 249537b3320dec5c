/*
 * Runs the font and size boxes of a format bar, which keeps no format of its own but talks to its
 * owner through notifications. SyncToView asks the owner for the current format and shows it;
 * ApplyFont and ApplySize read a box, check the entry and send back a format whose mask names the
 * parts to change. Sizes travel in twips, 20 to a point, and are shown in points. The font box
 * ties each list entry to a font record it owns, so that a face listed once per script can still
 * be told apart by its character set.
 */
#include "views/VFormatBar.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/ctl/Control.h"
#include "platform/ctl/ControlMessages.h"
#include "platform/ctl/CustomDraw.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/WindowStyles.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"
#include "resources/strings/ShellStrings.h"

namespace {

namespace cb = plat::ctl::cb;

constexpr int32_t kStandardSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// The sizes are compared first because std::equal reads as many characters from b as a has.
// tolower gets unsigned values, since a negative char is outside its domain.
bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equal_ignoring_case(text.substr(0, prefix.size()), prefix);
}

}  // namespace

// Rounds to the nearest half point: 240 twips give "12", 210 give "10.5", and 235 become 24 half
// points, so "12". A negative size gives an empty text, which SetTwipSize uses to blank the box.
std::string TwipsToPointText(int32_t twips) {
  if (twips < 0) return {};
  const int32_t half_points = (twips + 5) / 10;
  char text[32];
  if (half_points % 2 == 0) {
    std::snprintf(text, sizeof(text), "%ld", static_cast<long>((twips + 5) / 20));
  } else {
    std::snprintf(text, sizeof(text), "%.1f", half_points * 0.5);
  }
  return text;
}

bool VLocalComboBox::Create(uint32_t style, const plat::Rect& rect, plat::Handle parent,
                            uint32_t id) {
  // Must come before the creation, which asks for the control by its class name.
  plat::ctl::register_controls();
  plat::ui::WindowSpec window_spec;
  window_spec.class_name = "ComboBox";
  window_spec.style = style;
  window_spec.rect = rect;
  window_spec.parent = parent;
  window_spec.id = id;
  return create_window(std::move(window_spec));
}

void VLocalComboBox::LimitText(int32_t limit) {
  text_limit_ = limit;
  send(cb::kLimitText, static_cast<plat::ui::WParam>(limit));
}

int VLocalComboBox::GetCount() const {
  return static_cast<int>(plat::ui::send_message(handle(), cb::kGetCount, 0, 0));
}

std::string VLocalComboBox::GetEntryText(int index) const {
  const auto length =
      plat::ui::send_message(handle(), cb::kGetLbTextLen, static_cast<plat::ui::WParam>(index), 0);
  if (length < 0) return {};
  // Room for the terminator the control writes; resize takes it off again.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  plat::ui::send_message(handle(), cb::kGetLbText, static_cast<plat::ui::WParam>(index),
                         reinterpret_cast<plat::ui::LParam>(text.data()));
  text.resize(static_cast<size_t>(length));
  return text;
}

int VLocalComboBox::GetCurSel() const {
  return static_cast<int>(plat::ui::send_message(handle(), cb::kGetCurSel, 0, 0));
}

// Finds the first entry that begins with the text, so "Ari" can find "Arial". An empty text
// matches the first entry of a filled list, which is why FillFontList and ApplyFont test for it
// beforehand.
int VLocalComboBox::FindString(std::string_view text) const {
  for (int i = 0; i < GetCount(); ++i) {
    if (starts_with_ignoring_case(GetEntryText(i), text)) return i;
  }
  return -1;
}

int VLocalComboBox::FindStringExact(std::string_view text) const {
  for (int i = 0; i < GetCount(); ++i) {
    if (equal_ignoring_case(GetEntryText(i), text)) return i;
  }
  return -1;
}

// A selected entry wins over the edit field; typed text counts only while nothing is selected.
// Code that sets a free text must therefore clear the selection first, or this would go on
// returning the old entry.
std::string VLocalComboBox::CurrentText() const {
  const int selected = GetCurSel();
  return selected >= 0 ? GetEntryText(selected) : plat::ui::window_text(handle());
}

// Reads the shown points as twips: "10.5" gives 210. Blank text gives kEmpty, and text that is no
// number or has more than blanks after it, such as "12pt", gives kInvalid. A negative number
// becomes 0, which ApplySize then refuses as too small.
int32_t VSizeComboBox::GetTwipSize() const {
  const std::string text = CurrentText();
  size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  if (at == text.size()) return kEmpty;
  const char* start = text.c_str() + at;
  char* end = nullptr;
  const double points = std::strtod(start, &end);
  if (end == start) return kInvalid;
  for (const char* rest = end; *rest != '\0'; ++rest) {
    if (*rest != ' ' && *rest != '\t') return kInvalid;
  }
  if (points < 0) return 0;
  // Far beyond any valid size; kept within range before the conversion.
  if (points > 1.0e6) return 20000000;
  return static_cast<int32_t>(points * 20);
}

// The sizes are the same for each face; without a face the list stays empty. They are added in
// rising order, which InsertSize relies on.
void VSizeComboBox::FillSizeList(std::string_view face) {
  send(cb::kResetContent);
  if (face.empty()) return;
  for (int32_t points : kStandardSizes) {
    const std::string text = std::to_string(points);
    send(cb::kAddString, 0, reinterpret_cast<plat::ui::LParam>(text.c_str()));
  }
}

// Adds a size not yet listed in front of the first larger one. In the standard list 210 twips pass
// 10 (200) and stop at 11 (220), so "10.5" lands between them; a size above all others goes to the
// end.
void VSizeComboBox::InsertSize(int32_t twips) {
  const std::string text = TwipsToPointText(twips);
  if (FindStringExact(text) >= 0) return;
  int at = 0;
  const int count = GetCount();
  for (; at < count; ++at) {
    const double listed = std::strtod(GetEntryText(at).c_str(), nullptr) * 20;
    if (listed > twips) break;
  }
  send(cb::kInsertString, static_cast<plat::ui::WParam>(at),
       reinterpret_cast<plat::ui::LParam>(text.c_str()));
}

void VSizeComboBox::SetTwipSize(int32_t twips) {
  // When the box already reads as this size its text is left alone, so a typed "12.0" is not
  // rewritten as "12".
  if (twips != GetTwipSize()) {
    const std::string text = TwipsToPointText(twips);
    const int exact = FindStringExact(text);
    if (exact >= 0) {
      send(cb::kSetCurSel, static_cast<plat::ui::WParam>(exact));
    } else {
      // Without a selection CurrentText reads the edit field, so the free text set next is the one
      // that counts.
      send(cb::kSetCurSel, static_cast<plat::ui::WParam>(-1));
      set_text(text);
    }
  }
  twips_last_ = twips;
}

VFontComboBox::~VFontComboBox() = default;

// Looks the entry's data up among the owned records instead of casting it to a pointer, so an
// error value or foreign data gives nullptr. The result lives only until FreeItems.
const VFontComboBox::SFontItem* VFontComboBox::ItemAt(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  const auto data =
      plat::ui::send_message(handle(), cb::kGetItemData, static_cast<plat::ui::WParam>(index), 0);
  for (const auto& item : items_) {
    if (reinterpret_cast<plat::ui::LResult>(item.get()) == data) return item.get();
  }
  return nullptr;
}

// Leaves out faces of the Macintosh character set and those whose name starts with '@', which
// Windows uses for vertical writing.
bool VFontComboBox::AddFont(const SFontItem& font, std::vector<SFontItem>& recorded) const {
  if (font.charset == kMacCharset) return false;
  if (!font.face.empty() && font.face.front() == '@') return false;
  recorded.push_back(font);
  return true;
}

void VFontComboBox::FreeItems() {
  // The list goes first because its entries hold raw pointers to the records destroyed on the next
  // line.
  send(cb::kResetContent);
  items_.clear();
}

void VFontComboBox::FillFontList(const std::vector<SFontItem>& faces) {
  // Taken before FreeItems, which empties the list and with it the selection this text may come
  // from.
  const std::string shown = CurrentText();
  FreeItems();
  std::vector<SFontItem> recorded;
  for (const SFontItem& font : faces) AddFont(font, recorded);
  // The faces are counted before the first is added, because the script is shown only for a face
  // recorded more than once: two records of Arial become "Arial (Western)" and "Arial (Greek)", a
  // single one stays "Arial".
  std::map<std::string, int> times_recorded;
  for (const SFontItem& font : recorded) ++times_recorded[font.face];
  for (const SFontItem& font : recorded) {
    std::string text = font.face;
    if (times_recorded[font.face] > 1 && !font.script.empty()) {
      text += " (" + font.script + ")";
    }
    auto item = std::make_unique<SFontItem>(font);
    const auto index = send(cb::kAddString, 0, reinterpret_cast<plat::ui::LParam>(text.c_str()));
    if (index < 0) continue;
    // The list is sorted, so a later entry can shift this one. The record is tied to the entry
    // through its data, not through matching positions in items_.
    send(cb::kSetItemData, static_cast<plat::ui::WParam>(index),
         reinterpret_cast<plat::ui::LParam>(item.get()));
    items_.push_back(std::move(item));
  }
  const int again = shown.empty() ? -1 : FindString(shown);
  if (again >= 0) {
    send(cb::kSetCurSel, static_cast<plat::ui::WParam>(again));
  } else {
    set_text(shown);
  }
}

void VFontComboBox::SelectFont(std::string_view face, uint8_t charset) {
  // The prefix test lets through entries with a script behind the face; comparing the record's own
  // face then rules out "Arial Black" when "Arial" is sought. The default character set accepts
  // the first record of the face.
  int found = -1;
  for (int i = 0; i < GetCount() && found < 0; ++i) {
    if (!starts_with_ignoring_case(GetEntryText(i), face)) continue;
    const SFontItem* item = ItemAt(i);
    if (item != nullptr && equal_ignoring_case(item->face, face) &&
        (charset == kDefaultCharset || item->charset == charset)) {
      found = i;
    }
  }
  if (found < 0) found = FindStringExact(face);
  if (found >= 0) {
    send(cb::kSetCurSel, static_cast<plat::ui::WParam>(found));
  } else {
    // Shows a face that is not in the list as free text; the old selection has to go first, or
    // CurrentText would still return it.
    send(cb::kSetCurSel, static_cast<plat::ui::WParam>(-1));
    set_text(face);
  }
}

bool VFormatBar::Create(plat::Handle parent, plat::Handle owner) {
  namespace cbs = plat::ctl::cbs;
  namespace ws = plat::ui::ws;
  owner_ = owner;
  // The font list is sorted by the control, the size list is not: as texts, "10" would come before
  // "8". If the font box fails, the size box is not attempted.
  if (!font_box_.Create(ws::kChild | ws::kVisible | plat::res::style::kTabStop | cbs::kDropDown |
                            cbs::kAutoHScroll | cbs::kSort | cbs::kHasStrings,
                        plat::Rect{0, 0, 200, 200}, parent, kFontBoxId) ||
      !size_box_.Create(ws::kChild | ws::kVisible | plat::res::style::kTabStop | cbs::kDropDown,
                        plat::Rect{204, 0, 264, 200}, parent, kSizeBoxId)) {
    return false;
  }
  font_box_.LimitText(32);
  // Four characters are enough for "10.5" and for 1638, the largest whole size ApplySize accepts.
  size_box_.LimitText(4);
  return true;
}

// Fills in the header and sends the record to the owner; the font box is named as sender even when
// the size changed. Without a record a local one is sent, so the owner gets a full record for each
// code. With no owner the result is 0, which SyncToView takes as no format.
plat::ui::LResult VFormatBar::Notify(uint32_t code, SFormatNotify* record) {
  SFormatNotify own;
  SFormatNotify* sent = record != nullptr ? record : &own;
  sent->header = plat::ctl::NotifyHeader{font_box_.handle(), kBarId, code};
  if (owner_ == plat::kNullHandle) return 0;
  return plat::ui::send_message(owner_, plat::ui::msg::kNotify, kBarId,
                                reinterpret_cast<plat::ui::LParam>(sent));
}

void VFormatBar::SyncToView() {
  SFormatNotify query;
  if (Notify(kQueryFormat, &query) == 0) {
    plat::ui::enable_window(font_box_.handle(), false);
    plat::ui::enable_window(size_box_.handle(), false);
    font_box_.send(plat::ctl::cb::kSetCurSel, static_cast<plat::ui::WParam>(-1));
    font_box_.set_text("");
    size_box_.send(plat::ctl::cb::kSetCurSel, static_cast<plat::ui::WParam>(-1));
    size_box_.set_text("");
    return;
  }
  plat::ui::enable_window(font_box_.handle(), true);
  plat::ui::enable_window(size_box_.handle(), true);
  const SFormatBarFormat& format = query.format;
  const uint32_t face_and_set = SFormatBarFormat::kMaskFace | SFormatBarFormat::kMaskCharset;
  // The face is selected only when the owner marks both face and character set as valid; with just
  // one of them the box is blanked.
  if ((format.mask & face_and_set) == face_and_set) {
    const std::string face(format.face, strnlen(format.face, sizeof(format.face)));
    font_box_.SelectFont(face, format.charset);
  } else {
    font_box_.send(plat::ctl::cb::kSetCurSel, static_cast<plat::ui::WParam>(-1));
    font_box_.set_text("");
  }
  // A size the owner does not mark as valid is passed as -1, whose text is empty.
  size_box_.SetTwipSize((format.mask & SFormatBarFormat::kMaskSize) != 0 ? format.height : -1);
}

void VFormatBar::ApplyFont() {
  // Sent before the entry is examined, so the owner receives it even when nothing is applied
  // afterwards.
  Notify(static_cast<uint32_t>(plat::ctl::nm::kKillFocus));
  std::string text = font_box_.CurrentText();
  const int match = text.empty() ? -1 : font_box_.FindString(text);
  // Completes a partly typed name to the first entry that begins with it; a name without a match
  // is sent as typed.
  if (match >= 0) text = font_box_.GetEntryText(match);
  if (text.empty()) return;
  SFormatNotify apply;
  apply.format.mask = SFormatBarFormat::kMaskFace | SFormatBarFormat::kMaskCharset;
  const int exact = font_box_.FindStringExact(text);
  const VFontComboBox::SFontItem* item = exact >= 0 ? font_box_.ItemAt(exact) : nullptr;
  // The record's face is sent, not the entry's text, which may carry a script such as " (Greek)".
  // A typed name without a record goes out with the default character set and pitch and family 0.
  const std::string face = item != nullptr ? item->face : text;
  // At most 31 characters and the terminator.
  face.copy(apply.format.face, sizeof(apply.format.face) - 1);
  apply.format.charset = item != nullptr ? item->charset : VFontComboBox::kDefaultCharset;
  apply.format.pitch_and_family = item != nullptr ? item->pitch_and_family : 0;
  Notify(kApplyFormat, &apply);
}

void VFormatBar::ApplySize() {
  Notify(static_cast<uint32_t>(plat::ctl::nm::kKillFocus));
  const int32_t twips = size_box_.GetTwipSize();
  if (twips == VSizeComboBox::kInvalid) {
    plat::prompt::message_box(resources::ids::kShellInvalidNumber, plat::prompt::kOk,
                              plat::prompt::kIconInformation);
    return;
  }
  if (twips == VSizeComboBox::kEmpty) return;
  // The limits are 1 and 1638 points: 1638 times 20 is 32760. A typed "0.5" gives 10 twips and is
  // refused with a message, while an empty box above ends without one.
  if (twips < 20 || twips > 32760) {
    plat::prompt::message_box(resources::ids::kShellInvalidFontSize, plat::prompt::kOk,
                              plat::prompt::kIconInformation);
    return;
  }
  SFormatNotify apply;
  apply.format.mask = SFormatBarFormat::kMaskSize;
  apply.format.height = twips;
  Notify(kApplyFormat, &apply);
}
