#pragma once
// A node of a view's retained visual tree: its name, colour and selection, its place in the tree
// (parent, pre-order index) and its count of owners, and the operations through which a view
// paints, hit-tests, asks for properties, sends commands and mouse actions, and stores and reads
// the tree. Containers, the root node and the concrete kinds override them; the base answers as
// a leaf that draws nothing.
//
// Ownership is counted. A new visual holds its creator's reference; a container adopting it
// (AddChild, or reading it from a stream) takes one of its own, and the creator then gives its
// reference back with Release. The visual goes with the last reference.
//
// The visual base belongs to the data model, which makes and holds the visuals of its data
// objects; the drawing library and the 3-D scene derive the concrete kinds from it.
//
// User-interface thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "datamodel/VObservationNode.h"
#include "datamodel/VString.h"
#include "foundation/VObjectStreamer.h"
#include "platform/base/Geometry.h"

namespace plat::gfx {
class DeviceContext;
}
namespace plat::menu {
class Menu;
}
class VData;
class VType;
class VVisualTarget;

class VVisual : public VObservationNode {
 public:
  static constexpr uint8_t kRecordVersion = 1;

  // Mouse actions a view hands to its root, and the ones the root sends on (click, drag).
  static constexpr int32_t kMouseLeftDown = 0;
  static constexpr int32_t kMouseRightDown = 1;
  static constexpr int32_t kMouseLeftUp = 2;
  static constexpr int32_t kMouseRightUp = 3;
  static constexpr int32_t kMouseLeftDoubleClick = 4;
  static constexpr int32_t kMouseRightDoubleClick = 5;
  static constexpr int32_t kMouseMove = 6;
  static constexpr int32_t kMouseLeftClick = 7;
  static constexpr int32_t kMouseRightClick = 8;
  static constexpr int32_t kMouseDragMove = 9;
  static constexpr int32_t kMouseDragStart = 10;
  static constexpr int32_t kMouseDrop = 11;
  // Result bits of OnMouse.
  static constexpr uint32_t kMouseUpdateNow = 0x1;
  static constexpr uint32_t kMouseCapture = 0x2;
  static constexpr uint32_t kMouseReleaseCapture = 0x4;
  static constexpr uint32_t kMouseHandled = 0x8;

  VVisual(const VVisual&) = delete;
  VVisual& operator=(const VVisual&) = delete;

  // --- ownership
  void AddRef() { ++references_; }
  // Gives one reference back; true when that was the last and the visual is gone.
  bool Release() {
    if (--references_ > 0) return false;
    delete this;
    return true;
  }
  int32_t GetReferenceCount() const { return references_; }

  // --- fields
  const std::string& GetName() const { return name_.GetText(); }
  const VString& GetNameValue() const { return name_; }
  void SetName(std::string name) { name_ = VString(std::move(name)); }
  // The name with its unit (a label's unit travels as the unit of its text).
  void SetNameValue(const VString& name) { name_ = name; }
  uint32_t GetColour() const { return colour_; }
  int32_t GetSelected() const { return selected_; }
  int32_t IsOrphan() const { return orphan_; }
  // A visual whose stored data reference found no data node marks itself; its container's
  // PurgeOrphans removes it.
  void SetOrphan(int32_t flag) { orphan_ = flag; }
  uint16_t GetIndex() const { return index_; }
  // The container holding the visual (not owned); set by the container that adopts it.
  VVisual* GetParentVisual() const { return parent_; }
  void SetParentVisual(VVisual* parent) { parent_ = parent; }
  // The view showing the tree: set on a root by the view that owns it (not owned).
  void SetTarget(VVisualTarget* target) { target_ = target; }
  // The topmost visual's target; null when it has none.
  VVisualTarget* GetTarget() const {
    const VVisual* top = this;
    while (top->parent_) top = top->parent_;
    return top->target_;
  }

  // Observes the data node; a time series first shows its event context in the time bar.
  void ObserveData(VData* data);

