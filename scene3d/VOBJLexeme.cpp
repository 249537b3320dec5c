/*
 * Numbers the keywords by their place in one list and answers look-ups from the map Build fills;
 * until then every word is unknown.
 */
#include "scene3d/VOBJLexeme.h"

void VOBJLexeme::Build() {
  if (built_) return;
  built_ = true;
  // The order is the numbering and must agree with the enum Type: "f" stands at 10 and "g" at 21,
  // so a new word belongs at the end.
  static const char* const kKeywords[] = {
      "v",    "vn",     "vt",     "vp",         "cstype",    "deg",      "bmat",
      "step", "p",      "l",      "f",          "curv",      "curv2",    "surf",
      "parm", "trim",   "hole",   "scrv",       "sp",        "end",      "con",
      "g",    "s",      "mg",     "o",          "bevel",     "c_interp", "d_interp",
      "lod",  "usemtl", "mtllib", "shadow_obj", "trace_obj", "ctech",    "stech"};
  int32_t type = 0;
  for (const char* keyword : kKeywords) {
    keywords_.emplace_back(keyword);
    types_.emplace(keyword, type++);
  }
}

bool VOBJLexeme::IsKeyword(const std::string& word) const { return types_.count(word) != 0; }

int32_t VOBJLexeme::GetType(const std::string& word) const {
  const auto found = types_.find(word);
  return found == types_.end() ? -1 : found->second;
}
