#pragma once
// A C3D file held in memory: the bytes of a file already read, or made by a test.

#include <string>

#include "fileio/c3d/VC3DInput.h"

class VC3DMemoryInput final : public VC3DInput {
 public:
  explicit VC3DMemoryInput(std::string bytes) : bytes_(std::move(bytes)) {}

  bool IsOpen() const override { return true; }
  uint64_t GetLength() const override { return bytes_.size(); }
  uint64_t GetPosition() const override { return position_; }
  bool Seek(uint64_t position) override;
  size_t Read(void* buffer, size_t count) override;

  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
  uint64_t position_ = 0;
};
