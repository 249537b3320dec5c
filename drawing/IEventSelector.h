#pragma once
// How a live trace asks a person for the events that start and end a normalisation cycle: the
// "Select events for Normalization" dialog, installed at start-up by the views. Without one the
// trace's trigger selection changes nothing.
//
// User-interface thread only.

#include <string>
#include <vector>

class IEventSelector {
 public:
  virtual ~IEventSelector() = default;
  // Offers the event names with the start and end preset; on OK both hold the choice (the
  // start empty for none) and the answer is true.
  virtual bool SelectEvents(const std::vector<std::string>& events, std::string& start,
                            std::string& end) = 0;

  static IEventSelector* Get() { return instance_; }
  // Not owned; null removes the selector.
  static void Install(IEventSelector* selector) { instance_ = selector; }

 private:
  static inline IEventSelector* instance_ = nullptr;
};
