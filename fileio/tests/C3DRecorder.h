#pragma once
// A C3D receiver for tests: every callback becomes one entry of a list, in the order the reader
// made them, with its texts and numbers; ids are handed out 100, 101, ...

#include <string>
#include <vector>

#include "fileio/c3d/VFileC3D.h"

namespace c3dtest {

struct Call {
  std::string name;  // the callback without "On"
  std::vector<std::string> texts;
  std::vector<double> numbers;  // id, frame or sample, then the values
};

class C3DRecorder : public VFileC3D {
 public:
  std::vector<Call> calls;
  int progressCalls = 0;
  int32_t nextId = 100;
  bool refuseAnalysis = false;

  // The calls of one name.
  std::vector<Call> Named(const std::string& name) const;
  // Reads the whole file: header, parameters, data; returns the parameter section's result, or
  // -1 when the header is refused.
  int32_t ReadAll(VC3DInput& file);

  void OnProgress() override { ++progressCalls; }
  VFILEC3D_RECEIVER_CALLBACKS;

 private:
  int32_t Add(std::string name, std::vector<std::string> texts, std::vector<double> numbers);
};

}  // namespace c3dtest
