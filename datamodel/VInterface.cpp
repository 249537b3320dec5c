/*
 * Supplies the importer defaults, which read and write nothing, and turns a type tag into an
 * importer through one replaceable lookup. Until a lookup is installed, every tag gives null.
 */
#include "datamodel/VInterface.h"

#include <utility>

#include "datamodel/VTreeNode.h"

namespace {
VInterface::TagLookup& Lookup() {
  // Built on the first call, so a lookup can be installed even while other static objects are
  // still being initialised.
  static VInterface::TagLookup lookup;
  return lookup;
}
}  // namespace

bool VInterface::CanRead(const std::string&, bool) { return false; }
VRef<VTreeNode> VInterface::CreateRootNode() { return MakeRef<VTreeNode>(); }
bool VInterface::Write(VTreeNode&) { return false; }
int32_t VInterface::Import(VTreeNode&) { return 0; }
void VInterface::ReadFrom(VObjectStreamer&, VTreeNode&) {}
bool VInterface::WriteTo(VObjectStreamer&, VTreeNode&) { return false; }

std::unique_ptr<VInterface> VInterface::CreateFromTag(const std::string& tag) {
  const TagLookup& lookup = Lookup();
  return lookup ? lookup(tag) : nullptr;
}

void VInterface::SetTagLookup(TagLookup lookup) { Lookup() = std::move(lookup); }
