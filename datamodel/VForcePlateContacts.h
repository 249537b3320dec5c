#pragma once
// Which force plates of a folder were stepped on during a time range: the question the gait
// cycles ask when they nominate cycles for kinetic use.
//
// User-interface thread only.

#include <cstdint>
#include <functional>
#include <vector>

class VData;
class VRange;
class VTreeNode;

class VForcePlateContacts {
 public:
  // The numbers (1, 2, ... in the folder's order of force plates) of the plates whose contact
  // covers more than 90 % of the range.
  static std::vector<int32_t> PlatesInContact(const VTreeNode& folder, const VRange& range);

  // Answers for one data object: whether it is a force plate, and whether it has a contact in
  // the range. Installed in place of the force-plate series' own answer.
  using ContactTest = std::function<bool(VData& data, const VRange& range, bool& is_plate)>;
  static void SetContactTest(ContactTest test);
};
