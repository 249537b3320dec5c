#pragma once
// A C3D file on disk, read through a buffer so that the reader's many small reads (one frame at a
// time) cost no system call each.

#include <memory>
#include <string>

#include "fileio/c3d/VC3DInput.h"

class VC3DFileInput final : public VC3DInput {
 public:
  // Opens the file for reading; IsOpen() tells whether that worked.
  explicit VC3DFileInput(const std::string& path);
  ~VC3DFileInput() override;
  VC3DFileInput(const VC3DFileInput&) = delete;
  VC3DFileInput& operator=(const VC3DFileInput&) = delete;

  bool IsOpen() const override { return fd_ >= 0; }
  uint64_t GetLength() const override { return length_; }
  uint64_t GetPosition() const override { return position_; }
  bool Seek(uint64_t position) override;
  size_t Read(void* buffer, size_t count) override;

 private:
  static constexpr size_t kBufferSize = 1 << 16;

  int fd_ = -1;
  uint64_t length_ = 0;
  uint64_t position_ = 0;  // the position the next Read starts at
  // The buffer holds the file's bytes [buffer_start_, buffer_start_ + buffer_fill_).
  std::unique_ptr<char[]> buffer_;
  uint64_t buffer_start_ = 0;
  size_t buffer_fill_ = 0;

  // Reads from the file at an absolute position, retrying short reads; returns the bytes read.
  size_t read_at(uint64_t position, char* out, size_t count);
};
