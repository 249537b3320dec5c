#pragma once
// The base of the capture system's text file kinds: the header line "!<tag>#<version>" and the
// status of the last header check.
//
// User-interface thread only.

#include <cstdint>
#include <istream>
#include <string>

class CQuelmFile {
 public:
  static constexpr int32_t kStatusNoError = 0;
  static constexpr int32_t kStatusOutOfMemory = 1;
  static constexpr int32_t kStatusBadStream = 2;
  static constexpr int32_t kStatusWrongType = 3;
  static constexpr int32_t kStatusUnknownVersion = 4;
  static constexpr int32_t kStatusBadCamera = 5;
  static constexpr int32_t kStatusBadStructure = 6;

  // Header prefix "!" + tag + "#"; status 0.
  CQuelmFile(const std::string& tag, std::string path);
  virtual ~CQuelmFile();

  // The version number of the header line (0 on failure, the status then says why): status 2
  // for a stream already failed or at its end, 3 for another prefix (case matters), 4 when no
  // number follows it. White space before the number is allowed; anything after it is ignored.
  int32_t ReadHeader(std::istream& input);
  // The text of the status code; "Unknown" for any other value.
  virtual std::string GetStatusText() const;

  int32_t GetStatus() const { return status_; }
  const std::string& GetPath() const { return path_; }
  const std::string& GetHeaderPrefix() const { return header_prefix_; }

  // One line of a text file without its line break (LF or CR LF), Windows-1252 turned into
  // UTF-8; false at the end of the input.
  static bool ReadTextLine(std::istream& input, std::string& line);

 protected:
  std::string header_prefix_;
  std::string path_;
  int32_t status_ = kStatusNoError;
};
