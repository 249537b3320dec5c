#pragma once
// The Wavefront OBJ parser. Vertices (v), faces (f) and group names (g) make geometry; normals
// (vn), smoothing groups (s) and material names (usemtl) are checked and dropped; every other
// statement is skipped. A statement ends where the next keyword begins, across line ends.
//
// Words are read whole, however long. A number must be the whole word: "1.5x", "nan" and "inf"
// are no numbers; so is a face index that is not a whole integer. A face names file vertices by
// their 1-based numbers among the vertices read so far; 0, a negative number or one beyond them
// is an error. A vertex belongs to the first group whose face uses it; another group using it is
// an error. Reading stops once the log holds 20 messages.
//
// The axis option 1 takes vertices as they stand in the file; any other value turns (x, y, z)
// into (x, -z, y). Every coordinate is multiplied by the scale.
//
// User-interface thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/C3Vector.h"
#include "scene3d/VMeshParser.h"

class VObjectData;

class VMeshParserFastOBJ : public VMeshParser {
 public:
  VMeshParserFastOBJ();
  ~VMeshParserFastOBJ() override;

  void Parse(const std::string& path, VMeshLog& log, VVertexData& data,
             IProgressDisplay* progress) override;
  // ".OBJ".
  std::string GetExtension() const override;
  void SetAxisOption(int32_t option) override { axis_option_ = option; }
  void SetScale(double factor) override { scale_ = factor; }
  // The same from text held in memory (the file's contents); `path` names it in messages.
  void ParseText(const std::string& text, const std::string& path, VMeshLog& log, VVertexData& data,
                 IProgressDisplay* progress);

  int32_t GetAxisOption() const { return axis_option_; }
  double GetScale() const { return scale_; }

 private:
  class Lexer;
  void ParseStatements(Lexer& lexer, VMeshLog& log, VVertexData& data, IProgressDisplay* progress);
  void ReadVertex(Lexer& lexer, VMeshLog& log);
  void ReadNormal(Lexer& lexer, VMeshLog& log);
  void ReadSmoothingGroup(Lexer& lexer, VMeshLog& log);
  void ReadMaterial(Lexer& lexer, VMeshLog& log);
  void ReadGroup(Lexer& lexer);
  void ReadFace(Lexer& lexer, VMeshLog& log, VVertexData& data);

  std::string group_name_;
  int32_t axis_option_ = 0;
  double scale_ = 1.0;
  // Per vertex of the file: its index in the group that uses it and that group (-1 and null
  // until a face uses it), and its position, converted and scaled.
  std::vector<int32_t> local_indices_;
  std::vector<VObjectData*> owners_;
  std::vector<C3Vector> vertices_;
};
