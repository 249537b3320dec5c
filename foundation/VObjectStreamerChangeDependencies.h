#pragma once
// The stream that re-points a layout from some trials or data objects to others. Data
// references are texts such as "$/1 1/3 1/LKneeAngles": the prefix "$", the trial's key, the
// keys of the folders below it and the data object's name, joined by "/".
//
// Writing, it collects the references written, each once, in the order met: with the whole-path
// flag 0 the trial part of each ("$/1 1/"), otherwise the whole reference. The texts are written
// as by the file stream.
//
// Reading, the caller fills the found prefixes with what to replace and the replacement prefixes
// with what replaces the found prefix at the same position. A text read that begins with a found
// prefix takes the replacement in its place; the prefix must end where a path component ends (it
// ends in "/", or the text ends or goes on with "/" after it), so that the object "LKnee" does not
// re-point "LKneeAngles". The first prefix that matches decides and a text is re-pointed only
// once, so that two trials can swap places.
//
// User-interface thread only; made on the stack for one pass.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/VObjectStreamerIOStream.h"

class VObjectStreamerChangeDependencies : public VObjectStreamerIOStream {
 public:
  // A reader without progress.
  VObjectStreamerChangeDependencies(std::istream& input, IStreamDocument* document,
                                    int32_t whole_path);
  // A writer without progress and with the byte total 0.
  VObjectStreamerChangeDependencies(std::ostream& output, IStreamDocument* document,
                                    int32_t whole_path);

  VObjectStreamer& DoWriteString(std::string_view text) override;
  VObjectStreamer& DoReadString(std::string& text) override;

  // Writing: the prefixes (or whole references) met. Reading: the prefixes to replace.
  std::vector<std::string>& GetFoundPrefixes() { return found_; }
  const std::vector<std::string>& GetFoundPrefixes() const { return found_; }
  // Reading: the replacement for the found prefix at the same position.
  std::vector<std::string>& GetReplacementPrefixes() { return replacements_; }
  const std::vector<std::string>& GetReplacementPrefixes() const { return replacements_; }
  int32_t GetWholePath() const { return whole_path_; }

  // The trial part of a data reference ("$/1 1/" of "$/1 1/3 1/LKneeAngles"); empty for a text
  // that is not a "$/" reference or names no trial key.
  static std::string TrialPrefixOf(std::string_view reference);

 private:
  void Collect(std::string_view text);

  std::vector<std::string> found_;
  std::vector<std::string> replacements_;
  int32_t whole_path_;
};
