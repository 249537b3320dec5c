#pragma once
// Damaged copies of a good file for the readers' sweeps: empty, cut short at a table of places,
// with bytes flipped at places a fixed seed chooses, and with 16- and 32-bit fields near the start
// set to huge or negative numbers. The copies are the same on every run, so a failure names a copy
// that can be made again.

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/prompt/Provider.h"

namespace plat::testkit {

// Answers every question as a person who declines it (dialogs are cancelled), counting the
// messages and keeping the last one's text: a damaged file is refused with a message or read.
class DecliningAnswers : public prompt::Provider {
 public:
  int message_box(const prompt::MessageBoxRequest& request) override {
    ++messages;
    last = request.text;
    return prompt::declining_answer(request.buttons);
  }
  int messages = 0;
  std::string last;
};

struct DamagedCopy {
  std::string name;  // what was done, for the failure message
  std::string bytes;
};

struct DamageOptions {
  size_t flips = 48;          // copies with one byte flipped
  size_t cuts = 24;           // copies cut at places spread over the file (besides the first bytes)
  size_t field_bytes = 128;   // fields set to huge or negative numbers within this many bytes
  size_t field_step = 4;      // ... at every this many bytes
  uint32_t seed = 20261215u;  // the flips' places and values
};

inline std::vector<DamagedCopy> damaged_copies(const std::string& good,
                                               const DamageOptions& options = {}) {
  std::vector<DamagedCopy> copies;
  copies.push_back({"empty", std::string()});
  // Cut short: the first bytes one by one, then places spread over the whole file.
  std::vector<size_t> cuts = {1, 2, 3, 4, 5, 7, 8, 12, 16, 24, 32, 48, 64, 100, 128, 256, 512};
  for (size_t i = 1; i <= options.cuts; ++i) cuts.push_back(good.size() * i / (options.cuts + 1));
  cuts.push_back(good.size() > 0 ? good.size() - 1 : 0);
  for (size_t cut : cuts) {
    if (cut >= good.size()) continue;
    copies.push_back({"cut at " + std::to_string(cut), good.substr(0, cut)});
  }
  if (good.empty()) return copies;
  std::mt19937 random(options.seed);
  for (size_t i = 0; i < options.flips; ++i) {
    const size_t at = random() % good.size();
    const auto value = static_cast<char>(random() % 256);
    std::string bytes = good;
    bytes[at] = static_cast<char>(bytes[at] ^ (value == 0 ? 0x80 : value));
    copies.push_back({"byte " + std::to_string(at) + " flipped", std::move(bytes)});
  }
  // Counts and lengths made huge or negative (little-endian; a big-endian field gets huge too).
  const std::string patches[] = {
      std::string("\xff\xff\xff\xff", 4), std::string("\xff\xff\xff\x7f", 4),
      std::string("\x00\x00\x00\x80", 4), std::string("\xff\xff", 2), std::string("\x00\x80", 2)};
  for (size_t at = 0; at < options.field_bytes && at < good.size(); at += options.field_step) {
    for (const std::string& patch : patches) {
      if (at + patch.size() > good.size()) continue;
      std::string bytes = good;
      bytes.replace(at, patch.size(), patch);
      copies.push_back({"field at " + std::to_string(at) + " set to " +
                            std::to_string(patch.size() * 8) + "-bit " +
                            (patch.back() == '\x7f'   ? "largest"
                             : patch.back() == '\x80' ? "negative"
                                                      : "all ones"),
                        std::move(bytes)});
    }
  }
  return copies;
}

// Numbers in a text file (a count, a length, a coordinate) made huge, negative or not numbers at
// all: each of the first `limit` numbers of the text in turn.
inline std::vector<DamagedCopy> damaged_numbers(const std::string& good, size_t limit = 40) {
  std::vector<DamagedCopy> copies;
  const char* replacements[] = {
      "2147483647", "-2147483648", "99999999999999999999", "-1", "1e308", "nan", "0"};
  size_t found = 0;
  for (size_t at = 0; at < good.size() && found < limit;) {
    const bool digit = good[at] >= '0' && good[at] <= '9';
    const bool starts = digit && (at == 0 || !((good[at - 1] >= '0' && good[at - 1] <= '9') ||
                                               good[at - 1] == '.' || good[at - 1] == '-'));
    if (!starts) {
      ++at;
      continue;
    }
    size_t end = at;
    while (end < good.size() && ((good[end] >= '0' && good[end] <= '9') || good[end] == '.')) ++end;
    for (const char* replacement : replacements) {
      std::string bytes = good;
      bytes.replace(at, end - at, replacement);
      copies.push_back(
          {"number at " + std::to_string(at) + " set to " + replacement, std::move(bytes)});
    }
    ++found;
    at = end;
  }
  return copies;
}

}  // namespace plat::testkit
