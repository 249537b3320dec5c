#pragma once
// The boxes of the main frame's rich-text format bar: the font-name box (VFontComboBox, control
// 1015) and the point-size box (VSizeComboBox, control 1014), both drop-down combo boxes over a
// shared base (VLocalComboBox). Sizes are held in twips, 20 to the point.
//
// The font box lists each face once, or once per script as "Face (Script)" when the face came
// in several; each entry carries its font item. The faces come from the caller (the system's
// font enumeration), so the box itself does not depend on one.
//
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/ctl/OwnerDraw.h"
#include "platform/fw/Wnd.h"

// Text of a size in twips: "12" for 240, "12.5" for 250; empty for a negative size.
std::string TwipsToPointText(int32_t twips);

class VLocalComboBox : public plat::fw::Wnd {
 public:
  bool Create(uint32_t style, const plat::Rect& rect, plat::Handle parent, uint32_t id);
  void LimitText(int32_t limit);
  int32_t TextLimit() const { return text_limit_; }

  int GetCount() const;
  std::string GetEntryText(int index) const;
  int GetCurSel() const;
  // The first entry that begins with the text (case ignored), -1 when none.
  int FindString(std::string_view text) const;
  // The entry whose text equals the text (case ignored), -1 when none.
  int FindStringExact(std::string_view text) const;
  // The selected entry's text, else the edit text.
  std::string CurrentText() const;

 private:
  int32_t text_limit_ = 0;
};

class VSizeComboBox : public VLocalComboBox {
 public:
  static constexpr int32_t kEmpty = -1;
  static constexpr int32_t kInvalid = -2;

  // Twips of the box's text: kEmpty for no text, kInvalid for anything but a number, 0 for a
  // negative number.
  int32_t GetTwipSize() const;
  // Empties the box; for a face, lists the standard sizes (every face here scales).
  void FillSizeList(std::string_view face);
  // Adds the size unless its text is listed, before the first larger one.
  void InsertSize(int32_t twips);
  // Shows the size unless the text already means it; it is remembered.
  void SetTwipSize(int32_t twips);
  int32_t LastTwipSize() const { return twips_last_; }

 private:
  int32_t twips_last_ = 0;
};

class VFontComboBox : public VLocalComboBox {
 public:
  // Type bits of a font item.
  static constexpr uint32_t kFromDevice = 0x100;
  static constexpr uint32_t kTrueType = 0x200;
  static constexpr uint32_t kDeviceFont = 0x400;
  static constexpr uint8_t kMacCharset = 77;
  static constexpr uint8_t kDefaultCharset = 1;

  struct SFontItem {
    std::string face;
    std::string script;
    uint8_t charset = 0;
    uint8_t pitch_and_family = 0;
    uint32_t type = 0;
  };

  ~VFontComboBox() override;

  // Fills the list from the faces given, keeping what the edit field showed.
  void FillFontList(const std::vector<SFontItem>& faces);
  // Shows the face: the first entry of that face and character set (any set for charset 1),
  // else the exact entry, else the edit text.
  void SelectFont(std::string_view face, uint8_t charset);
  // The item of an entry, null outside the list.
  const SFontItem* ItemAt(int index) const;

 private:
  // False for faces the box never lists (the Macintosh set, vertical "@" variants).
  bool AddFont(const SFontItem& font, std::vector<SFontItem>& recorded) const;
  void FreeItems();

  std::vector<std::unique_ptr<SFontItem>> items_;
};

// The character format the bar and the rich-text view exchange: the fields of the system's
// CHARFORMAT2 that the bar reads and sets (a record of its own, apart from the preferences'
// whole SCharFormat).
struct SFormatBarFormat {
  static constexpr uint32_t kMaskFace = 0x20000000;
  static constexpr uint32_t kMaskCharset = 0x08000000;
  static constexpr uint32_t kMaskSize = 0x80000000;

  uint32_t size = 84;
  uint32_t mask = 0;
  int32_t height = 0;  // twips
  uint8_t charset = 0;
  uint8_t pitch_and_family = 0;
  char face[32] = {};
};

// The record of the format notifications: the header, then the format.
struct SFormatNotify {
  plat::ctl::NotifyHeader header;
  SFormatBarFormat format;
};

// The format bar: the two boxes, speaking to the window that owns the bar through kNotify with
// the bar's id: 4096 applies a format, 4097 asks for the current one (a zero answer means no
// rich text is active).
class VFormatBar {
 public:
  static constexpr uint32_t kBarId = 32818;
  static constexpr uint32_t kFontBoxId = 1015;
  static constexpr uint32_t kSizeBoxId = 1014;
  static constexpr uint32_t kApplyFormat = 4096;
  static constexpr uint32_t kQueryFormat = 4097;

  // Makes the boxes in the parent; notifications go to the owner.
  bool Create(plat::Handle parent, plat::Handle owner);

  VFontComboBox& FontBox() { return font_box_; }
  VSizeComboBox& SizeBox() { return size_box_; }

  // Shows the owner's current format, or disables and empties both boxes without one.
  void SyncToView();
  // What the boxes do when they lose the focus: apply the face, apply the size.
  void ApplyFont();
  void ApplySize();

 private:
  plat::ui::LResult Notify(uint32_t code, SFormatNotify* record = nullptr);

  plat::Handle owner_ = plat::kNullHandle;
  VFontComboBox font_box_;
  VSizeComboBox size_box_;
};
