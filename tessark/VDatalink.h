#pragma once
// The driver of a hierarchy's datalink: the automation object named by the root file's
// DATALINKOBJECT, its methods resolved by name once, and a typed call for each method the
// control uses. Every call is guarded: an object that throws has its error shown and the call
// yields nothing (an empty value, false or an empty text).
//
// User-interface thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tessark/VTessarkVariant.h"

class IDatalinkDispatch;

class VDatalink {
 public:
  enum Method : size_t {
    kEnumerateDiscreteData,
    kDiscreteDataAttribute,
    kGetDataValue,
    kSetDataValue,
    kGetNewReference,
    kRemoveReference,
    kCommitChanges,
    kCanEdit,
    kEdit,
    kSetUpDB,
    kShutDown,
    kStartReferenceSearch,
    kGetNextReference,
    kGetParentReference,
    kMethodCount
  };
  static const char* MethodName(Method method);

  explicit VDatalink(std::unique_ptr<IDatalinkDispatch> object);
  ~VDatalink();
  VDatalink(const VDatalink&) = delete;
  VDatalink& operator=(const VDatalink&) = delete;

  // Creates the object of the ProgID, resolves the methods (a missing one is reported once and
  // keeps id 0) and sets the database up: `datalink` goes in and takes the object's answer.
  // Null when the object cannot be made or refuses the set-up.
  static std::unique_ptr<VDatalink> Bind(const std::string& prog_id, std::string& datalink,
                                         const std::string& map_file);

  int32_t DispatchId(Method method) const { return m_ids[method]; }

  // Nothing for a node without an external record (reference empty or "NOREF").
  VTessarkVariant EnumerateDiscreteData(std::string_view section, std::string_view reference);
  VTessarkVariant GetDataValue(std::string_view table, std::string_view reference,
                               std::string_view field);
  bool SetDataValue(std::string_view table, std::string_view reference, std::string_view field,
                    const VTessarkVariant& value);
  std::string GetNewReference(std::string_view record, std::string_view parent_folder);
  // `reference` takes the object's answer when it edited the record.
  bool Edit(std::string_view field, std::string& reference);
  bool SetUpDB(std::string& datalink, std::string_view map_file);
  void ShutDown();

 private:
  void ResolveMethods();
  // Nothing (VT_EMPTY) after an exception, which is shown.
  VTessarkVariant Call(Method method, std::vector<VTessarkVariant>& args);

  std::unique_ptr<IDatalinkDispatch> m_object;
  std::array<int32_t, kMethodCount> m_ids{};
};
