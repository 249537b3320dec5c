/*
 * Builds a C3D file in memory as a byte string: a 512-byte header, a parameter section padded to
 * whole 512-byte blocks, then the frames. The Add methods only collect groups, parameters and
 * frames in this machine's number format. Write and Section turn them into the chosen processor's
 * bytes, so the public settings can change between calls and still take effect. A group must be
 * added before a parameter that names it.
 */
#include "fileio/tests/C3DTestWriter.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

#include "fileio/c3d/C3DNumberFormat.h"

namespace c3dtest {

// Low byte first, except on processor 3, which takes the high byte first: 0x0105 becomes 05 01, or
// 01 05 there.
std::string Word(int32_t processor, uint16_t value) {
  std::string out(2, '\0');
  out[0] = static_cast<char>(value & 0xFF);
  out[1] = static_cast<char>(value >> 8);
  if (processor == 3) std::swap(out[0], out[1]);
  return out;
}

std::string Float(int32_t processor, float value) {
  std::string out(4, '\0');
  std::memcpy(out.data(), &value, 4);
  ConvertProcessorFloats(1, processor, out.data(), 1);
  return out;
}

void C3DTestWriter::AddGroup(const std::string& name, const std::string& description) {
  groups_.push_back({name, description});
}

// Numbers start at 1, and a repeated name finds the first group that has it. Throws when the group
// has not been added yet.
int8_t C3DTestWriter::GroupNumber(const std::string& name) const {
  for (size_t i = 0; i < groups_.size(); ++i) {
    if (groups_[i].name == name) return static_cast<int8_t>(i + 1);
  }
  throw std::logic_error("no group " + name);
}

void C3DTestWriter::Add(const std::string& group, const std::string& name, int8_t type,
                        std::vector<uint8_t> dimensions, std::vector<uint8_t> data) {
  parameters_.push_back({GroupNumber(group), name, type, std::move(dimensions), std::move(data)});
}

void C3DTestWriter::AddStrings(const std::string& group, const std::string& name,
                               const std::vector<std::string>& strings) {
  // Starting at 1 keeps the length dimension above zero when the strings are all empty. For
  // "Cadence" and "" the length is 7, the second string becomes seven blanks and the dimensions
  // are (7, 2).
  size_t length = 1;
  for (const auto& s : strings) length = std::max(length, s.size());
  std::string chars;
  for (const auto& s : strings) chars += s + std::string(length - s.size(), ' ');
  AddChars(group, name, chars,
           {static_cast<uint8_t>(length), static_cast<uint8_t>(strings.size())});
}

void C3DTestWriter::AddChars(const std::string& group, const std::string& name,
                             const std::string& chars, const std::vector<uint8_t>& dimensions) {
  Add(group, name, -1, dimensions, std::vector<uint8_t>(chars.begin(), chars.end()));
}

void C3DTestWriter::AddInts(const std::string& group, const std::string& name,
                            const std::vector<int16_t>& values, std::vector<uint8_t> dimensions) {
  // A single value without dimensions stays a scalar with no dimension bytes; other counts become
  // one dimension. Dimensions that are passed in are not checked against the number of values.
  if (dimensions.empty() && values.size() != 1) dimensions = {static_cast<uint8_t>(values.size())};
  std::vector<uint8_t> data(values.size() * 2);
  std::memcpy(data.data(), values.data(), data.size());
  Add(group, name, 2, std::move(dimensions), std::move(data));
}

// Skips the group lookup, so an unknown number does not throw. Unlike AddInts, a single value gets
// a dimension of 1 here.
void C3DTestWriter::AddIntsToGroupNumber(int8_t group, const std::string& name,
                                         const std::vector<int16_t>& values) {
  std::vector<uint8_t> data(values.size() * 2);
  std::memcpy(data.data(), values.data(), data.size());
  parameters_.push_back({group, name, 2, {static_cast<uint8_t>(values.size())}, std::move(data)});
}

void C3DTestWriter::AddFloats(const std::string& group, const std::string& name,
                              const std::vector<float>& values, std::vector<uint8_t> dimensions) {
  if (dimensions.empty() && values.size() != 1) dimensions = {static_cast<uint8_t>(values.size())};
  std::vector<uint8_t> data(values.size() * 4);
  std::memcpy(data.data(), values.data(), data.size());
  Add(group, name, 4, std::move(dimensions), std::move(data));
}

void C3DTestWriter::AddBytes(const std::string& group, const std::string& name,
                             const std::vector<uint8_t>& values, std::vector<uint8_t> dimensions) {
  if (dimensions.empty() && values.size() != 1) dimensions = {static_cast<uint8_t>(values.size())};
  Add(group, name, 1, std::move(dimensions), values);
}

void C3DTestWriter::AddFrame(const std::vector<PointSample>& points,
                             const std::vector<float>& analog) {
  // Both lists grow together because Write uses one frame index for both; a frame without analogue
  // values still adds an empty entry.
  frames_.push_back(points);
  analog_.push_back(analog);
}

std::string C3DTestWriter::Section() const {
  std::vector<std::string> records;
  for (size_t g = 0; g < groups_.size(); ++g) {
    std::string body;
    body += static_cast<char>(groups_[g].description.size());
    body += groups_[g].description;
    body += std::string(recordPadding, '\0');
    std::string record;
    record += static_cast<char>(groups_[g].name.size());
    // A group's number is stored negative and a parameter's group number as given, which tells the
    // two kinds of record apart.
    record += static_cast<char>(-static_cast<int8_t>(g + 1));
    record += groups_[g].name;
    // The offset counts from its own first byte, hence the 2 added to the body.
    record += Word(processor, static_cast<uint16_t>(body.size() + 2));
    records.push_back(record + body);
  }
  for (const Parameter& p : parameters_) {
    std::string body;
    body += static_cast<char>(p.type);
    body += static_cast<char>(p.dimensions.size());
    for (uint8_t d : p.dimensions) body += static_cast<char>(d);
    std::string data(p.data.begin(), p.data.end());
    // Only processor 3 needs its integers swapped; the other two share the low-byte-first order.
    if (p.type == 2 && processor == 3) SwapBytes16(data.data(), data.size() / 2);
    if (p.type == 4) ConvertProcessorFloats(1, processor, data.data(), data.size() / 4);
    body += data;
    // Matches on the name alone, so parameters of this name in several groups all lose the byte.
    const bool bare = p.name == withoutDescription;
    if (!bare) {
      body += '\0';  // no description
      body += std::string(recordPadding, '\0');
    }
    std::string record;
    record += static_cast<char>(p.name.size());
    record += static_cast<char>(p.group);
    record += p.name;
    // A scalar integer has a 5-byte body (type, dimension count, two data bytes, description
    // length), so its offset is 7. Bare, it is 6, and an offsetChange of -1 makes it 5, one byte
    // before the data end.
    record += Word(processor, static_cast<uint16_t>(static_cast<int>(body.size()) + 2 +
                                                    (bare ? offsetChange : 0)));
    records.push_back(record + body);
  }
  if (lastOffsetZero && !records.empty()) {
    std::string& last = records.back();
    // The offset follows the length byte, the number byte and the name.
    const size_t offset_at = 2 + static_cast<uint8_t>(last[0]);
    last[offset_at] = last[offset_at + 1] = 0;
  }
  std::string section;
  for (const auto& r : records) section += r;
  section += '\0';
  // Rounds up, counting the four bytes put before the records: 508 bytes of records fill one
  // block, 509 need two.
  const size_t blocks = (section.size() + 4 + 511) / 512;
  std::string out;
  out += '\x01';
  out += '\x50';
  out += static_cast<char>(blocks);
  out += static_cast<char>(83 + processor);
  out += section;
  out.resize(blocks * 512, '\0');
  return out;
}

uint32_t C3DTestWriter::DataStart() const {
  return static_cast<uint32_t>(kParameterStart + Section().size());
}

std::string C3DTestWriter::Write() const {
  const std::string section = Section();
  // Blocks are counted from 1, so a one-block section puts the data in block 3.
  const uint32_t data_block = static_cast<uint32_t>((kParameterStart + section.size()) / 512 + 1);
  const uint16_t points = static_cast<uint16_t>(
      headerPointCount >= 0 ? headerPointCount : (frames_.empty() ? 0 : frames_[0].size()));
  const size_t analog_values = analog_.empty() ? 0 : analog_[0].size();
  const uint16_t channels =
      static_cast<uint16_t>(analogSamplesPerFrame == 0 ? 0 : analog_values / analogSamplesPerFrame);

  std::string header(512, '\0');
  // Header words are 16 bits wide and numbered from 1; a float put at word 7 also fills word 8.
  auto put = [&](int word, const std::string& bytes) {
    header.replace(static_cast<size_t>(2 * (word - 1)), bytes.size(), bytes);
  };
  header[0] = 2;
  header[1] = 0x50;
  put(2, Word(processor, points));
  put(3, Word(processor, static_cast<uint16_t>(analog_values)));
  put(4, Word(processor, firstFrame));
  // The last frame is inclusive: nine frames from frame 3 end at 11.
  put(5, Word(processor, static_cast<uint16_t>(firstFrame + frames_.size() - 1)));
  put(7, Float(processor, floatData ? -std::fabs(scale) : std::fabs(scale)));
  put(9, Word(processor, static_cast<uint16_t>(data_block)));
  put(10, Word(processor, analogSamplesPerFrame));
  put(11, Float(processor, frameRate));
  put(150, Word(processor, word150));
  (void)channels;

  std::string data;
  for (size_t f = 0; f < frames_.size(); ++f) {
    for (const PointSample& p : frames_[f]) {
      if (floatData) {
        data += Float(processor, p.x) + Float(processor, p.y) + Float(processor, p.z) +
                Float(processor, static_cast<float>(p.residual));
      } else {
        // With a scale of 0.1, a coordinate of 10 is stored as 100. The result must fit a signed
        // 16-bit word, so coordinates stay within about 3276 either way.
        auto word = [&](float v) {
          return Word(processor,
                      static_cast<uint16_t>(static_cast<int16_t>(std::lround(v / scale))));
        };
        data +=
            word(p.x) + word(p.y) + word(p.z) + Word(processor, static_cast<uint16_t>(p.residual));
      }
    }
    for (float v : analog_[f]) {
      if (floatData && !analogAsWords) {
        data += Float(processor, v);
      } else {
        // Going through 32 bits keeps the low 16, so -4 is stored as 0xFFFC and 40000 as 0x9C40.
        data += Word(processor, static_cast<uint16_t>(static_cast<int32_t>(std::lround(v))));
      }
    }
  }
  return header + section + data;
}

}  // namespace c3dtest
