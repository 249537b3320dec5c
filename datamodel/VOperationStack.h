#pragma once
// A report's undo stack: the edits performed on the report, the last of them undoable, those
// undone redoable until a new edit is pushed. It holds at most 100 edits; the oldest goes when
// a new one would exceed that.
//
// User-interface thread only.

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>

class VDataBarElement;
class VOperation;

class VOperationStack {
 public:
  static constexpr size_t kMaxOperations = 100;

  VOperationStack() = default;
  ~VOperationStack();
  VOperationStack(const VOperationStack&) = delete;
  VOperationStack& operator=(const VOperationStack&) = delete;

  // Performs the operation; when the edit was made, drops what could have been redone, drops the
  // oldest edit when the stack is full, and keeps it. The result is what performing it reported.
  int32_t Push(std::unique_ptr<VOperation> operation);
  // Reverts the last performed edit; nothing when none is. Edits that could no longer be taken
  // back (VOperation::CanUndoNow) are passed over and dropped.
  void Undo();
  // Performs the first undone edit again; nothing when none is. Edits that could no longer be
  // made again are passed over and dropped.
  void Redo();
  bool CanUndo() const;
  bool CanRedo() const;
  // The description of the edit Undo would revert (Redo would perform); empty when none.
  std::string GetUndoText() const;
  std::string GetRedoText() const;
  // Deletes every edit that refers to the element; the edits around them stay where they were.
  void RemoveOperations(const VDataBarElement* element);
  // Two trials changed places and keys (their paths were `first` and `second`): every edit
  // follows its own trial (VOperation::OnTrialsExchanged).
  void ExchangeTrialPaths(const std::string& first, const std::string& second);
  void Clear();

  size_t GetCount() const { return operations_.size(); }
  // The number of performed edits: 0 up to the count.
  size_t GetIndex() const { return index_; }

 private:
  // The edit at a position counted from 0 (at most 100 of them, so walking is cheap).
  VOperation& At(size_t position) const;
  // The position of the edit Undo (Redo) would take, when there is one.
  std::optional<size_t> NextToUndo() const;
  std::optional<size_t> NextToRedo() const;
  void Erase(size_t position);

  // The edits, oldest first; the first index_ of them are performed, the last performed one is
  // the current position, the rest are the redo tail.
  std::list<std::unique_ptr<VOperation>> operations_;
  size_t index_ = 0;
};
