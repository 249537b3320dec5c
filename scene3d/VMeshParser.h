#pragma once
// A reader of one mesh file format into groups of vertices and faces, with its complaints in a
// mesh log. Nothing is thrown: the outcome is read from the log.
//
// User-interface thread only.

#include <cstdint>
#include <string>

class IProgressDisplay;
class VMeshLog;
class VVertexData;

class VMeshParser {
 public:
  virtual ~VMeshParser() = default;
  virtual void Parse(const std::string& path, VMeshLog& log, VVertexData& data,
                     IProgressDisplay* progress) = 0;
  virtual std::string GetExtension() const = 0;
  virtual void SetAxisOption(int32_t option) = 0;
  virtual void SetScale(double factor) = 0;
};
