#include "units/VUnit.h"

#include <sanitizer/asan_interface.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/AsciiCase.h"
#include "units/VUnitCompound.h"
#include "units/VUnitManager.h"

namespace {

// A shown value within 0.0001 of an integer snaps to it; truncation toward zero decides, as
// for a 32-bit integer, but without its overflow for huge values.
double Snap(double y) {
  const double t = std::trunc(y);
  if (std::trunc(y - 0.0001) < t) return std::floor(y);
  if (std::trunc(y + 0.0001) > t) return std::ceil(y);
  return y;
}

// Blocks of up to 512 bytes in 16-byte steps, carved from 1 MiB slabs (big enough to be mapped
// apart from the heap) and kept on a free list per size once given back; larger ones come from
// the general heap. Slabs are never freed.
class UnitPool {
 public:
  void* Take(size_t size) {
    const size_t slot = SlotOf(size);
    if (slot >= kSlots) return ::operator new(size);
    std::lock_guard<std::mutex> lock(mutex_);
    ++live_;
    void* block = nullptr;
    if (Free* free = free_[slot]) {
      ASAN_UNPOISON_MEMORY_REGION(free, BytesOf(slot));
      free_[slot] = free->next;
      block = free;
    } else {
      const size_t bytes = BytesOf(slot);
      if (left_ < bytes) {
        slabs_.push_back(std::make_unique<std::byte[]>(kSlab));
        next_ = slabs_.back().get();
        left_ = kSlab;
      }
      block = next_;
      next_ += bytes;
      left_ -= bytes;
    }
    return block;
  }
  void Give(void* block, size_t size) {
    const size_t slot = SlotOf(size);
    if (slot >= kSlots) {
      ::operator delete(block, size);
      return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    --live_;
    auto* free = static_cast<Free*>(block);
    free->next = free_[slot];
    free_[slot] = free;
    // A unit used after it was deleted shows as such under the address checker.
    ASAN_POISON_MEMORY_REGION(block, BytesOf(slot));
  }

  // The blocks given out and not given back.
  size_t Live() {
    std::lock_guard<std::mutex> lock(mutex_);
    return live_;
  }

 private:
  struct Free {
    Free* next;
  };
  static constexpr size_t kGrain = 16;
  static constexpr size_t kSlots = 32;
  static constexpr size_t kSlab = 1024 * 1024;
  static size_t SlotOf(size_t size) { return size == 0 ? 0 : (size - 1) / kGrain; }
  static size_t BytesOf(size_t slot) { return (slot + 1) * kGrain; }

  std::mutex mutex_;
  size_t live_ = 0;
  std::array<Free*, kSlots> free_{};
  std::vector<std::unique_ptr<std::byte[]>> slabs_;
  std::byte* next_ = nullptr;
  size_t left_ = 0;
};

// Never destroyed: units still go at exit, after other statics.
UnitPool& Pool() {
  static UnitPool* pool = new UnitPool;
  return *pool;
}

}  // namespace

void* VUnit::operator new(size_t size) { return Pool().Take(size); }

size_t VUnit::CountLive() { return Pool().Live(); }

void VUnit::operator delete(void* block, size_t size) {
  if (block) Pool().Give(block, size);
}

VUnit::VUnit(std::string name, std::string symbol, double scale, VUnit* larger)
    : name_(std::move(name)), symbol_(std::move(symbol)), scale_(scale), larger_(larger) {
  if (larger_) larger_->smaller_ = this;
}

VUnitHold VUnitHold::Adopt(std::unique_ptr<VUnit> unit) {
  VUnitHold hold;
  if (unit) {
    unit->uses_ = 1;
    hold.unit_ = unit.release();
    hold.holds_ = true;
  }
  return hold;
}

VUnit* VUnit::last_read_ = nullptr;

// Units leave their chain as it is: the manager deletes whole chains at once.
VUnit::~VUnit() {
  if (last_read_ == this) last_read_ = nullptr;
}

bool VUnit::IsQuantity(const std::string&) const { return false; }

bool VUnit::Matches(std::string_view text) const {
  return text == symbol_ || plat::ascii_equal_ignoring_case(text, name_);
}

C3Vector VUnit::ToBase(double x, double y, double z) const {
  return C3Vector(ToBase(x), ToBase(y), ToBase(z));
}

C3Vector VUnit::FromBase(double x, double y, double z) const {
  return C3Vector(FromBase(x), FromBase(y), FromBase(z));
}

C3Matrix VUnit::MatrixToBase(const C3Matrix& transform) const {
  C3Matrix out = transform;
  for (int row = 0; row < 4; ++row) out[row] = ToBase(out[row].x, out[row].y, out[row].z);
  return out;
}

C3Matrix VUnit::MatrixFromBase(const C3Matrix& transform) const {
  C3Matrix out = transform;
  for (int row = 0; row < 4; ++row) out[row] = FromBase(out[row].x, out[row].y, out[row].z);
  return out;
}

double VUnit::FromBaseRounded(double base) const { return Snap(FromBase(base)); }

void VUnit::Redefine(std::string name, std::string symbol, double scale, double offset) {
  name_ = std::move(name);
  symbol_ = std::move(symbol);
  scale_ = scale;
  offset_ = offset;
  larger_ = nullptr;
  smaller_ = nullptr;
}

// ---------------------------------------------------------------- arithmetic

VUnit* VUnit::Multiply(VUnit& other) {
  auto generic = std::make_unique<VUnitCompoundGeneric>(*this);
  if (VUnit* resolved = generic->MultiplyBy(other)) return resolved;
  return VUnitManager::Instance().KeepGeneric(std::move(generic));
}

VUnit* VUnit::Divide(VUnit& other) {
  auto generic = std::make_unique<VUnitCompoundGeneric>(*this);
  if (VUnit* resolved = generic->DivideBy(other)) return resolved;
  return VUnitManager::Instance().KeepGeneric(std::move(generic));
}

// ---------------------------------------------------------------- composite text

std::string VUnit::FormatComposite(double value, std::string pattern) {
  VUnit* top = this;
  while (top->larger_) top = top->larger_;
  return top->FormatPart(value, pattern);
}

std::string VUnit::FormatPart(double& value, std::string& pattern) {
  if (pattern.empty()) return {};
  std::string out;
  size_t run = 0;
  if (!symbol_.empty()) {
    while (run < pattern.size() && pattern[run] == symbol_[0]) ++run;
  }
  if (run > 0) {
    const double shown = FromBase(value);
    const double count = std::isfinite(shown) ? std::trunc(shown) : 0.0;
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.0f", count);
    std::string text = digits;
    if (text.size() < run) text.insert(0, run - text.size(), '0');
    out += text;
    value -= count / scale_;

    size_t end = run;
    while (end < pattern.size() && !(pattern[end] >= 'a' && pattern[end] <= 'z')) ++end;
    std::string literal = pattern.substr(run, end - run);
    if (size_t at = literal.find("SYM"); at != std::string::npos) literal.replace(at, 3, symbol_);
    if (size_t at = literal.find("NAME"); at != std::string::npos) literal.replace(at, 4, name_);
    out += literal;
    pattern.erase(0, end);
  }
  if (smaller_) out += smaller_->FormatPart(value, pattern);
  return out;
}
