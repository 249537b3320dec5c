#pragma once
// Packets of the CG stream built byte by byte, as the server writes them, for the protocol and
// client tests.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace cgbytes {

using Bytes = std::vector<uint8_t>;

inline void U8(Bytes& b, uint8_t v) { b.push_back(v); }
inline void U32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void I64(Bytes& b, int64_t v) {
  for (int i = 0; i < 8; ++i)
    b.push_back(static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i)));
}
inline void F32(Bytes& b, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  U32(b, bits);
}
inline void F64(Bytes& b, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  I64(b, static_cast<int64_t>(bits));
}
inline void Str(Bytes& b, const std::string& s) {
  U32(b, static_cast<uint32_t>(s.size()));
  b.insert(b.end(), s.begin(), s.end());
}
inline void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// A section: type (or magic), the body's length, the body.
inline Bytes Section(uint32_t type, const Bytes& body) {
  Bytes b;
  U32(b, type);
  U32(b, static_cast<uint32_t>(body.size()));
  Append(b, body);
  return b;
}

inline Bytes Packet(std::initializer_list<Bytes> items) {
  Bytes payload;
  for (const Bytes& item : items) Append(payload, item);
  return Section(0x1A2B0001u, payload);
}

inline Bytes Item(uint32_t type, const Bytes& body) { return Section(type, body); }

inline Bytes ObjectEnums(std::initializer_list<uint32_t> types) {
  Bytes b;
  U32(b, static_cast<uint32_t>(types.size()));
  for (uint32_t t : types) U32(b, t);
  return Item(100001, b);
}

inline Bytes StreamInfo(int64_t period) {
  Bytes b;
  I64(b, period);
  return Item(1, b);
}

inline Bytes FrameInfo(uint32_t number) {
  Bytes b;
  U32(b, number);
  return Item(5, b);
}

// One subject with one segment "Pelvis" (id 1) and one marker "LASI" (id 7) on it.
inline Bytes SubjectInfo(uint32_t id, const std::string& name) {
  Bytes b;
  U32(b, id);
  Str(b, name);
  U32(b, 1);  // segments
  U32(b, 0);
  U32(b, 1);
  for (float v : {-10.f, -20.f, -30.f, 10.f, 20.f, 30.f}) F32(b, v);
  Str(b, "Pelvis");
  U32(b, 1);  // markers
  U32(b, 7);
  Str(b, "LASI");
  U32(b, 1);  // attachments
  U32(b, 7);
  U32(b, 1);
  return Item(2, b);
}

// One labelled marker of subject 1 at (x, 2x, 3x).
inline Bytes LabeledRecons(uint32_t marker, double x) {
  Bytes b;
  U32(b, 1);
  U32(b, 1);
  U32(b, marker);
  for (int i = 0; i < 8; ++i) U8(b, 0xEE);
  F64(b, x);
  F64(b, 2 * x);
  F64(b, 3 * x);
  for (int i = 0; i < 72; ++i) U8(b, 0xDD);
  U32(b, 0xCCCCCCCCu);
  return Item(6, b);
}

// Subject 1's segment 1 at (x, 0, 0) without rotation.
inline Bytes GlobalSegments(double x) {
  Bytes b;
  U32(b, 1);
  U32(b, 1);
  U32(b, 1);
  F64(b, x);
  F64(b, 0);
  F64(b, 0);
  for (int i = 0; i < 9; ++i) F64(b, i % 4 == 0 ? 1 : 0);
  return Item(9, b);
}

// The sizes of the client's first request and of each request after it.
inline constexpr size_t kFirstRequestSize = 49;
inline constexpr size_t kRequestSize = 17;

// Frame `number` with marker 7 and segment 1 at x = number.
inline Bytes Frame(uint32_t number) {
  return Packet({FrameInfo(number), LabeledRecons(7, number), GlobalSegments(number)});
}

}  // namespace cgbytes
