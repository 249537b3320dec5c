#pragma once
// Writes small C3D files for tests, on any processor type, with integer or float storage. Values
// are given in this system's number format and converted as the chosen processor stores them.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace c3dtest {

struct PointSample {
  float x = 0, y = 0, z = 0;
  int16_t residual = 0;  // the fourth word: camera bits << 8 | residual; negative marks invalid
};

class C3DTestWriter {
 public:
  int32_t processor = 1;  // 1 Intel, 2 DEC, 3 MIPS
  bool floatData = false;
  float scale = 0.1f;  // its magnitude; stored negative for float data
  float frameRate = 50.0f;
  uint16_t firstFrame = 1;
  uint16_t analogSamplesPerFrame = 1;
  uint16_t word150 = 12345;
  // Points per frame in header word 2; the size of the first frame when negative.
  int32_t headerPointCount = -1;
  // The last record's offset is 0 instead of pointing at the zero byte that follows it.
  bool lastOffsetZero = false;
  // Bytes of padding after each record's description, covered by its offset.
  uint8_t recordPadding = 0;
  // Analogue samples as 16-bit words in a float file (the short-file form).
  bool analogAsWords = false;
  // The parameter of this name is written without its description-length byte, its offset
  // ending where its data end, then moved by offsetChange bytes.
  std::string withoutDescription;
  int offsetChange = 0;

  // Groups are numbered in the order they are added.
  void AddGroup(const std::string& name, const std::string& description = {});
  // Strings padded with blanks to the longest; dimensions (length, count).
  void AddStrings(const std::string& group, const std::string& name,
                  const std::vector<std::string>& strings);
  // Raw characters with explicit dimensions.
  void AddChars(const std::string& group, const std::string& name, const std::string& chars,
                const std::vector<uint8_t>& dimensions);
  void AddInts(const std::string& group, const std::string& name,
               const std::vector<int16_t>& values, std::vector<uint8_t> dimensions = {});
  void AddFloats(const std::string& group, const std::string& name,
                 const std::vector<float>& values, std::vector<uint8_t> dimensions = {});
  void AddBytes(const std::string& group, const std::string& name,
                const std::vector<uint8_t>& values, std::vector<uint8_t> dimensions = {});
  // A parameter whose group number is given directly (it may name no group).
  void AddIntsToGroupNumber(int8_t group, const std::string& name,
                            const std::vector<int16_t>& values);

  // One frame of points, and the frame's analogue values: samples x channels, sample after
  // sample. Integer files store analogue values as 16-bit words (values are rounded).
  void AddFrame(const std::vector<PointSample>& points, const std::vector<float>& analog = {});

  // The whole file.
  std::string Write() const;
  // Byte offset of the parameter section and of the data section in what Write returns.
  static constexpr uint32_t kParameterStart = 512;
  uint32_t DataStart() const;

 private:
  struct Parameter {
    int8_t group;
    std::string name;
    int8_t type;
    std::vector<uint8_t> dimensions;
    std::vector<uint8_t> data;  // Intel form
  };
  struct Group {
    std::string name;
    std::string description;
  };
  std::vector<Group> groups_;
  std::vector<Parameter> parameters_;
  std::vector<std::vector<PointSample>> frames_;
  std::vector<std::vector<float>> analog_;

  int8_t GroupNumber(const std::string& name) const;
  void Add(const std::string& group, const std::string& name, int8_t type,
           std::vector<uint8_t> dimensions, std::vector<uint8_t> data);
  std::string Section() const;
};

// A parameter-section-only builder for record-level tests: raw records appended as given.
std::string Word(int32_t processor, uint16_t value);
std::string Float(int32_t processor, float value);

}  // namespace c3dtest
