#pragma once
// The base of the documents whose content lives in a file outside the report: web pages and
// other multimedia documents, movies and meshes. It adds nothing to the data object.

#include "datamodel/VData.h"

class VDataMapped : public VData {
 protected:
  VDataMapped() = default;
  VDataMapped(const VDataMapped&) = default;
  ~VDataMapped() override = default;
};
