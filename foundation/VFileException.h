#pragma once
// A failed file operation of the class library: a cause number (the numbers the system's file
// error texts are keyed by), the platform's error code and the file concerned. Thrown by value,
// caught by reference.

#include <cstdint>
#include <exception>
#include <string>

class VFileException : public std::exception {
 public:
  enum Cause : int32_t {
    none = 0,
    genericException = 1,
    fileNotFound = 2,
    badPath = 3,
    tooManyOpenFiles = 4,
    accessDenied = 5,
    invalidFile = 6,
    removeCurrentDir = 7,
    directoryFull = 8,
    badSeek = 9,
    hardIO = 10,
    sharingViolation = 11,
    lockViolation = 12,
    diskFull = 13,
    endOfFile = 14,
  };

  explicit VFileException(int32_t cause = none, int32_t os_error = -1, std::string file_name = {})
      : m_cause(cause), m_osError(os_error), m_fileName(std::move(file_name)) {}

  const char* what() const noexcept override { return "file error"; }

  int32_t m_cause;
  int32_t m_osError;
  std::string m_fileName;
};
