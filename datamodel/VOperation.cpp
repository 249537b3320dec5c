/*
 * Loads an operation's description at each call; id 0 skips the resource lookup.
 */
#include "datamodel/VOperation.h"

#include "platform/res/ResourceModule.h"

std::string VOperation::GetDescription() const {
  if (description_id_ == 0) return {};
  return plat::res::load_string(static_cast<uint32_t>(description_id_));
}

bool VOperation::RefersTo(const VDataBarElement*) const { return false; }
