/*
 * Turns the text of an OBJ file into groups of vertices and faces, with complaints going to the
 * log. Parse loads the file, ParseText clears what the last run left, and ParseStatements passes
 * each keyword to its reader. The Lexer can hold one word pushed back, which lets a reader see the
 * next keyword and leave it to the loop. Vertices wait in a list for the whole file; the first
 * face that uses one adds it to its group, and it belongs to that group from then on.
 */
#include "scene3d/VMeshParserFastOBJ.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <new>
#include <optional>
#include <sstream>

#include "foundation/IProgressDisplay.h"
#include "platform/files/WholeFile.h"
#include "scene3d/VMeshLog.h"
#include "scene3d/VOBJLexeme.h"
#include "scene3d/VVertexData.h"

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
// Brackets and commas part words just as blanks do, so "(1,2,3)" reads as three numbers.
bool IsSeparator(char c) { return IsBlank(c) || c == '(' || c == ')' || c == ','; }

std::string Lowered(std::string word) {
  std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  });
  return word;
}

// The whole word as a finite number; a leading "+" is allowed.
bool WholeDouble(const std::string& word, double& value) {
  const char *begin = word.data(), *end = word.data() + word.size();
  if (begin != end && *begin == '+') {
    ++begin;
    // from_chars takes a minus but no plus, so the plus is stepped over; without this check "+-5"
    // would pass as -5.
    if (begin != end && (*begin == '+' || *begin == '-')) return false;
  }
  if (begin == end) return false;
  const auto [at, error] = std::from_chars(begin, end, value, std::chars_format::general);
  // Comparing with the end refuses "1.5x", and isfinite refuses "inf" and "nan", which from_chars
  // accepts. The value may already be overwritten when the result is false.
  return error == std::errc() && at == end && std::isfinite(value);
}

// The whole word as a 32-bit integer; a leading "+" is allowed.
bool WholeInt(const std::string& word, int32_t& value) {
  const char *begin = word.data(), *end = word.data() + word.size();
  if (begin != end && *begin == '+') {
    ++begin;
    if (begin != end && (*begin == '+' || *begin == '-')) return false;
  }
  if (begin == end) return false;
  const auto [at, error] = std::from_chars(begin, end, value);
  return error == std::errc() && at == end;
}

// One part of a face word: empty or without digits is 0 (no index given); a whole integer is its
// value; anything else (a partial number, one out of range) is refused.
bool FacePart(const std::string& part, int32_t& value) {
  value = 0;
  if (part.empty()) return true;
  if (WholeInt(part, value)) return true;
  // "abc" has no digit and passes as 0, while "12x" is refused although WholeInt has already
  // stored 12; hence the reset below.
  const bool has_digit =
      std::any_of(part.begin(), part.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
  value = 0;
  return !has_digit;
}

constexpr int32_t kMaxMessages = VMeshLog::kMaxMessages;

}  // namespace

// Splits the text into words, knows the keywords and keeps one word pushed back.
class VMeshParserFastOBJ::Lexer {
 public:
  Lexer(const std::string& text, const VOBJLexeme& keywords) : text_(text), keywords_(keywords) {}

  bool AtEnd() const { return at_ >= text_.size(); }
  bool HasPushedWord() const { return pushed_; }
  size_t Position() const { return at_; }
  size_t Length() const { return text_.size(); }
  const std::string& Word() const { return word_; }

