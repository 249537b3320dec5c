#pragma once
// The mapping file of the GCD import: which named variable of a gait-cycle text file becomes
// which data object (class, value type, unit, description) in which folder of the trial, the
// folders the trial gets, and the named properties handed to the trial's data afterwards.
//
// File: one entry per line, seven fields each ended by ";" and trimmed, then one more ";", so
// every line ends in ";;" with nothing after it. Field 1 is a variable-name pattern, or
// "&GROUPNODE <element type>" for a folder, or "&VARIABLE..." for a property. A pattern
// "prefix[A|B]suffix" matches prefix + suffix (no alternative) or prefix + A + suffix (the
// alternative A, whose first character prefixes the data name); matching is case-sensitive and
// looks only at the variable name up to its first blank.
//
// The file is read as Windows-1252 text, or as UTF-8 when it begins with the UTF-8 mark. A line
// without its seven fields ends the entries there (reported as "File invalid!"); text after the
// final ";;" makes the whole file invalid. A variable entry whose value type, unit or data class
// cannot be made is reported and left out.
//
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class VData;
class VTreeNode;

class VStringToObjectMapper {
 public:
  // One line of the mapping file; `alternative` is filled when the entry is matched.
  struct SFileMapper {
    std::string pattern;      // 1
    std::string type_name;    // 2
    std::string description;  // 3
    std::string unit;         // 4
    std::string data_name;    // 5
    std::string class_name;   // 6
    std::string folder_name;  // 7
    std::string alternative;  // 8
  };

  VStringToObjectMapper();
  ~VStringToObjectMapper();
  VStringToObjectMapper(const VStringToObjectMapper&) = delete;
  VStringToObjectMapper& operator=(const VStringToObjectMapper&) = delete;

  // Appends the file's entries. Throws VExceptionFile when the file does not open or a line
  // carries text after its final ";;".
  void Load(const std::string& path);
  // The folders of the "&GROUPNODE" entries, in file order, each under the first folder named
  // its parent (the root when there is none).
  void CreateGroupNodes(VTreeNode& root);
  // The first entry whose pattern matches, its alternative filled; null when none matches.
  SFileMapper* FindEntry(const std::string& variable_name);
  // Parses the value text into the data object the variable maps to (made in its folder when
  // it is not there yet) and answers it; null when nothing was mapped. Throws VExceptionParse
  // when the entry's folder is not in the tree; a value that cannot be made is reported and
  // answers null, the values before it staying. The text is consumed.
  VData* MapVariable(const std::string& variable_name, std::string& value_text, VTreeNode& root,
                     bool series);
  // Hands the "&VARIABLE" entries' properties, with the first value of the root's data object
  // they name, to every data object of the root's subtree.
  void ApplyVariables(VTreeNode& root);
  bool IsAlternativeUsed() const { return alternative_used_ != 0; }

  const std::vector<std::unique_ptr<SFileMapper>>& GetEntries() const { return entries_; }

  // Whether the pattern matches the name (already cut at its first blank); the alternative that
  // matched goes to `alternative`.
  static bool MatchesPattern(const std::string& pattern, const std::string& name,
                             std::string& alternative);

 private:
  std::vector<std::unique_ptr<SFileMapper>> entries_;
  int32_t alternative_used_ = 0;
};
