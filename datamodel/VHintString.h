#pragma once
// A hint with a text of its own (a copy).

#include <string>
#include <utility>

#include "datamodel/VHint.h"

class VHintString : public VHint {
 public:
  VHintString(VObservationNode* sender, std::string text) : VHint(sender), text_(std::move(text)) {}

  const std::string& GetText() const { return text_; }

 private:
  std::string text_;
};
