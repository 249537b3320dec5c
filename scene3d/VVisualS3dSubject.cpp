/*
 * Groups one trial's 3-D visuals under a node and passes time on to them through an event context.
 * Position and angle live in members; the node is brought in line with them when they change, when
 * an appearance is made and after a load. The observed context decides how an incoming time is
 * mapped and which contexts the menu offers. The menu and the command handler both number contexts
 * by the order of ListContexts, so the two must keep using it.
 */
#include "scene3d/VVisualS3dSubject.h"

#include "datamodel/VDataModelServices.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VDouble.h"
#include "datamodel/VElementType.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VHint.h"
#include "datamodel/VHintPointer.h"
#include "datamodel/VTreeNode.h"
#include "foundation/ResourcePath.h"
#include "foundation/VMessageText.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/FoundationStrings.h"
#include "resources/strings/WorkspaceEditStrings.h"
#include "scene3d/CS3dNode.h"
#include "scene3d/VAppearence.h"

namespace {

// Pi to ten decimals over 180: 90 degrees become about 1.5708, the unit in which angle_ is kept
// and saved.
constexpr double kDegreesToRadians = 0.017453292519444445;
const C3Vector kUp(0.0, 0.0, 1.0);

// The first context of the trial's Events folder.
VEventContext* FindTrialContext(const std::string& trial_path) {
  // Null is an ordinary result here, for an empty name, an unknown path or a trial without events;
  // the subject then passes times on unmapped.
  if (trial_path.empty()) return nullptr;
  VDataSource* report = VDataModelServices::Get().GetActiveDataSource();
  if (!report) return nullptr;
  auto* trial = dynamic_cast<VTreeNode*>(report->FindData(trial_path));
  if (!trial) return nullptr;
  VTreeNode* events = trial->FindNthChildOfType(element_type::kEvents, 1);
  if (!events || events->GetChildCount() == 0) return nullptr;
  return dynamic_cast<VEventContext*>(events->GetChild(0));
}

}  // namespace

VVisualS3dSubject::VVisualS3dSubject(const std::string& name) : VVisualS3d(nullptr, 0) {
  SetName(name);
  SetEventContext(FindTrialContext(name));
}

VVisualS3dSubject::~VVisualS3dSubject() { SetEventContext(nullptr); }

const std::string& VVisualS3dSubject::GetClassCode() const {
  static const std::string code = "SUB";
  return code;
}

// The early return keeps an unchanged context from being observed twice. The old context is
// released before the pointer to it is overwritten.
void VVisualS3dSubject::SetEventContext(VEventContext* context) {
  if (context_ == context) return;
  if (context_) StopObserving(context_);
  context_ = context;
  if (context_) Observe(context_);
}

int VVisualS3dSubject::Update(int code, VHint* hint) {
  constexpr int kCodeDestroyed = 0;
  constexpr int kCodeReplaced = 44;
  VObservationNode* sender = hint ? hint->GetSender() : nullptr;
  if (context_ && sender == context_) {
    // The pointer is cleared at once, so that later time changes and menus do not reach into a
    // destroyed context.
    if (code == kCodeDestroyed) {
      StopObserving(context_);
      context_ = nullptr;
    } else if (code == kCodeReplaced) {
      // A hint of another type, or an element that is not an event context, gives null and leaves
      // the subject without a context.
      auto* pointer = dynamic_cast<VHintPointer*>(hint);
      auto* element = pointer ? static_cast<VDataBarElement*>(pointer->GetPointer()) : nullptr;
      SetEventContext(dynamic_cast<VEventContext*>(element));
    }
  }
  return VVisualS3d::Update(code, hint);
}

// The reset to identity comes first because RotateAbout adds to the rotation the node already has;
// without it a second call would turn the node by angle_ again.
void VVisualS3dSubject::PlaceNode() {
  CS3dNode* node = GetAppearance() ? GetAppearance()->GetNode() : nullptr;
  if (!node) return;
  C3Matrix identity;
  identity.SetIdentity();
  node->SetTransform(identity);
  node->RotateAbout(kUp, position_, angle_);
  node->SetPosition(position_.x, position_.y, position_.z);
}

// Millimetres come in and metres are stored: a dx of 250 adds 0.25 to x. Without a node only the
// members change, and CreateAppearance applies them later.
void VVisualS3dSubject::MoveBy(double dx, double dy, double) {
  position_.x += dx * 0.001;
  position_.y += dy * 0.001;
  CS3dNode* node = GetAppearance() ? GetAppearance()->GetNode() : nullptr;
  if (node) node->SetPosition(position_.x, position_.y, position_.z);
}

// angle_ collects the total while the node gets only this turn: after 30 and then 60 degrees,
// angle_ is about 1.5708.
void VVisualS3dSubject::RotateBy(double degrees) {
  const double turn = degrees * kDegreesToRadians;
  angle_ += turn;
  CS3dNode* node = GetAppearance() ? GetAppearance()->GetNode() : nullptr;
  if (node) node->RotateAbout(kUp, position_, turn);
}

