#pragma once
// An MKR marker-set file: "!MKR#1" or "!MKR#2" on its first line, then the display sets.
//
// Version 2: one rule per line, leading white space skipped and empty lines ignored; "[name]"
// opens a set; a line with "=" defines a segment ("Pelvis = LASI, RASI, LPSI, RPSI"); a line
// with "," links labels (its first field a label) or segments (its first field a segment); any
// other line defines a label and its description. Lines before the first set header belong to a
// set named after the file; a set still empty when the next begins is dropped. The first
// grammar error is shown in a message box with its line number and fails the read (the sets
// completed before it stay).
//
// Version 1: a label count, that many label lines, a link count and that many two-label link
// lines; one set named after the file. Its errors are shown line by line and never stop it.
//
// Lines of any length are read whole.
//
// User-interface thread only.

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "fileio/mkr/CMKRDisplaySet.h"
#include "fileio/mkr/CQuelmFile.h"

class CMKRFile : public CQuelmFile {
 public:
  // The most characters a line may hold. A file with a longer line is refused whole, with a
  // message naming the line: what follows the line would be lost, and a report could not keep
  // such a line.
  static constexpr size_t kLongestLine = 199;

  explicit CMKRFile(std::string path);
  ~CMKRFile() override;

  // Clears the sets and reads the file at the path; true when it was read.
  bool Read();
  // The same on an open text stream. A text a report kept from an earlier import may hold longer
  // lines (`refuse_long_lines` false): the report was saved with them.
  bool ReadFromStream(std::istream& input, bool refuse_long_lines = true);
  // The number of the first line (the header is line 1) of more than kLongestLine characters,
  // read from the stream's position to its end, with its first characters in `start`; 0 when
  // there is none.
  static int32_t FindLongLine(std::istream& input, std::string* start = nullptr);
  void Clear() { sets_.clear(); }
  // Whether the reads that follow show their messages (the default) or only fail: a file looked
  // at without being imported says nothing.
  void SetQuiet(bool quiet) { quiet_ = quiet; }

  int32_t GetDisplaySetCount() const { return static_cast<int32_t>(sets_.size()); }
  // The index must be within the count.
  CMKRDisplaySet* GetDisplaySet(int32_t index) const { return sets_[index].get(); }
  std::string GetDisplaySetName(int32_t index) const { return sets_[index]->GetName(); }
  // The first set of that name, ignoring case; null when none.
  CMKRDisplaySet* FindDisplaySet(const std::string& name) const;

  // Reads the file and fills the arrays from its first set (CMKRDisplaySet::GetAllLinks).
  bool ReadLinkArrays(std::vector<std::string>& labels, std::vector<std::string>& descriptions,
                      std::vector<uint32_t>& pairs);
  // Reads a version 1 body (after the header) straight into the arrays: the labels with their
  // descriptions, and each link whose two names are labels as a pair (the first label's index
  // in the lower 16 bits). True when the stream has not failed.
  static bool ReadVersion1Arrays(std::istream& input, std::vector<std::string>& labels,
                                 std::vector<std::string>& descriptions,
                                 std::vector<uint32_t>& pairs);
  // Writes a version 1 file at the path: the labels (with a tab and the description when there
  // is one) and the pairs whose two indices name labels, counted as written. The file is
  // written beside the path and then renamed onto it, so a failed write leaves the old file.
  bool WriteVersion1(const std::vector<std::string>& labels,
                     const std::vector<std::string>& descriptions,
                     const std::vector<uint32_t>& pairs) const;
  // Writes the display-set file ("!DSC#1") of the named set (ignoring case) at the output path:
  // the template's lines from its second on, then the set's segments, label links and segment
  // links, every label and segment name behind the prefix. False when no set has the name, the
  // template does not exist or the file cannot be written.
  bool WriteDisplaySetFile(const std::string& output_path, const std::string& template_path,
                           const std::string& set_name, const std::string& prefix) const;

  // The file's name without folder and extension.
  std::string GetBaseName() const;

 private:
  bool ReadVersion1(std::istream& input);
  bool ReadVersion2(std::istream& input);

  std::vector<std::unique_ptr<CMKRDisplaySet>> sets_;
  bool quiet_ = false;
};
