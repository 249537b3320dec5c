#pragma once
// Empty folders and data objects made from the class name stored before their records, so that
// they can read themselves. The data-class registry installs itself here when it is built;
// until then only "VTreeNode" folders are made.
//
// User-interface thread only.

#include <string>

#include "datamodel/VRef.h"

class VData;
class VTreeNode;

class VDataClassFactory {
 public:
  virtual ~VDataClassFactory() = default;

  // A new empty folder of the class, or null when the name is not that of a folder class.
  virtual VRef<VTreeNode> CreateTreeNode(const std::string& class_name) const;
  // A new empty data object of the class, or null when the name is not that of a data class.
  virtual VRef<VData> CreateData(const std::string& class_name) const;

  // The factory in force.
  static const VDataClassFactory& Get();
  // Installs a factory (not owned); null restores the default.
  static void Install(const VDataClassFactory* factory);
};

// Installs a factory for a scope and restores the previous one after it.
class ScopedDataClassFactory {
 public:
  explicit ScopedDataClassFactory(const VDataClassFactory& factory);
  ~ScopedDataClassFactory();
  ScopedDataClassFactory(const ScopedDataClassFactory&) = delete;
  ScopedDataClassFactory& operator=(const ScopedDataClassFactory&) = delete;

 private:
  const VDataClassFactory* previous_;
};
