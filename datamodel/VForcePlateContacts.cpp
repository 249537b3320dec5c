/*
 * Numbers a folder's force plates and lists those in contact, leaving the verdict on each data
 * object to one installed test; with none installed the list is empty.
 */
#include "datamodel/VForcePlateContacts.h"

#include "datamodel/VRange.h"
#include "datamodel/VTreeNode.h"

namespace {
VForcePlateContacts::ContactTest g_test;
}  // namespace

void VForcePlateContacts::SetContactTest(ContactTest test) { g_test = std::move(test); }

std::vector<int32_t> VForcePlateContacts::PlatesInContact(const VTreeNode& folder,
                                                          const VRange& range) {
  std::vector<int32_t> plates;
  if (!g_test) return plates;
  int32_t number = 0;
  for (int32_t i = 0; i < folder.GetDataCount(); ++i) {
    bool is_plate = false;
    const bool contact = g_test(*folder.GetData(i), range, is_plate);
    if (!is_plate) continue;
    // Counted before the contact check, so a plate without contact still uses up its number:
    // contacts no, yes, yes give 2 and 3.
    ++number;
    if (contact) plates.push_back(number);
  }
  return plates;
}