  void SkipBlanks() {
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (!IsSeparator(c)) return;
      if (c == '\n') ++lines_;
      ++at_;
    }
  }

  void SkipComments() {
    SkipBlanks();
    while (at_ < text_.size() && text_[at_] == '#') {
      ++at_;
      // "#!" does not start a comment: the position stays on the "!", and the next word begins
      // with it.
      if (at_ < text_.size() && text_[at_] == '!') return;
      while (at_ < text_.size() && text_[at_] != '\n') ++at_;
      if (at_ < text_.size()) ++at_;
      SkipBlanks();
      // Counts the line break that ended the comment, which was stepped over above without
      // SkipBlanks seeing it.
      ++lines_;
    }
  }

  void ReadWord() {
    // The word is empty when the position is at a separator or at the end. Callers skip blanks
    // first, so for them an empty word means the end of the text.
    const size_t start = at_;
    while (at_ < text_.size() && !IsSeparator(text_[at_])) ++at_;
    word_.assign(text_, start, at_ - start);
  }

  // True for a keyword, whose type is then in `type`; a word that is no keyword stays in Word().
  bool NextToken(int32_t& type) {
    if (pushed_) {
      pushed_ = false;
      // A pushed keyword comes back with its known type. A word pushed with -1 was read as plain
      // text, so it is lowered and looked up now.
      if (pushed_type_ != -1) {
        type = pushed_type_;
        return true;
      }
      word_ = Lowered(word_);
    } else {
      SkipComments();
      ReadWord();
      word_ = Lowered(word_);
    }
    type = keywords_.GetType(word_);
    return type != -1;
  }

  // The next read of any kind takes the same word again.
  void PushBack(int32_t type) {
    // The word itself stays in word_, so a push back must come before any other read.
    pushed_type_ = type;
    pushed_ = true;
  }

  // The next word, consumed whatever it holds.
  const std::string& TakeWord() {
    if (pushed_) {
      pushed_ = false;
    } else {
      SkipComments();
      ReadWord();
    }
    return word_;
  }

  bool ReadDouble(double& value) { return WholeDouble(TakeWord(), value); }
  bool ReadInt(int32_t& value) { return WholeInt(TakeWord(), value); }
  bool ReadName(std::string& name) {
    if (AtEnd() && !pushed_) {
      // Cleared so that the caller's message does not quote the word read before.
      word_.clear();
      return false;
    }
    name = Lowered(TakeWord());
    return !name.empty();
  }

  // lines_ counts the breaks passed, from 0: after three breaks the text is "4".
  std::string LineText() const { return std::to_string(lines_ + 1); }

  void SkipStatement() {
    // A statement ends at the next keyword, not at the line's end. That keyword is pushed back for
    // the main loop to take.
    for (;;) {
      if (!pushed_) SkipBlanks();
      if (AtEnd() && !pushed_) return;
      int32_t type = -1;
      if (NextToken(type)) {
        PushBack(type);
        return;
      }
    }
  }

 private:
  // Only references are held, so the text and the keywords must outlive the lexer.
  const std::string& text_;
  const VOBJLexeme& keywords_;
  size_t at_ = 0;
  int32_t lines_ = 0;
  std::string word_;
  int32_t pushed_type_ = -1;
  bool pushed_ = false;
};

VMeshParserFastOBJ::VMeshParserFastOBJ() = default;
VMeshParserFastOBJ::~VMeshParserFastOBJ() = default;

std::string VMeshParserFastOBJ::GetExtension() const { return ".OBJ"; }

void VMeshParserFastOBJ::Parse(const std::string& path, VMeshLog& log, VVertexData& data,
                               IProgressDisplay* progress) {
  std::string text;
  try {
    std::optional<std::string> contents =
        plat::files::read_whole_file(path, plat::files::whole_file_limit::kModel);
    if (!contents) {
      log.AddError("Unable to open file '" + path + "'.\n");
      return;
    }
    text = std::move(*contents);
  } catch (const std::bad_alloc&) {
    log.AddError("Out of memory error in function VMeshParserFastOBJ::Parse()\n");
    return;
  }
  ParseText(text, path, log, data, progress);
}

