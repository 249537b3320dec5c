#pragma once
// A file type of the hierarchy (section FILE n): the extension of its data files (TYPE), where
// its symbol sits in a node's row and the names of the statuses a file name may carry
// (Walk1.2.c3d has status 2).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tessark/VTessarkBase.h"

class VTessarkFile : public VTessarkBase {
 public:
  // 1-based position of the type's symbol among a node's file symbols.
  int32_t GetPositionIndex() const { return m_positionIndex; }
  const std::vector<std::string>& GetStatusNames() const { return m_statusNames; }

  // The n-th status name (1-based); empty out of range.
  std::string GetStatusName(int32_t n) const;

  struct Status {
    int32_t number = 0;
    std::string name;
  };
  // The status of a data file of this type: the leading digits between the last two full stops
  // of its file name, when the path ends with the type's extension; status 0 (empty name) when
  // there is none or it names no status.
  Status GetFileStatus(std::string_view path) const;

 protected:
  bool ReadFields(const VProfileSection& section) override;

 private:
  int32_t m_positionIndex = 0;
  std::vector<std::string> m_statusNames;
};
