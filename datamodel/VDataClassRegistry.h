#pragma once
// The creatable classes of the data tree, in their fixed order: a class name read before a
// folder's or a data object's record gives a new, empty object of that class, which then reads
// its own record. The first prototype whose class name equals the name (case-sensitive) makes
// the object, so a name answered by two prototypes creates the earlier one's class.
//
// Built on first use (the program's start-up among its singletons) and installed as the
// data-class factory of the folder reader; Release at exit deletes it and restores the default
// factory. User-interface thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "datamodel/VDataClassFactory.h"
#include "datamodel/VRef.h"

class VDataBarElement;

class VDataClassRegistry : public VDataClassFactory {
 public:
  static VDataClassRegistry& Instance();
  static void Release();

  ~VDataClassRegistry() override;
  VDataClassRegistry(const VDataClassRegistry&) = delete;
  VDataClassRegistry& operator=(const VDataClassRegistry&) = delete;

  // A new object of the first prototype answering to the name; null when none does.
  VRef<VDataBarElement> CreateByClassName(const std::string& class_name) const;
  // As CreateByClassName, when the object is a folder (resp. a data object); else null.
  VRef<VTreeNode> CreateTreeNode(const std::string& class_name) const override;
  VRef<VData> CreateData(const std::string& class_name) const override;

  // The class names of the positions, in order, and whether each has its class built in this
  // program (a position without one creates nothing, so its name aborts a read).
  std::vector<std::string> GetClassNames() const;
  bool IsBuilt(const std::string& class_name) const;

  // Gives the position of the name its prototype. The subject model and the live data sit above
  // the data model, so their subsystems hand in their classes' prototypes at start-up
  // (RegisterSubjectModelDataClasses, RegisterRealTimeDataClasses). False when no position has
  // the name; the order of the positions never changes.
  bool SetPrototype(const std::string& class_name, VRef<VDataBarElement> prototype);

 private:
  struct Position {
    std::string class_name;
    VRef<VDataBarElement> prototype;  // null until the class exists
  };

  VDataClassRegistry();

  std::vector<Position> positions_;
  // The last classes found to be a folder class and a data class: objects of those are cast
  // without searching their bases again (a report reads thousands of one class in a row).
  mutable const std::type_info* last_folder_type_ = nullptr;
  mutable const std::type_info* last_data_type_ = nullptr;
  // The position that made the last object (positions_.size(): none), so that a run of records
  // of one class finds it with one comparison. A prototype set starts it anew.
  mutable size_t last_position_ = SIZE_MAX;
};