void VMeshParserFastOBJ::ParseText(const std::string& text, const std::string& path, VMeshLog& log,
                                   VVertexData& data, IProgressDisplay* progress) {
  // Face indices count from the first vertex of a file and the owners point into the data of one
  // run, so nothing may carry over. Scale and axis option stay as set.
  group_name_.clear();
  local_indices_.clear();
  owners_.clear();
  vertices_.clear();
  VOBJLexeme keywords;
  keywords.Build();
  Lexer lexer(text, keywords);
  lexer.SkipBlanks();
  // Blanks alone count as empty. A file of comments alone passes here and ends in ParseStatements
  // without an error.
  if (lexer.AtEnd()) {
    log.AddError("The file '" + path + "' is empty.\n");
    return;
  }
  try {
    ParseStatements(lexer, log, data, progress);
  } catch (const std::bad_alloc&) {
    // Groups and faces read so far stay in the data; the logged error marks the run as failed.
    log.AddError("Out of memory error in function VMeshParserFastOBJ::Parse()\n");
  }
}

void VMeshParserFastOBJ::ParseStatements(Lexer& lexer, VMeshLog& log, VVertexData& data,
                                         IProgressDisplay* progress) {
  // The pushed word is checked too: a keyword that is the file's last word leaves the lexer at the
  // end but still has to be handled. A full log ends the loop.
  while ((!lexer.AtEnd() || lexer.HasPushedWord()) && log.GetCount() < kMaxMessages) {
    int32_t type = -1;
    if (!lexer.NextToken(type)) {
      // Only comments and blanks were left.
      if (lexer.Word().empty() && lexer.AtEnd()) break;
      log.AddError("Whats a '" + lexer.Word() + "'? I'm expecting a keyword.\n");
      // Skips the words that follow as well, so an unknown statement costs one message and not one
      // for each word.
      lexer.SkipStatement();
    } else {
      switch (type) {
        case VOBJLexeme::kVertex:
          ReadVertex(lexer, log);
          break;
        case VOBJLexeme::kNormal:
          ReadNormal(lexer, log);
          break;
        case VOBJLexeme::kFace:
          ReadFace(lexer, log, data);
          break;
        case VOBJLexeme::kGroup:
          ReadGroup(lexer);
          break;
        case VOBJLexeme::kSmoothingGroup:
          ReadSmoothingGroup(lexer, log);
          break;
        case VOBJLexeme::kUseMaterial:
          ReadMaterial(lexer, log);
          break;
        default:
          lexer.SkipStatement();
          break;
      }
      // Reports only when a statement happens to end at a multiple of 100 characters; position 300
      // of 1200 gives 25.
      if (progress && lexer.Length() > 0 && lexer.Position() % 100 == 0) {
        progress->SetProgress(static_cast<uint32_t>(lexer.Position() * 100 / lexer.Length()));
      }
    }
    lexer.SkipBlanks();
  }
}

void VMeshParserFastOBJ::ReadVertex(Lexer& lexer, VMeshLog& log) {
  double xyz[3] = {0.0, 0.0, 0.0};
  bool numbers = true;
  for (double& value : xyz) {
    // A word that is no number is consumed as well, so all three places are checked and reported
    // one by one.
    if (!lexer.ReadDouble(value)) {
      log.AddError("Vertex: '" + lexer.Word() + "' Expecting float.\n");
      numbers = false;
    }
  }
  double w = 0.0;
  if (lexer.ReadDouble(w)) {
    log.AddWarning("Vertex: Ignoring Homogenious coordinate on line " + lexer.LineText() + "\n");
  } else {
    // The word was no fourth number, most often the next keyword. It goes back with -1 because its
    // type has not been looked up.
    lexer.PushBack(-1);
  }
  if (!numbers) {
    lexer.SkipStatement();
    return;
  }
  const double x = scale_ * xyz[0], y = scale_ * xyz[1], z = scale_ * xyz[2];
  // Option 1 keeps the axes. Otherwise the point turns a quarter about x, taking the file's y axis
  // to z: (1, 2, 3) becomes (1, -3, 2).
  vertices_.push_back(axis_option_ == 1 ? C3Vector(x, y, z) : C3Vector(x, -z, y));
  // The three lists grow together, so one index serves them all; -1 and null mean that no face has
  // used the vertex yet.
  local_indices_.push_back(-1);
  owners_.push_back(nullptr);
}

