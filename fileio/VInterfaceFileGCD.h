#pragma once
// The importer of GCD files: text exports of gait-cycle data (normalised curves and scalar
// results). Line 1 begins with "#!DST"; every further line, stripped of leading blanks, is a
// header line ("!" or "$" first: a variable's name, a blank and its count) or one of the value
// lines of the variable before it (a tab counts as a blank, and an exponent may be written "e"
// or "E"); "{*" to "*}" is a comment. A "!" variable with a count above 0 is a series of value
// and deviation pairs. Each variable goes to the mapping file's data object
// (VStringToObjectMapper, loaded from the preference "GCD Mapper File" on the first import through
// this object and kept with it); the trial then gets the frame range 0 to 50 percent of the gait
// cycle and the normalised contexts "Avg", or "Left" and "Right" when any variable matched a side.
// A file of which the mapping takes no variable is refused.
//
// Block of a report stream: version byte 1, the file's path, the file time (64-bit; 32-bit in
// streams of build 207 and before; no block before build 55). The folder's data is stored with
// the report, not read again from the file.
//
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "fileio/VInterfaceFile.h"

class VStringToObjectMapper;

class VInterfaceFileGCD : public VInterfaceFile {
 public:
  static constexpr uint8_t kGCDBlockVersion = 1;
  static constexpr uint16_t kFirstBuildWithBlock = 55;

  VInterfaceFileGCD();
  ~VInterfaceFileGCD() override;

  std::string GetExtension() const override { return ".gcd"; }
  // The file's first line begins with "#!DST"; the extension is not tested.
  bool CanRead(const std::string& path, bool from_node) override;
  std::unique_ptr<VInterface> Clone() const override;
  // 1 when the file was read into the folder, else 0 (the reason shown); what was added before
  // a failure stays in the folder. A file of which no variable was taken into the folder throws
  // VStreamError with the reason, naming the mapping file.
  int32_t Import(VTreeNode& folder) override;
  std::string GetTypeTag() const override { return "GCD"; }
  bool StaysWithFolder() const override { return true; }
  void ReadFrom(VObjectStreamer& stream, VTreeNode& folder) override;
  bool WriteTo(VObjectStreamer& stream, VTreeNode& folder) override;

  // The mapping this importer loaded; null before its first import.
  VStringToObjectMapper* GetMapper() const { return mapper_.get(); }

  // A header line's name (up to the first blank) and count (atoi of the rest; 0 without one).
  static void SplitHeader(const std::string& header, std::string& name, int32_t& count);

 protected:
  VInterfaceFileGCD(const VInterfaceFileGCD& other);

 private:
  // The number of variables the mapping took into the folder.
  int32_t ReadVariables(std::istream& input, uint64_t length, VTreeNode& folder);

  std::unique_ptr<VStringToObjectMapper> mapper_;
  // The mapping file the mapper was loaded from.
  std::string mapper_path_;
};
