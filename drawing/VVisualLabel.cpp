/*
 * Keeps, edits and paints one text of a graph, working out placeholders at paint time. The name
 * holds the raw text and unit_ the unit; Draw combines them through ExpandText, so a new unit
 * changes what is shown without touching the name. Edit does not set the name itself but sends the
 * texts to the root as properties, and the label changes when SetProperty is called with the
 * label's own kind. Draw records the painted extent in text_rect_, which HitTest and Erase use, so
 * both follow the last painting.
 */
#include "drawing/VVisualLabel.h"

#include <algorithm>

#include "datamodel/VInteger.h"
#include "datamodel/VString.h"
#include "drawing/ILabelEditor.h"
#include "drawing/VVisualRootNode.h"
#include "drawing/VVisualRuler.h"
#include "drawing/VisualHelpers.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Font.h"
#include "platform/res/ResourceModule.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/DrawingStrings.h"
#include "resources/strings/GraphStrings.h"
#include "units/VUnit.h"

namespace {

using drawing::Text;

namespace ids = resources::ids;

}  // namespace

// Converts points to fiftieths of a point: 8 points give 400. A preference of zero or less falls
// back to 12 points in presentation mode (600) and 8 otherwise (400).
int32_t VVisualLabel::PreferredFontSize() {
  const VPreferences& prefs = VPreferences::Instance();
  const int32_t points =
      prefs.presentation_mode ? prefs.graph_label_size_presentation : prefs.graph_label_size;
  return 50 * (points > 0 ? points : (prefs.presentation_mode ? 12 : 8));
}

VVisualLabel::VVisualLabel() : font_size_(PreferredFontSize()) {}

VVisualLabel::VVisualLabel(const std::string& text, int32_t vertical, int32_t kind)
    : kind_(kind), font_size_(PreferredFontSize()), font_face_("Arial") {
  SetHorizontal(!vertical);
  // The label stretches along its text and keeps its measured size across it: a vertical one grows
  // in height, a horizontal one in width.
  SetStretch(vertical ? 0 : 1, vertical ? 1 : 0);
  SetName(text);
}

const std::string& VVisualLabel::GetClassCode() const {
  static const std::string code = "LAB";
  return code;
}

// A label that is its own root has nobody to ask and gets false. On false the caller's text is
// left as it was, so a default put there beforehand survives.
bool VVisualLabel::AskRoot(int32_t code, std::string& text) {
  VVisual* root = GetRoot();
  if (root == this) return false;
  VString answer;
  if (!root->GetProperty(code, answer)) return false;
  text = answer.GetText();
  return true;
}

std::string VVisualLabel::ExpandText(const std::string& text) {
  if (text == Text(ids::kAxisEmpty)) return {};
  const bool positive = text == Text(ids::kAxisPositiveDescriptor);
  // The descriptor holds both directions in one text, split at the first slash after the first
  // character: "Up/Down" gives "Up" for the positive placeholder and "Down" for the negative one.
  // A descriptor without such a slash shows nothing.
  if (positive || text == Text(ids::kAxisNegativeDescriptor)) {
    VVisual* root = GetRoot();
    // The return value is read the other way round from AskRoot: here 0 means that the descriptor
    // may be used, and any other answer leaves the text empty.
    VString descriptor;
    // An answer of 1 says the traces disagree.
    if (root == this || root->GetProperty(kPropertyDescriptor, descriptor)) return {};
    const std::string& d = descriptor.GetText();
    const size_t slash = d.size() > 1 ? d.find('/', 1) : std::string::npos;
    if (slash == std::string::npos) return {};
    return positive ? d.substr(0, slash) : d.substr(slash + 1);
  }
  if (text == Text(ids::kAxisUnit)) return unit_ ? unit_.get()->GetName() : std::string();
  if (text == Text(ids::kAxisUnitSymbol)) return unit_ ? unit_.get()->GetSymbol() : std::string();
  if (text == Text(ids::kAxisQuantityAndUnit)) {
    if (!unit_) return {};
    return unit_.get()->GetQuantityName() + " (" + unit_.get()->GetName() + ")";
  }
  return text;
}

// ---------------------------------------------------------------- properties and input

int32_t VVisualLabel::GetProperty(int32_t code, VType& value) {
  if (code == kPropertyLabelColour) {
    value.AssignInteger(VInteger(static_cast<int32_t>(GetColour()), nullptr));
    return 1;
  }
  // Kind 0, the kind of a default-made label until a record is loaded, answers to no text code at
  // all, even to code 0.
  if (code != kind_ || kind_ == 0) return 0;
  VString text(GetName());
  text.SetUnit(unit_.get());
  value.Assign(text);
  return 1;
}

