#pragma once
// An edit of a report that can be performed, undone and described: the report's undo stack holds
// them, and the data operations (VOperationData) derive from it to be run once by their caller.
// Redo performs the edit, the first time as well; the result is what the last run reported.
//
// User-interface thread only.

#include <cstdint>
#include <string>

class VDataBarElement;

class VOperation {
 public:
  virtual ~VOperation() = default;
  VOperation(const VOperation&) = delete;
  VOperation& operator=(const VOperation&) = delete;

  virtual void Redo() = 0;
  virtual void Undo() = 0;
  // The text of the string whose id the operation holds; empty when it holds none.
  virtual std::string GetDescription() const;
  // Whether the edit was made: one the person cancelled on its first run (a name not given) was
  // not, and the undo stack keeps no step for it.
  virtual bool WasMade() const { return true; }
  // Whether Undo (Redo) would take the edit back (make it again) now: an edit of something that
  // has since been replaced as a whole (a text whose history was emptied) would change nothing,
  // and the undo stack passes over it and lets it go.
  virtual bool CanUndoNow() const { return true; }
  virtual bool CanRedoNow() const { return true; }
  // Whether the operation works on the element, so that the undo stack can drop it when the
  // element goes; no operation of the base refers to anything.
  virtual bool RefersTo(const VDataBarElement* element) const;
  // The trials whose paths (with keys) were `first` and `second` changed places, each taking the
  // other's key: an operation that finds what it works on by such a path follows its trial.
  // Nothing in the base.
  virtual void OnTrialsExchanged(const std::string& /*first*/, const std::string& /*second*/) {}

  int32_t GetDescriptionId() const { return description_id_; }
  int32_t GetResult() const { return result_; }

 protected:
  explicit VOperation(int32_t description_id = 0) : description_id_(description_id) {}
  void SetResult(int32_t result) { result_ = result; }

 private:
  int32_t description_id_;
  int32_t result_ = 0;
};
