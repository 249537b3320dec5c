#include "datamodel/VOperationStack.h"

#include "datamodel/VOperation.h"

VOperationStack::~VOperationStack() { Clear(); }

VOperation& VOperationStack::At(size_t position) const {
  return **std::next(operations_.begin(), static_cast<std::ptrdiff_t>(position));
}

int32_t VOperationStack::Push(std::unique_ptr<VOperation> operation) {
  operation->Redo();
  const int32_t result = operation->GetResult();
  // An edit the person cancelled leaves no step, and what could be redone stays.
  if (!operation->WasMade()) return result;
  while (index_ < operations_.size()) operations_.pop_back();
  while (index_ >= kMaxOperations) {
    operations_.pop_front();
    --index_;
  }
  operations_.emplace_back(std::move(operation));
  ++index_;
  return result;
}

void VOperationStack::Undo() {
  if (!CanUndo()) return;
  --index_;
  At(index_).Undo();
}

void VOperationStack::Redo() {
  if (!CanRedo()) return;
  At(index_++).Redo();
}

std::string VOperationStack::GetUndoText() const {
  if (!CanUndo()) return {};
  return At(index_ - 1).GetDescription();
}

std::string VOperationStack::GetRedoText() const {
  if (!CanRedo()) return {};
  return At(index_).GetDescription();
}

void VOperationStack::RemoveOperations(const VDataBarElement* element) {
  // Positions count the kept edits from 1; an edit removed at or below the index was performed,
  // so the index loses it.
  size_t position = 1;
  for (auto it = operations_.begin(); it != operations_.end();) {
    if ((*it)->RefersTo(element)) {
      if (index_ >= position) --index_;
      it = operations_.erase(it);
    } else {
      ++position;
      ++it;
    }
  }
}

void VOperationStack::Clear() {
  operations_.clear();
  index_ = 0;
}