void VVisualLabel::SetProperty(int32_t code, const VType& value) {
  if (code == kPropertyLabelColour) {
    SetColour(static_cast<uint32_t>(value.AsInt()));
    Invalidate(kStateContent);
    return;
  }
  // A new title changes nothing in the other labels; they are only marked for repainting.
  if (code == kKindTitle && kind_ != kKindTitle) {
    Invalidate(kStateContent);
    return;
  }
  if (code != kind_ || kind_ == 0) return;
  const VString text(value);
  // This text is a signal that carries a unit, not a text to show. An axis label fetches its
  // stored text from the root again, which brings a placeholder back, and takes the new unit with
  // it. When the root has no stored text, both name and unit stay as they are.
  if (text.GetText() == VVisualRuler::kSetUnitText &&
      (kind_ == kKindXLabel || kind_ == kKindYLabel)) {
    std::string stored;
    if (AskRoot(kind_ == kKindXLabel ? kPropertyStoredXLabel : kPropertyStoredYLabel, stored)) {
      SetName(stored);
      unit_.reset(value.GetUnit());
    }
  } else {
    SetName(text.GetText());
    unit_.reset(value.GetUnit());
  }
  Invalidate(kStateContent);
}

VVisual* VVisualLabel::HitTest(int32_t x, int32_t y) {
  // Only the painted text counts as the label; a click in the blank rest of its area goes through
  // to other visuals.
  return text_rect_.contains(plat::Point{x, y}) ? this : nullptr;
}

bool VVisualLabel::Edit() {
  ILabelEditor* editor = ILabelEditor::Get();
  if (!editor) return false;
  ILabelEditor::Request request;
  // The dialog works in whole points, so the division drops a remainder: 425 fiftieths are offered
  // as 8 points and come back as 400.
  request.size_points = font_size_ / 50;
  request.face = font_face_;
  request.colour = GetColour();
  request.placeholders = {Text(ids::kAxisUnit), Text(ids::kAxisUnitSymbol),
                          Text(ids::kAxisQuantityAndUnit)};
  if (kind_ == kKindYLabel) {
    request.placeholders.insert(request.placeholders.begin(),
                                {Text(ids::kAxisEmpty), Text(ids::kAxisPositiveDescriptor),
                                 Text(ids::kAxisNegativeDescriptor)});
    request.captions = {Text(ids::kTopStringCaption), Text(ids::kMiddleStringCaption),
                        Text(ids::kBottomStringCaption)};
    // A y label edits three texts at once. Only the middle one is its own name; the outer two are
    // properties of the root, and a failed request leaves the dialog's field untouched.
    AskRoot(kPropertyTopString, request.strings[0]);
    request.strings[1] = GetName();
    AskRoot(kPropertyBottomString, request.strings[2]);
  } else if (kind_ == kKindXLabel) {
    request.captions[0] = Text(ids::kLabelCaption);
    request.strings[0] = GetName();
  } else {
    request.captions[0] = Text(ids::kLabelTextCaption);
    request.strings[0] = GetName();
    request.placeholders.clear();
  }
  const bool ok = editor->EditLabel(request);
  if (ok) {
    VVisual* root = GetRoot();
    const auto with_unit = [&](const std::string& text) {
      VString value(text);
      value.SetUnit(unit_.get());
      return value;
    };
    if (kind_ == kKindXLabel) {
      // The stored text is set along with the shown one, because a later unit announcement
      // restores the label from the stored text and would otherwise bring back the old wording.
      root->SetProperty(kPropertyStoredXLabel, with_unit(request.strings[0]));
      root->SetProperty(kKindXLabel, with_unit(request.strings[0]));
    } else if (kind_ == kKindYLabel) {
      root->SetProperty(kPropertyTopString, VString(request.strings[0]));
      root->SetProperty(kPropertyStoredYLabel, with_unit(request.strings[1]));
      root->SetProperty(kKindYLabel, with_unit(request.strings[1]));
      root->SetProperty(kPropertyBottomString, VString(request.strings[2]));
    } else {
      root->SetProperty(kPropertyNewTitle, VString(request.strings[0]));
    }
  }
  font_size_ = std::max(1, request.size_points) * 50;
  font_face_ = request.face;
  SetColour(request.colour);
  if (ok) Invalidate(kStateLayout);
  return ok;
}

int32_t VVisualLabel::OnCommand(uint32_t id, int32_t) {
  const int32_t kind = id == kCommandGraphTitle    ? kKindTitle
                       : id == kCommandGraphAxis   ? kKindYLabel
                       : id == kCommandBottomLabel ? kKindXLabel
                                                   : 0;
  // Each command fits one kind of label, so a command passed to several labels opens the dialog
  // only for the matching one.
  if (kind == 0 || kind != kind_ || !ILabelEditor::Get()) return 0;
  // After a thumbnail page the labels wait for the next normal paint.
  auto* root = dynamic_cast<VVisualRootNode*>(GetRoot());
  if (!root || root->GetPaneMode()) return 0;
  Edit();
  return 1;
}

uint32_t VVisualLabel::OnMouse(int32_t action, uint32_t, int32_t, int32_t) {
  if (action != kMouseLeftDoubleClick) return 0;
  return Edit() ? kMouseUpdateNow : 0;
}

// ---------------------------------------------------------------- layout and drawing

