// The event-context operations of a data object: finding the context of the object's trial,
// enumerating the trial's contexts, names with a side prefix and the "Context" pop-up.

#include <cctype>
#include <memory>

#include "datamodel/VData.h"
#include "datamodel/VElementType.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VTreeNode.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/DatamodelStrings.h"

namespace {

// Depth first, the folder itself first: the first folder whose key or display name is the name.
VTreeNode* FindByKeyOrName(VTreeNode& folder, const std::string& name) {
  if (folder.GetKey() == name || folder.GetDisplayName() == name) return &folder;
  for (int32_t i = 0; i < folder.GetChildCount(); ++i) {
    if (VTreeNode* found = FindByKeyOrName(*folder.GetChild(i), name)) return found;
  }
  return nullptr;
}

// Text made up only of blanks gives an empty string, since substr accepts a start equal to the
// size.
std::string TrimLeadingBlanks(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  return text.substr(i);
}

bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix) {
  if (prefix.size() > text.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    // The casts matter: tolower is undefined for a negative char, which a letter outside ASCII can
    // be.
    if (std::tolower(static_cast<unsigned char>(text[i])) !=
        std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  }
  return true;
}

// The command is in the menu or one of its pop-ups (the contexts' pop-up numbers its first
// entry with the command it replaced).
bool HasCommand(const plat::menu::Menu& menu, uint32_t command) {
  return menu.state(command, plat::menu::kByCommand) != plat::menu::kNoItem;
}

}  // namespace

// Climbs from the parent and takes the first events folder found at or below a level. The climb
// ends after a file or averaged folder, so that the events of another trial higher up are not
// taken, and also at a folder whose element type is 0.
VTreeNode* VData::FindEventsFolder() const {
  for (VTreeNode* folder = GetParent(); folder && folder->GetElementType() > 0;
       folder = folder->GetParent()) {
    if (VTreeNode* events = folder->FindNodeOfType(element_type::kEvents)) return events;
    const uint32_t type = folder->GetElementType();
    if (type == element_type::kFile || type == element_type::kAveraged) return nullptr;
  }
  return nullptr;
}

// Tries the remembered context name first, then the start of the display name, then the first
// child of the events folder. It is const but updates context_name_, which makes the next lookup
// direct. A remembered name that no longer matches a context falls through to the later steps.
VEventContext* VData::GetEventContext() const {
  VTreeNode* events = FindEventsFolder();
  if (!events) return nullptr;
  if (!context_name_.empty()) {
    if (auto* context = dynamic_cast<VEventContext*>(FindByKeyOrName(*events, context_name_)))
      return context;
  }
  VEventContext* found = nullptr;
  const std::string& name = GetDisplayName();
  // Tries the longest start first: "RKnee" asks for "RKne", "RKn", "RK" and "R". A name shorter
  // than four letters repeats itself harmlessly, as substr stops at the end. The loop ends at n =
  // 0, before the unsigned counter could wrap.
  for (size_t n = 4; n >= 1 && !found; --n) {
    VTreeNode* node = events->FindNode(name.substr(0, n), false);
    if (node && node->GetElementType() == element_type::kContext)
      found = dynamic_cast<VEventContext*>(node);
  }
  if (found) {
    context_name_ = found->GetDisplayName();
    return found;
  }
  // Without a context of its own the object goes with the first one for now, but does not keep
  // its name: a context named for it that is added later (Left after Right) is then found.
  context_name_.clear();
  return dynamic_cast<VEventContext*>(events->GetChild(0));
}

std::string VData::GetEventContextName() const {
  // Without an events folder the remembered name is still returned, because GetEventContext leaves
  // it untouched in that case.
  if (VEventContext* context = GetEventContext()) return context->GetDisplayName();
  return context_name_;
}

void VData::ResetEventContexts() { context_cursor_ = FindEventsFolder() ? 0 : -1; }

// The cursor is the index of the next child to look at, and -1 when no enumeration is running.
// Children that are not contexts are skipped. After the last one the cursor is -1, so further
// calls give null until ResetEventContexts. The object has one cursor, so a nested enumeration
// such as GetNthEvent or AppendMenuItem upsets an outer one.
VEventContext* VData::NextEventContext() {
  VTreeNode* events = context_cursor_ >= 0 ? FindEventsFolder() : nullptr;
  if (!events) {
    context_cursor_ = -1;
    return nullptr;
  }
  while (context_cursor_ < events->GetChildCount()) {
    if (auto* context = dynamic_cast<VEventContext*>(events->GetChild(context_cursor_++)))
      return context;
  }
  context_cursor_ = -1;
  return nullptr;
}

