#pragma once
// The operations that act on a report's data tree: loading a trial through its importer
// (VOperationDataLoad) and computing the temporal gait parameters (VOperationDataCalcTempParams).
// Their callers build one, run it once through Redo and let it go: they are never put on a
// report's undo stack, and Undo does nothing. The viewer has none of them.
//
// The copy, save, update and delete kinds below carry their arguments and do nothing when run;
// they stand in the family so that every kind the importers name exists.
//
// User-interface thread only.

#include <cstdint>

#include "datamodel/VOperation.h"

class VOperationData : public VOperation {
 public:
  void Undo() override {}
  bool RefersTo(const VDataBarElement*) const override { return false; }
  // An operation of the family that every kind leaves doing nothing.
  virtual void Apply(intptr_t) {}

 protected:
  VOperationData() = default;
};

class VOperationDataCopy : public VOperationData {
 public:
  VOperationDataCopy(int32_t first, int32_t second) : first_(first), second_(second) {}
  void Redo() override {}
  int32_t GetFirst() const { return first_; }
  int32_t GetSecond() const { return second_; }

 private:
  int32_t first_;
  int32_t second_;
};

// The save, update and delete kinds: one argument each.
class VOperationDataWithArgument : public VOperationData {
 public:
  void Redo() override {}
  int32_t GetArgument() const { return argument_; }

 protected:
  explicit VOperationDataWithArgument(int32_t argument) : argument_(argument) {}

 private:
  int32_t argument_;
};

class VOperationDataSave : public VOperationDataWithArgument {
 public:
  explicit VOperationDataSave(int32_t argument) : VOperationDataWithArgument(argument) {}
};

class VOperationDataUpdate : public VOperationDataWithArgument {
 public:
  explicit VOperationDataUpdate(int32_t argument) : VOperationDataWithArgument(argument) {}
};

class VOperationDataDelete : public VOperationDataWithArgument {
 public:
  explicit VOperationDataDelete(int32_t argument) : VOperationDataWithArgument(argument) {}
};
