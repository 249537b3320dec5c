/*
 * Holds a text and reads numbers and words out of it. The Extract methods and Parse consume the
 * front of a text together with the blanks that follow, so repeated calls walk through it; the As
 * methods read without changing it. Only the space character counts as a blank when trimming and
 * splitting.
 */
#include "datamodel/VString.h"

#include <cstdlib>
#include <cstring>

#include "datamodel/VMatrix.h"
#include "datamodel/VVector.h"
#include "foundation/VObjectStreamer.h"

namespace {

void TrimLeft(std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  text.erase(0, first == std::string::npos ? text.size() : first);
}

void TrimRight(std::string& text) {
  const size_t last = text.find_last_not_of(' ');
  text.erase(last == std::string::npos ? 0 : last + 1);
}

}  // namespace

const std::string& VString::TypeName() {
  static const std::string name = "string";
  return name;
}

VString::VString(std::string text) : VType(nullptr, kStatusSet), text_(std::move(text)) {}

VString::VString(const char* text) : VString(std::string(text ? text : "")) {}

VString::VString(const VType& other) : VString() { AssignString(other.AsVString(false)); }

std::string VString::ExtractRun(const char* characters) {
  size_t length = 0;
  // The check for '\0' is needed because strchr also finds the terminator of the character list,
  // so an embedded zero would count as part of the run.
  while (length < text_.size() && text_[length] != '\0' && std::strchr(characters, text_[length])) {
    ++length;
  }
  std::string run = text_.substr(0, length);
  text_.erase(0, length);
  TrimLeft(text_);
  return run;
}

// The whole run is removed even where atof stops earlier: "1.5-2 m" gives 1.5 and leaves "m".
double VString::ExtractDouble() { return std::atof(ExtractRun("0123456789.+-E").c_str()); }

int32_t VString::ExtractInt() {
  const std::string run = ExtractRun("0123456789+-");
  // atoi's overflow is undefined; a run too long for 32 bits saturates instead.
  const long long value = std::strtoll(run.c_str(), nullptr, 10);
  // "3000000000" gives 2147483647; strtoll itself saturates, so still longer runs end here too.
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

void VString::RemoveDelimited(const std::string& start, const std::string& end) {
  // Two empty markers would match at once and erase nothing, and the loop would not end.
  if (start.empty() || end.empty()) return;
  for (;;) {
    const size_t from = text_.find(start);
    if (from == std::string::npos) break;
    // Searching behind the start marker lets both markers be the same: "a|x|b" with "|" twice
    // becomes "ab".
    const size_t to = text_.find(end, from + start.size());
    if (to == std::string::npos) break;  // an unclosed span stays as it is
    text_.erase(from, to + end.size() - from);
  }
  TrimRight(text_);
}

std::unique_ptr<VType> VString::Clone() const { return std::make_unique<VString>(*this); }

void VString::Parse(VString& source) {
  // Works on a copy, so that a text may read itself.
  std::string rest = source.text_;
  std::string word;
  const size_t blank = rest.find(' ');
  if (blank == std::string::npos) {
    word = std::move(rest);
    rest.clear();
  } else {
    word = rest.substr(0, blank);
    rest.erase(0, blank);
    TrimLeft(rest);
  }
  // The source is written before text_, so when both are the same object the word is what remains.
  source.text_ = std::move(rest);
  text_ = std::move(word);
  SetUnit(nullptr);
  SetStatus(kStatusSet);
}

double VString::AsDouble() const { return std::atof(text_.c_str()); }

int32_t VString::AsInt() const {
  const long long value = std::strtoll(text_.c_str(), nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

VString VString::AsVString(bool) const { return *this; }

// Each single blank ends a token, so two in a row enclose an empty one that reads as 0: "1  2"
// gives 1, 0, 2. The zeros written first stand wherever the text runs out.
void VString::SplitNumbers(double* out, int count) const {
  for (int i = 0; i < count; ++i) out[i] = 0.0;
  if (text_.empty()) return;
  int index = 0;
  size_t begin = 0;
  while (index < count) {
    const size_t blank = text_.find(' ', begin);
    const std::string token =
        text_.substr(begin, blank == std::string::npos ? std::string::npos : blank - begin);
    out[index++] = std::atof(token.c_str());
    if (blank == std::string::npos || blank + 1 >= text_.size()) break;
    begin = blank + 1;
  }
}

VVector VString::AsVVector() const {
  double numbers[3];
  SplitNumbers(numbers, 3);
  return VVector(numbers[0], numbers[1], numbers[2]);
}

VMatrix VString::AsVMatrix() const {
  double numbers[12];
  SplitNumbers(numbers, 12);
  C3Matrix matrix;
  for (int row = 0; row < 4; ++row) {
    // Numbers fill the matrix row by row, so the fourth to sixth make up row 1.
    matrix[row] = C3Vector(numbers[row * 3], numbers[row * 3 + 1], numbers[row * 3 + 2]);
  }
  return VMatrix(matrix);
}

void VString::Assign(const VType& other) { AssignString(other.AsVString(false)); }

VType& VString::AssignString(const VString& text) {
  text_ = text.text_;
  CopyHead(text);
  return *this;
}

// Only the text is written here, and ReadValue takes back just that.
void VString::WriteValue(VObjectStreamer& stream) const { stream.WriteString(text_); }
void VString::ReadValue(VObjectStreamer& stream) { stream.ReadString(text_); }
