#pragma once
// The open file a C3D reader works on: seek from the start, read, length. The receiver opens it
// and keeps it open across the reading steps.

#include <cstddef>
#include <cstdint>

class VC3DInput {
 public:
  virtual ~VC3DInput() = default;

  // False for a file that failed to open; every read of it then fails.
  virtual bool IsOpen() const = 0;
  virtual uint64_t GetLength() const = 0;
  // The byte position the next Read starts at.
  virtual uint64_t GetPosition() const = 0;
  // Moves to a byte position counted from the start of the file; false when not open. A position
  // past the end is allowed; reads there return nothing.
  virtual bool Seek(uint64_t position) = 0;
  // Reads up to count bytes at the current position and moves past them; returns the number read,
  // fewer than count only at the end of the file.
  virtual size_t Read(void* buffer, size_t count) = 0;
};
