#pragma once
// A type definition that nests: CHILDNODES lists the allowed child node types as their 1-based
// positions among the NODE sections, separated by any non-digit characters ("2,3").

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tessark/VTessarkBase.h"

class VTessarkHierarchical : public VTessarkBase {
 public:
  const std::string& GetChildNodes() const { return m_childNodes; }
  void SetChildNodes(std::string text) { m_childNodes = std::move(text); }

  // One step of the walk over CHILDNODES: skips non-digits, reads the next run of digits and
  // returns its value (the cursor moves past it), or -1 at the end.
  int32_t NextChildType(size_t& cursor) const;
  std::vector<int32_t> ChildTypes() const;

 protected:
  bool ReadFields(const VProfileSection& section) override;

 private:
  std::string m_childNodes;
};