// Counts from zero: n = 2 passes over two contexts and returns the third. A negative n acts as 0.
VEventContext* VData::GetNthEvent(int32_t n) {
  ResetEventContexts();
  for (int32_t i = 0; i < n; ++i) {
    if (!NextEventContext()) return nullptr;
  }
  return NextEventContext();
}

VEventContext* VData::FindEventContext(const std::string& name) const {
  VTreeNode* events = FindEventsFolder();
  return events ? dynamic_cast<VEventContext*>(FindByKeyOrName(*events, name)) : nullptr;
}

void VData::ShowEventContextInTimeBar() const {
  if (VEventContext* context = GetEventContext()) context->ShowInTimeBar();
}

// With the context "Left", "Left Knee" gives "Knee". "LKnee" does not start with the full name, so
// it gives "Knee", or "LKnee" when the first letter is kept. The letter is also dropped when there
// is no context at all.
std::string VData::GetNameWithoutContext(bool keep_first_letter) const {
  std::string name = GetDisplayName();
  VEventContext* context = GetEventContext();
  if (context && name.starts_with(context->GetDisplayName()))
    return TrimLeadingBlanks(name.substr(context->GetDisplayName().size()));
  if (!keep_first_letter && !name.empty()) name.erase(0, 1);
  return name;
}

// With the context "Left", both "Left Knee" and "LKnee" return 'L' and leave "Knee" in rest. The
// first letter must match in case, while the rest of the context name need not: "LEFT Knee" is
// split, but "left Knee" returns 0 with rest holding the whole name.
char VData::SplitContextPrefix(std::string& rest) const {
  const std::string& name = GetDisplayName();
  rest = name;
  VEventContext* context = GetEventContext();
  if (!context || name.empty()) return 0;
  const std::string& context_name = context->GetDisplayName();
  if (context_name.empty() || name[0] != context_name[0]) return 0;
  rest = StartsWithIgnoringCase(name, context_name)
             ? TrimLeadingBlanks(name.substr(context_name.size()))
             : name.substr(1);
  return context_name[0];
}

void VData::BuildContextMenu(plat::menu::Menu& menu) {
  using namespace plat::menu;
  VDataBarElement::BuildContextMenu(menu);
  if (HasCommand(menu, kCommandContext)) return;
  VEventContext* context = GetEventContext();
  if (!context) return;
  VTreeNode* owner = GetParent();
  if (owner && owner->GetElementType() == element_type::kContext) return;
  if (!menu.empty()) menu.append(kSeparator);
  // The plain entry has to exist first, because AppendMenuItem looks it up by its id and replaces
  // it with the pop-up.
  menu.append(kString, kCommandContext, plat::res::load_string(resources::ids::kDataContextMenu));
  AppendMenuItem(menu, kCommandContext, context->GetDisplayName(), kCommandContext);
}

// Replaces the entry item_id with a pop-up of the trial's contexts and returns whether
// current_name is among them. Ids run in enumeration order: with first_id 100, three contexts get
// 100, 101 and 102, so an id less first_id is the index GetNthEvent takes.
bool VData::AppendMenuItem(plat::menu::Menu& menu, uint32_t item_id,
                           const std::string& current_name, uint32_t first_id) {
  using namespace plat::menu;
  if (!HasCommand(menu, item_id)) return false;
  auto popup = std::make_unique<Menu>();
  bool found = false;
  uint32_t id = first_id;
  ResetEventContexts();
  while (VEventContext* context = NextEventContext()) {
    const bool current = context->GetDisplayName() == current_name;
    popup->append(kString | (current ? kChecked : kUnchecked), id++, context->GetDisplayName());
    found = found || current;
  }
  if (popup->empty()) {
    menu.enable(item_id, kByCommand | kGrayed);
    return found;
  }
  // The caption is read before the entry is modified, so that the pop-up keeps it.
  const std::string text = menu.text(item_id, kByCommand).value_or(std::string());
  menu.modify_popup(item_id, kByCommand | kPopup, std::move(popup), text);
  return found;
}
