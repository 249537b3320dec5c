#pragma once
// The undoable edits of a report's gait events: adding an event instant to an event context,
// removing one and moving one to another time. Each finds its context or instant again by its
// data path in the active report whenever it runs, so it stays valid while the report's folders
// are rebuilt; when the report, the context or the instant is gone it does nothing. An edit
// refers to the folder or event it was made in and to every folder above it: the report's undo
// stack lets it go when the data bar deletes one of them, so that it never acts on a trial
// imported afterwards in the deleted one's place (which takes its key, and so its paths).
//
// User-interface thread only.

#include <cstdint>
#include <string>

#include "datamodel/VDouble.h"
#include "datamodel/VOperation.h"

class VDataEventInstant;
class VEventContext;

class VOperationAddEvent : public VOperation {
 public:
  // Text dialog asked for the new event's name, and its messages.
  static constexpr uint32_t kEnterTextDialog = 152;

  VOperationAddEvent(const VEventContext& context, double time, uint32_t kind);
  // The first time asks for the event's name (again while it is empty or taken in the context;
  // Cancel adds nothing); later runs reuse the name.
  void Redo() override;
  void Undo() override;
  // Not when the person cancelled the name question.
  bool WasMade() const override { return !cancelled_; }
  bool RefersTo(const VDataBarElement* element) const override;
  void OnTrialsExchanged(const std::string& first, const std::string& second) override;

  const std::string& GetEventName() const { return name_; }

 private:
  VDouble time_;
  std::string context_path_;
  std::string name_;
  uint32_t kind_;
  bool cancelled_ = false;
};

class VOperationDeleteEvent : public VOperation {
 public:
  explicit VOperationDeleteEvent(const VDataEventInstant& event);
  // Removes the context's first instant of the kind at exactly the stored time.
  void Redo() override;
  // Puts an instant of the kind back at the stored time under the name it had; nothing when the
  // context holds an event of that name already.
  void Undo() override;
  bool RefersTo(const VDataBarElement* element) const override;
  void OnTrialsExchanged(const std::string& first, const std::string& second) override;

 private:
  VDouble time_;
  std::string context_path_;
  std::string name_;
  uint32_t kind_;
};

class VOperationMoveEvent : public VOperation {
 public:
  VOperationMoveEvent(const VDataEventInstant& event, const VDouble& new_time);
  // Moves the instant to the new time and marks the report modified.
  void Redo() override;
  // Moves it back and marks the report modified: after a save the saved report holds the move.
  void Undo() override;
  bool RefersTo(const VDataBarElement* element) const override;
  void OnTrialsExchanged(const std::string& first, const std::string& second) override;

 private:
  // False, changing nothing, when the instant is gone or a stored time has no value.
  bool MoveTo(const VDouble& time);

  std::string event_path_;
  VDouble old_time_;
  VDouble new_time_;
};