void VVisualLabel::Measure(plat::gfx::DeviceContext& dc) {
  const bool vertical = !IsHorizontal();
  const plat::gfx::Font font = CreateAreaFont(dc, font_size_, vertical, font_face_);
  const plat::gfx::Font previous = dc.select_font(font);
  const plat::Size extent = dc.text_extent(GetName());
  dc.select_font(previous);
  // The extent is measured along the text, so a vertical label swaps it: a text 120 long and 15
  // high needs an area 15 wide and 120 high.
  SetSize(vertical ? plat::Size{extent.cy, extent.cx} : extent);
}

plat::Rect VVisualLabel::Draw(plat::gfx::DeviceContext& dc) {
  const plat::Rect rect = GetRect();
  if (GetState() == kStateClean || rect.is_empty()) return {};
  const bool vertical = !IsHorizontal();
  const plat::gfx::Font font = CreateAreaFont(dc, font_size_, vertical, font_face_);
  const plat::gfx::Font previous_font = dc.select_font(font);
  const plat::Color previous_colour = dc.set_text_color(GetColour());
  const std::string text = ExpandText(GetName());
  const plat::Size size = dc.text_extent(text);
  if (!vertical) {
    int32_t x = rect.left;
    // Alignment 1 puts the text at the right edge and 4 in the middle; other values leave it at
    // the left. With left 100, width 200 and a text 60 wide, the middle is 100 + 100 - 30 = 170.
    if (GetAlignment() == 1) x = rect.right - size.cx;
    if (GetAlignment() == 4) x = rect.left + rect.width() / 2 - size.cx / 2;
    dc.text_out({x, rect.top}, text);
    text_rect_ = {x, rect.top, x + size.cx, rect.top + size.cy};
  } else {
    // Text reads upwards from its lower end.
    int32_t lower = rect.bottom;
    if (GetAlignment() == 2) lower = rect.top + size.cx;
    // The position is the text's lower end, so half the text length is added to the middle. With
    // top 0, height 300 and length 100 it is 200, and the text covers 100 to 200.
    if (GetAlignment() == 4) lower = rect.top + (rect.height() + size.cx) / 2;
    dc.text_out({rect.left, lower}, text);
    int32_t highest = lower - size.cx;
    int32_t lowest = lower;
    std::string top;
    std::string bottom;
    if (AskRoot(kPropertyTopString, top) && AskRoot(kPropertyBottomString, bottom)) {
      const std::string top_text = ExpandText(top);
      const std::string bottom_text = ExpandText(bottom);
      const plat::Size top_size = dc.text_extent(top_text);
      const plat::Size bottom_size = dc.text_extent(bottom_text);
      const int32_t above = (lower - size.cx) - rect.top;
      if (!top_text.empty() && top_size.cx < above) {
        // Centres the top string in the space left above the main text. With 100 pixels free and a
        // string 40 long, its lower end is at 70 and it covers 30 to 70. A string that does not
        // fit is left out rather than run into the main text.
        const int32_t at = rect.top + (above + top_size.cx) / 2;
        dc.text_out({rect.left, at}, top_text);
        highest = std::min(highest, at - top_size.cx);
      }
      const int32_t below = rect.bottom - lower;
      if (!bottom_text.empty() && bottom_size.cx < below) {
        const int32_t at = lower + (below + bottom_size.cx) / 2;
        dc.text_out({rect.left, at}, bottom_text);
        lowest = std::max(lowest, at);
      }
    }
    text_rect_ = {rect.left, highest, rect.right, lowest};
  }
  dc.set_text_color(previous_colour);
  dc.select_font(previous_font);
  return text_rect_;
}

plat::Rect VVisualLabel::Erase(plat::gfx::DeviceContext& dc) {
  if (text_rect_.is_empty()) return {};
  dc.fill_solid_rect(text_rect_, dc.bk_color());
  return text_rect_;
}

// ---------------------------------------------------------------- record

void VVisualLabel::Save(VObjectStreamer& stream) {
  // The unit the rulers announced is kept as the unit of the label's text, so that a placeholder
  // shows the same quantity and unit once the report is read again.
  VString text(GetName());
  text.SetUnit(unit_.get());
  // The name value must carry the unit before the area record is written, since the unit has no
  // field of its own in the label's record.
  SetNameValue(text);
  stream.WriteByte(kLabelRecordVersion);
  VVisualArea::Save(stream);
  stream.WriteShort(static_cast<int16_t>(kind_));
  stream.WriteLong(font_size_);
  stream.WriteString(font_face_);
}

void VVisualLabel::Load(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version == 0 || version > kLabelRecordVersion) stream.FailUnknownVersion(version);
  VVisualArea::Load(stream);
  int16_t kind = 0;
  stream.ReadShort(kind);
  kind_ = kind;
  if (version >= 2) {
    stream.ReadLong(font_size_);
    stream.ReadString(font_face_);
  } else {
    font_size_ = PreferredFontSize();
    font_face_ = "Arial";
  }
  // The unit comes out of the name value, so this has to follow the area's Load.
  unit_.reset(GetNameValue().GetUnit());
  text_rect_ = {};
}
