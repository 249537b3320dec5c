#pragma once
// Numbers as a C3D file stores them. A file is written on one of three processor types:
// 1 Intel (little-endian IEEE floats), 2 DEC (VAX single-precision floats, little-endian 16-bit
// integers) and 3 MIPS (big-endian). This system runs as type 1; the file's type is stored as the
// byte 83 + type ('T', 'U', 'V').
//
// The processor type of the C3D file being read is one process-wide setting, so C3D files are
// read one at a time, on the user-interface thread.

#include <cstddef>
#include <cstdint>

namespace c3d {

inline constexpr int32_t kProcessorIntel = 1;
inline constexpr int32_t kProcessorDec = 2;
inline constexpr int32_t kProcessorMips = 3;

// The processor type of the file being read; 0 when no file is being read.
int32_t GetFileProcessor();
void SetFileProcessor(int32_t processor);

}  // namespace c3d

// Converts count 32-bit floats in place from one processor type to another. Nothing happens when
// the types are equal or either is not 1, 2 or 3. A float whose four bytes are 0 stays 0.
void ConvertProcessorFloats(int32_t from, int32_t to, void* data, size_t count);

// Exchanges the two bytes of each of count 16-bit words in place.
void SwapBytes16(void* data, size_t count);

// ConvertProcessorFloats from the processor type of the file being read to this system's.
void FloatsFromFileProcessor(void* data, size_t count);
