#include "datamodel/VOperationStack.h"

#include <iterator>
#include <optional>
#include <string>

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

std::optional<size_t> VOperationStack::NextToUndo() const {
  for (size_t position = index_; position > 0; --position) {
    if (At(position - 1).CanUndoNow()) return position - 1;
  }
  return std::nullopt;
}

std::optional<size_t> VOperationStack::NextToRedo() const {
  for (size_t position = index_; position < operations_.size(); ++position) {
    if (At(position).CanRedoNow()) return position;
  }
  return std::nullopt;
}

void VOperationStack::Erase(size_t position) {
  operations_.erase(std::next(operations_.begin(), static_cast<std::ptrdiff_t>(position)));
  if (index_ > position) --index_;
}

bool VOperationStack::CanUndo() const { return NextToUndo().has_value(); }

bool VOperationStack::CanRedo() const { return NextToRedo().has_value(); }

void VOperationStack::Undo() {
  const std::optional<size_t> next = NextToUndo();
  if (!next) return;
  // The edits above it that can no longer be taken back go.
  while (index_ > *next + 1) Erase(index_ - 1);
  --index_;
  At(index_).Undo();
}

void VOperationStack::Redo() {
  const std::optional<size_t> next = NextToRedo();
  if (!next) return;
  // The edits before it that can no longer be made again go.
  for (size_t gone = *next - index_; gone > 0; --gone) Erase(index_);
  At(index_++).Redo();
}

std::string VOperationStack::GetUndoText() const {
  const std::optional<size_t> next = NextToUndo();
  return next ? At(*next).GetDescription() : std::string();
}

std::string VOperationStack::GetRedoText() const {
  const std::optional<size_t> next = NextToRedo();
  return next ? At(*next).GetDescription() : std::string();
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

void VOperationStack::ExchangeTrialPaths(const std::string& first, const std::string& second) {
  for (const std::unique_ptr<VOperation>& operation : operations_)
    operation->OnTrialsExchanged(first, second);
}

void VOperationStack::Clear() {
  operations_.clear();
  index_ = 0;
}
