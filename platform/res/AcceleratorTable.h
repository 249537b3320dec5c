#pragma once
// Accelerator tables: key strokes bound to command ids. An entry with kAccelVirtualKey names a
// virtual-key code and the modifiers that must be held (exactly those); an entry without it names
// a character code, matched as typed.

#include <cstdint>
#include <span>
#include <vector>

namespace plat::res {

constexpr uint8_t kAccelVirtualKey = 0x01;
constexpr uint8_t kAccelNoInvert = 0x02;
constexpr uint8_t kAccelShift = 0x04;
constexpr uint8_t kAccelControl = 0x08;
constexpr uint8_t kAccelAlt = 0x10;

struct AcceleratorEntry {
  uint8_t flags = 0;
  uint16_t key = 0;
  uint16_t command = 0;
};

struct AcceleratorResource {
  uint32_t id = 0;
  std::span<const AcceleratorEntry> entries;
};

struct KeyStroke {
  uint16_t key = 0;  // virtual-key code, or the character typed
  bool virtual_key = true;
  bool shift = false;
  bool control = false;
  bool alt = false;
};

class AcceleratorTable {
 public:
  AcceleratorTable() = default;
  explicit AcceleratorTable(std::span<const AcceleratorEntry> entries)
      : entries_(entries.begin(), entries.end()) {}

  const std::vector<AcceleratorEntry>& entries() const { return entries_; }
  // The command of the first entry the stroke matches; 0 when none.
  uint16_t translate(const KeyStroke& stroke) const;

 private:
  std::vector<AcceleratorEntry> entries_;
};

}  // namespace plat::res
