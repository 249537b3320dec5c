#pragma once
// The prototypes of the value kinds, from which a value known only by its type name is made
// while a report is read, and the shared values: the no-value, the zero value and the
// normalised range (0 to 100 %), which views of cycle-normalised data assign to their display
// range or compare with it.
//
// Created by the first Instance call (the application's start-up among its singletons), deleted
// by Release at exit, before the unit manager. User-interface thread only.

#include <memory>
#include <string_view>
#include <vector>

class VNoValue;
class VRange;
class VType;
class VZeroValue;

class VTypeRegistry {
 public:
  static VTypeRegistry& Instance();
  static void Release();

  VTypeRegistry(const VTypeRegistry&) = delete;
  VTypeRegistry& operator=(const VTypeRegistry&) = delete;

  // A new value of the kind whose type name is `name` exactly (case-sensitive), or null.
  std::unique_ptr<VType> CreateByName(std::string_view name) const;

  const VRange& GetNormalisedRange() const { return *normalised_; }
  const VNoValue& GetNoValue() const;
  const VZeroValue& GetZeroValue() const;
  // The prototypes, one per kind, in the registry's order.
  const std::vector<std::unique_ptr<VType>>& GetPrototypes() const { return prototypes_; }

 private:
  VTypeRegistry();
  ~VTypeRegistry();

  std::vector<std::unique_ptr<VType>> prototypes_;
  std::unique_ptr<VRange> normalised_;
};