  // --- the operations of every visual
  // Called once the visual sits in a container, its parent set and its count raised.
  virtual void OnAttached() {}
  // A new, default-constructed visual of the same kind; null for kinds that are not stored.
  virtual VVisual* CreateNew() const { return nullptr; }
  // Draws; returns the rectangle that changed on the device.
  virtual plat::Rect Paint(plat::gfx::DeviceContext&, const plat::Rect&) { return {}; }
  virtual void SetSelected(int32_t flag) { selected_ = flag; }
  virtual VVisual* HitTest(int32_t, int32_t) { return nullptr; }
  // The focus rectangle under the point, asked when nothing else is hit.
  virtual VVisual* HitTestFocus(int32_t, int32_t) { return nullptr; }
  virtual VVisual* HitTestPane(int32_t, int32_t) { return nullptr; }
  virtual void DeselectAll() {
    if (selected_ != 1) return;
    selected_ = 0;
    OnSelectionChanged();
  }
  virtual VVisual* FindByIndex(const uint16_t* index) {
    return index && index_ == *index ? this : nullptr;
  }
  // Only containers and 3-D visuals are found by name.
  virtual VVisual* FindByName(const std::string*) { return nullptr; }
  virtual VVisual* FindSelected() { return selected_ ? this : nullptr; }
  // The three-letter code under which the kind is stored.
  virtual const std::string& GetClassCode() const {
    static const std::string code = "VIS";
    return code;
  }
  virtual VVisual* GetRoot() { return parent_ ? parent_->GetRoot() : this; }
  virtual const VVisual* GetRootConst() const { return parent_ ? parent_->GetRootConst() : this; }
  virtual void SetColour(uint32_t colour) { colour_ = colour; }
  // A trace labelled so asks once for a style and applies it; 0 when the person cancelled.
  virtual int32_t ApplyTraceStyle(const std::string&, uint32_t&, int32_t&, int32_t&) { return 1; }
  virtual void Refresh() {}
  virtual void OnSelectionChanged() {}
  virtual void SetProperty(int32_t, const VType&) {}
  // Fills the value and answers 1 when the visual knows the property.
  virtual int32_t GetProperty(int32_t, VType&) { return 0; }
  // Adds what the property code collects (45: the names of the event contexts shown).
  virtual void CollectProperties(int32_t, std::vector<std::string>&) {}
  // Drawing is locked while the root's lock is set.
  virtual int32_t IsDrawingLocked() const { return parent_ ? parent_->IsDrawingLocked() : 0; }
  virtual void AttachData(VData*) {}
  // Lets go of `data`, which is leaving the application's tree, keeping its path so as to take
  // the node the tree holds there later (a live node the stream describes again); false where the
  // visual cannot wait so, and is to be taken out of its parent.
  virtual bool AwaitAgain(VData&) { return false; }
  virtual VString GetInfoText() { return VString(); }
  virtual int32_t IndexOfChild(const VVisual*) const { return -1; }
  virtual VVisual* ChildAt(int32_t) const { return nullptr; }
  virtual void SetOption(uint32_t) {}
  virtual int32_t GetChildCount() const { return 0; }
  // Containers adopt the child and answer 1; a leaf answers 0 and takes nothing.
  virtual int32_t AddChild(VVisual*) { return 0; }
  virtual int32_t RemoveChild(VVisual*) { return 0; }
  virtual int32_t OnCommand(uint32_t, int32_t) { return 0; }
  virtual int32_t IsCommandEnabled(uint32_t) { return 0; }
  // The result bits above (0 when nothing was done).
  virtual uint32_t OnMouse(int32_t, uint32_t, int32_t, int32_t) { return 0; }
  virtual void AddContextMenuItems(plat::menu::Menu&, int32_t, int32_t) {}
  // The visual record: version 1, the name as a value record, the colour (u32) and the
  // selection as a bool. A record of another version fails before anything is applied.
  virtual void Load(VObjectStreamer& stream) {
    uint8_t version = 0;
    stream.ReadByte(version);
    if (version != kRecordVersion) stream.FailUnknownVersion(version);
    VString name;
    uint32_t colour = 0;
    int32_t selected = 0;
    stream.ReadValue(name);
    stream.ReadULong(colour);
    stream.ReadBool(selected);
    name_ = name;
    colour_ = colour;
    selected_ = selected;
  }
  virtual void Save(VObjectStreamer& stream) {
    stream.WriteByte(kRecordVersion);
    stream.WriteValue(name_);
    stream.WriteULong(colour_);
    stream.WriteBool(selected_);
  }
  // Pre-order numbering: the visual takes the counter's value and moves it on.
  virtual void AssignIndices(uint16_t* counter) { index_ = (*counter)++; }
  virtual void ResolveAttachments() {}
  virtual void PurgeOrphans() {}

 protected:
  VVisual() = default;
  ~VVisual() override = default;

 private:
  VString name_;
  uint32_t colour_ = 0;
  int32_t selected_ = 0;
  int32_t orphan_ = 0;
  VVisual* parent_ = nullptr;
  VVisualTarget* target_ = nullptr;
  uint16_t index_ = 0;
  int32_t references_ = 1;
};
