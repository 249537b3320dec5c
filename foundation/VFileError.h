#pragma once
// A file error as the file classes report it: a cause number and the file concerned. The cause
// numbers are the ones stored and compared throughout the system.

#include <cstdint>
#include <string>

struct VFileError {
  enum Cause : int32_t {
    kNone = 0,
    kGeneric = 1,
    kFileNotFound = 2,
    kBadPath = 3,
    kTooManyOpenFiles = 4,
    kAccessDenied = 5,
    kInvalidFile = 6,
    kRemoveCurrentDir = 7,
    kDirectoryFull = 8,
    kBadSeek = 9,
    kHardIO = 10,
    kSharingViolation = 11,
    kLockViolation = 12,
    kDiskFull = 13,
    kEndOfFile = 14,
  };

  int32_t cause = kNone;
  std::string file_name;
};
