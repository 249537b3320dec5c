/*
 * Parses a number, with its unit, or a named constant into one stored value, then hands the
 * remaining text to the base class for the operator and next operand. The value is fixed at parse
 * time except for the frame index, which is rewritten at each evaluation.
 */
#include "derived/expr/VEntityConstant.h"

#include <charconv>
#include <cstring>

#include "datamodel/VDouble.h"
#include "derived/expr/ExpressionText.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"

namespace {

// The characters a number's text is made of; the rest of the token names its unit.
constexpr const char* kNumberCharacters = " -{0123456789.},";

bool IsNumberCharacter(char c) { return c != '\0' && std::strchr(kNumberCharacters, c); }

// The decimal number at the front of the text, read in the C locale as far as it goes; 0 when
// the text does not start with one.
double ReadDecimal(const std::string& text) {
  // from_chars does not skip leading blanks itself.
  size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return 0.0;
  double value = 0.0;
  const char* first = text.data() + start;
  const auto [end, error] =
      std::from_chars(first, text.data() + text.size(), value, std::chars_format::fixed);
  return error == std::errc() ? value : 0.0;
}

}  // namespace

VEntityConstant::VEntityConstant() = default;
VEntityConstant::~VEntityConstant() = default;

std::unique_ptr<VEntity> VEntityConstant::CreateNew() const {
  return std::make_unique<VEntityConstant>();
}

VType* VEntityConstant::GetStoredValue() {
  if (value_) return value_.get();
  return SharedNoValue();
}

bool VEntityConstant::Parse(std::string& text, VTreeNode* context) {
  // The token ends before the first bracket or operator: "10 mm+5" gives "10 mm" and leaves "+5".
  // A unit therefore cannot contain "/".
  const int a = expr_text::FindAnyOf(text, "()*/-+");
  std::string token = a > 0 ? expr_text::Before(text, a) : text;
  text = a > 0 ? expr_text::From(text, a) : std::string();
  expr_text::TrimRight(token);

  if (token == "SAMPLE" || token == "FIELD") {
    value_ = std::make_unique<VDouble>(0.0);
    frame_flag_ = 1;
  } else if (token == "PI") {
    value_ = std::make_unique<VDouble>(3.1415926535);
  } else {
    size_t numeric = 0;
    while (numeric < token.size() && IsNumberCharacter(token[numeric])) ++numeric;
    VUnit* unit = VUnitManager::GetDefaultUnit();
    const std::string unit_text = token.substr(numeric);
    if (!unit_text.empty()) {
      VUnit* found = VUnitManager::Instance().FindUnit(unit_text);
      // Getting the default unit back counts as no match: the letters stay in the token, and the
      // loop below refuses it. For "10 mm" with a known unit, the token shrinks to "10".
      if (found != VUnitManager::GetDefaultUnit()) {
        unit = found;
        token.erase(numeric);
        expr_text::TrimRight(token);
      }
    }
    for (char c : token) {
      if (!IsNumberCharacter(c)) expr_text::Fail(token);
    }
    value_ = std::make_unique<VDouble>(unit->ToBase(ReadDecimal(token)), unit);
  }
  if (!value_->IsSet()) return false;
  return VEntity::Parse(text, context);
}

const VType* VEntityConstant::Evaluate(int32_t frame, int32_t refresh) {
  // Must precede the base call, which applies the sign in place. Frame 7 under a minus is set to 7
  // and turned into -7, and the next evaluation starts again from a fresh index.
  if (frame_flag_) *value_ = VDouble(static_cast<double>(static_cast<uint32_t>(frame)));
  return VEntity::Evaluate(frame, refresh);
}
