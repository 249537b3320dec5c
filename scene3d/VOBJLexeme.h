#pragma once
// Keyword tables of the mesh parsers. VLexemeTypes is the base (no keywords); VOBJLexeme holds
// the Wavefront OBJ statements with their type numbers, looked up in lower case.
//
// User-interface thread only.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class VLexemeTypes {
 public:
  virtual ~VLexemeTypes() = default;
  virtual void Build() {}
  virtual bool IsKeyword(const std::string&) const { return false; }
  // -1 for a word that is no keyword.
  virtual int32_t GetType(const std::string&) const { return -1; }
};

class VOBJLexeme : public VLexemeTypes {
 public:
  // The type numbers the parser acts on; the other keywords are skipped.
  enum Type : int32_t {
    kVertex = 0,
    kNormal = 1,
    kFace = 10,
    kGroup = 21,
    kSmoothingGroup = 22,
    kObject = 24,
    kUseMaterial = 29,
  };

  // Fills the table once; a second call changes nothing.
  void Build() override;
  bool IsKeyword(const std::string& word) const override;
  int32_t GetType(const std::string& word) const override;
  const std::vector<std::string>& GetKeywords() const { return keywords_; }

 private:
  bool built_ = false;
  std::unordered_map<std::string, int32_t> types_;
  std::vector<std::string> keywords_;
};
