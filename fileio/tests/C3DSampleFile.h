#pragma once
// An Intel C3D sample file read byte by byte in the test, without the program's reader: the
// numbers and texts of its parameters, its points and its analogue samples, so that what the
// program shows can be checked against the file itself. Integer or float data.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace c3dsample {

class C3DSampleFile {
 public:
  explicit C3DSampleFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (bytes_.size() < 1024) return;
    // Parameter records: name length, group id, name, offset to the next record; a parameter
    // then holds its type, dimensions and values. Groups have negative ids.
    std::map<int, std::string> groups;
    struct Parameter {
      int group;
      std::string name;
      int type;
      std::vector<size_t> dimensions;
      size_t values;
    };
    std::vector<Parameter> parameters;
    size_t at = (static_cast<uint8_t>(bytes_[0]) - 1u) * 512u + 4u;
    while (at + 4 < bytes_.size()) {
      const int name_length = std::abs(static_cast<int8_t>(bytes_[at]));
      const int group = static_cast<int8_t>(bytes_[at + 1]);
      if (name_length == 0) break;
      const std::string name(&bytes_[at + 2], static_cast<size_t>(name_length));
      const size_t next_at = at + 2 + name.size();
      const int16_t next = Int16(next_at);
      if (group < 0) {
        groups[-group] = name;
      } else {
        Parameter p{group, name, static_cast<int8_t>(bytes_[next_at + 2]), {}, 0};
        const size_t dimension_count = static_cast<uint8_t>(bytes_[next_at + 3]);
        for (size_t d = 0; d < dimension_count; ++d)
          p.dimensions.push_back(static_cast<uint8_t>(bytes_[next_at + 4 + d]));
        p.values = next_at + 4 + dimension_count;
        parameters.push_back(p);
      }
      if (next == 0) break;
      at = next_at + static_cast<size_t>(next);
    }
    for (const Parameter& p : parameters) {
      const std::string key = groups[p.group] + ":" + p.name;
      size_t count = 1;
      for (size_t d : p.dimensions) count *= d;
      if (p.type == -1) {
        // Texts: the first dimension is the length of each.
        const size_t length = p.dimensions.empty() ? 1 : p.dimensions[0];
        for (size_t i = 0; length > 0 && i < count / length; ++i) {
          std::string text(&bytes_[p.values + i * length], length);
          text.erase(text.find_last_not_of(std::string(" \0", 2)) + 1);
          texts_[key].push_back(text);
        }
        continue;
      }
      std::vector<double>& values = numbers_[key];
      for (size_t i = 0; i < count; ++i) {
        if (p.type == 1) values.push_back(static_cast<int8_t>(bytes_[p.values + i]));
        if (p.type == 2) values.push_back(Int16(p.values + 2 * i));
        if (p.type == 4) values.push_back(Float(p.values + 4 * i));
      }
    }
  }

  double Number(const std::string& key, size_t i = 0) const {
    auto found = numbers_.find(key);
    return found != numbers_.end() && i < found->second.size() ? found->second[i] : 0.0;
  }
  std::string Text(const std::string& key, size_t i = 0) const {
    auto found = texts_.find(key);
    return found != texts_.end() && i < found->second.size() ? found->second[i] : std::string();
  }
  // The index of the text in the parameter (a point's or channel's label), or -1.
  int IndexOf(const std::string& key, const std::string& text) const {
    auto found = texts_.find(key);
    if (found == texts_.end()) return -1;
    for (size_t i = 0; i < found->second.size(); ++i) {
      if (found->second[i] == text) return static_cast<int>(i);
    }
    return -1;
  }

  // Header words (1-based as the format numbers them).
  size_t FirstFrame() const { return Word(4); }
  size_t LastFrame() const { return Word(5); }
  size_t Frames() const { return LastFrame() - FirstFrame() + 1u; }
  size_t Points() const { return Word(2); }
  size_t SamplesPerFrame() const { return Word(10); }
  size_t Channels() const { return Word(10) ? Word(3) / Word(10) : 0; }
  double PointScale() const { return Float(12); }
  bool FloatData() const { return PointScale() < 0; }
  double PointRate() const { return Float(20); }

  // Point p's coordinate c (0 x, 1 y, 2 z) in stored frame k, in the file's point unit.
  double Point(size_t k, size_t p, size_t c) const {
    const size_t at = FrameStart(k) + (4 * p + c) * WordSize();
    return FloatData() ? Float(at) : Int16(at) * PointScale();
  }
  // Channel c's value at sample s of stored frame k: (word - OFFSET) x SCALE x GEN_SCALE.
  double Analogue(size_t k, size_t s, size_t c) const {
    const size_t at = FrameStart(k) + (4 * Points() + s * Channels() + c) * WordSize();
    const double word = FloatData() ? Float(at) : Int16(at);
    return (word - Number("ANALOG:OFFSET", c)) * Number("ANALOG:SCALE", c) *
           Number("ANALOG:GEN_SCALE", 0);
  }

 private:
  std::vector<char> bytes_;
  std::map<std::string, std::vector<double>> numbers_;
  std::map<std::string, std::vector<std::string>> texts_;

  size_t WordSize() const { return FloatData() ? 4u : 2u; }
  size_t FrameStart(size_t k) const {
    return (Word(9) - 1u) * 512u + k * (4 * Points() + Word(3)) * WordSize();
  }
  uint16_t Word(size_t number) const {
    uint16_t word = 0;
    std::memcpy(&word, &bytes_[2 * (number - 1)], 2);
    return word;
  }
  int16_t Int16(size_t at) const {
    int16_t word = 0;
    std::memcpy(&word, &bytes_[at], 2);
    return word;
  }
  float Float(size_t at) const {
    float f = 0;
    std::memcpy(&f, &bytes_[at], 4);
    return f;
  }
};

}  // namespace c3dsample