std::unique_ptr<VAppearence> VVisualS3dSubject::CreateAppearance() {
  auto appearance = std::make_unique<VAppearenceNode>();
  if (CS3dNode* node = appearance->GetNode()) {
    node->RotateAbout(kUp, position_, angle_);
    node->SetPosition(position_.x, position_.y, position_.z);
  }
  // The group node carries no geometry: it is always placed.
  SetPlaced(true);
  return appearance;
}

void VVisualS3dSubject::SetProperty(int32_t code, const VType& value) {
  if (code != kPropertyTime || !context_ || !value.IsSet()) {
    VVisualS3d::SetProperty(code, value);
    return;
  }
  // The mapped time keeps the unit of the incoming value.
  const VDouble mapped(context_->MapTimeToPartner(value.AsDouble(), true), value.GetUnit());
  VVisualS3d::SetProperty(code, mapped);
}

// The folder is reached through the current context, so without one the list is empty and the menu
// cannot offer a replacement.
std::vector<VEventContext*> VVisualS3dSubject::ListContexts() const {
  std::vector<VEventContext*> list;
  VTreeNode* events = context_ ? context_->GetParent() : nullptr;
  if (!events) return list;
  for (int32_t i = 0; i < events->GetChildCount(); ++i) {
    if (auto* context = dynamic_cast<VEventContext*>(events->GetChild(i))) list.push_back(context);
  }
  return list;
}

void VVisualS3dSubject::AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) {
  namespace mf = plat::menu;
  namespace ids = resources::ids;
  VVisualS3d::AddContextMenuItems(menu, x, y);
  auto* selected = dynamic_cast<VVisualS3d*>(FindSelected());
  // The search keeps the pop-up from being added twice to a menu that already holds it.
  if (!selected || menu.find(ids::kWorkspaceSynchronise)) return;
  auto text = [](uint32_t id) { return plat::res::load_string(id); };
  auto popup = std::make_unique<mf::Menu>();
  const std::vector<VEventContext*> contexts = ListContexts();
  if (contexts.empty()) {
    popup->append(mf::kString | mf::kGrayed, ids::kWorkspaceContextMenu,
                  text(ids::kWorkspaceContextMenu));
  } else {
    auto list = std::make_unique<mf::Menu>();
    // The command range has room for 50 contexts; later ones are not listed.
    for (size_t n = 0; n < contexts.size() && kFirstContextCommand + n <= kLastContextCommand;
         ++n) {
      list->append(mf::kString | (contexts[n] == context_ ? mf::kChecked : 0u),
                   kFirstContextCommand + static_cast<uint32_t>(n), contexts[n]->GetName(false));
    }
    popup->append_popup(mf::kString, std::move(list), text(ids::kWorkspaceContextMenu));
  }
  popup->append(mf::kString, ids::kWorkspaceSynchronise, text(ids::kWorkspaceSynchronise));
  popup->append(mf::kString, ids::kWorkspaceUnsynchronise, text(ids::kWorkspaceUnsynchronise));
  menu.append_popup(mf::kString, std::move(popup), text(ids::kWorkspaceSynchronisationMenu));
}

int32_t VVisualS3dSubject::OnCommand(uint32_t command, int32_t argument) {
  if (command < kFirstContextCommand || command > kLastContextCommand)
    return VVisualS3d::OnCommand(command, argument);
  if (!FindSelected()) return 0;
  const std::vector<VEventContext*> contexts = ListContexts();
  // Command 36702 gives n = 2, the third context. An index past the list changes nothing, yet the
  // call still returns 1.
  const size_t n = command - kFirstContextCommand;
  if (n < contexts.size()) {
    SetEventContext(contexts[n]);
    // Colours and mapped time depend on the context, so both are renewed now rather than at the
    // next time change.
    UpdateColours();
    GetRootS3d()->ApplyCurrentTime();
  }
  return 1;
}

// Load reads the fields in this same order; a change here needs a new version number and a test
// for it there.
void VVisualS3dSubject::Save(VObjectStreamer& stream) {
  stream.WriteByte(kSubjectVersion);
  stream.WriteDouble(position_.x);
  stream.WriteDouble(position_.y);
  stream.WriteDouble(position_.z);
  stream.WriteDouble(angle_);
  WriteDataReference(stream, context_);
  VVisualS3d::Save(stream);
}

void VVisualS3dSubject::Load(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version < 1 || version > kSubjectVersion) stream.FailUnknownVersion(version);
  stream.ReadDouble(position_.x);
  stream.ReadDouble(position_.y);
  stream.ReadDouble(position_.z);
  stream.ReadDouble(angle_);
  // A version 1 record has no reference, so the context found by the constructor stays.
  if (version >= 2) {
    SetEventContext(dynamic_cast<VEventContext*>(ReadDataReference(context_, stream, false)));
  }
  PlaceNode();
  VVisualS3d::Load(stream);
}