void VMeshParserFastOBJ::ReadNormal(Lexer& lexer, VMeshLog& log) {
  for (int i = 0; i < 3; ++i) {
    double value = 0.0;
    // The numbers are only checked; normals are not kept.
    if (!lexer.ReadDouble(value))
      log.AddError("VertexNormal: '" + lexer.Word() + "' Expecting float.\n");
  }
}

void VMeshParserFastOBJ::ReadSmoothingGroup(Lexer& lexer, VMeshLog& log) {
  int32_t group = 0;
  // The word "off" is accepted in place of a number, and neither is kept.
  if (!lexer.ReadInt(group) && lexer.Word() != "off")
    log.AddError("Smoothing Group: '" + lexer.Word() + "' Expecting group number.\n");
}

void VMeshParserFastOBJ::ReadMaterial(Lexer& lexer, VMeshLog& log) {
  std::string name;
  if (!lexer.ReadName(name)) log.AddError("Material Name: '" + lexer.Word() + "' is not a name.\n");
}

void VMeshParserFastOBJ::ReadGroup(Lexer& lexer) {
  std::string name;
  for (;;) {
    int32_t type = -1;
    // The name runs on to the next keyword, even across lines, and NextToken has lowered its
    // words: "g Left Foot" gives "left foot".
    if (lexer.NextToken(type)) {
      lexer.PushBack(type);
      break;
    }
    if (lexer.Word().empty()) break;  // the end of the file
    if (!name.empty()) name += ' ';
    name += lexer.Word();
  }
  group_name_ = name;
}

void VMeshParserFastOBJ::ReadFace(Lexer& lexer, VMeshLog& log, VVertexData& data) {
  // The face is opened before any index is read, since indices are added one by one to the group's
  // last face. It therefore stays in the data even if an index is refused.
  VObjectData* group = data.StartFace(group_name_);
  if (lexer.AtEnd()) return;
  for (;;) {
    int32_t type = -1;
    if (lexer.NextToken(type)) {
      lexer.PushBack(type);
      return;
    }
    const std::string word = lexer.Word();
    if (word.empty()) return;  // the end of the file
    // vertex[/texture[/normal]], "\" serving as "/" too.
    std::string parts[3];
    size_t part = 0;
    for (char c : word) {
      // Only two separators split the word: "1//3" gives 1, no texture and 3, while "1/2/3/4"
      // leaves "3/4" as the third part, which FacePart refuses.
      if ((c == '/' || c == '\\') && part < 2) {
        ++part;
      } else {
        parts[part] += c;
      }
    }
    int32_t vertex = 0, texture = 0, normal = 0;
    const bool whole =
        FacePart(parts[0], vertex) && FacePart(parts[1], texture) && FacePart(parts[2], normal);
    // A missing index and a written 0 both arrive here as 0 and get a message of their own.
    if (whole && vertex == 0) {
      log.AddError("Face: '" + word +
                   "' There must be a valid vertex index (>1). Line: " + lexer.LineText() + "\n");
      return;
    }
    // The list holds only the vertices read so far, so a face must come after the vertices it
    // names. Negative vertex indices are refused.
    if (!whole || vertex < 0 || normal < 0 || vertex > static_cast<int32_t>(vertices_.size())) {
      log.AddError("Face: '" + word + "' Illegal vertex index at line " + lexer.LineText() + ".\n");
      return;
    }
    const size_t k = static_cast<size_t>(vertex - 1);
    // On its first use a vertex is copied into the face's group and its local index is kept; later
    // faces of that group reuse the index, so the vertex is stored there once. Index 5 in the file
    // is k = 4 here, but may be 0 within its group.
    if (!owners_[k]) {
      owners_[k] = group;
      local_indices_[k] = group->AddVertex(vertices_[k]);
      group->AddIndexToLastFace(local_indices_[k]);
    } else if (owners_[k] == group) {
      group->AddIndexToLastFace(local_indices_[k]);
    } else {
      // The index is left out of the face and reading goes on with the next word.
      log.AddError("Vertices must not be shared between objects.\n");
    }
    lexer.SkipBlanks();
    if (lexer.AtEnd()) return;
  }
}
