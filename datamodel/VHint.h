#pragma once
// The optional companion of a change code (VObservationNode): it names the sender and, by its
// kind, carries the one value a receiver needs to react without asking back. Receivers tell the
// kinds apart with dynamic_cast. A hint is built by the sender on its stack just before the
// notification and lives only for that call: receivers never keep it.

class VObservationNode;

class VHint {
 public:
  explicit VHint(VObservationNode* sender) : sender_(sender) {}
  virtual ~VHint() = default;

  VObservationNode* GetSender() const { return sender_; }

 private:
  VObservationNode* sender_;
};
