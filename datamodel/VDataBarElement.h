#pragma once
// The common base of everything that stands in a report's data tree and in the data bar that
// shows it: folders (VTreeNode) and data objects (VData). Every element has a display name, a
// key, a description, an element type (VElementType.h), an ignore-standard-deviation flag and a
// link to an open editor, and is an observation node that views and visuals watch.
//
// Elements are counted (VRef.h): they are made with MakeRef or by CreateInstance and die when
// the last VRef lets go.
//
// Record (written first by every element class, before its own fields): version byte 2,
// description, element type (u32), display name, key, ignore-stdev flag (bool, version 2 only).
//
// User-interface thread only.

#include <cstdint>
#include <string>
#include <utility>

#include "datamodel/VObservationNode.h"
#include "datamodel/VRef.h"

class VDataSource;
class VExcelExport;
class VObjectStreamer;
class VTreeNode;
class VVisual;
namespace plat::menu {
class Menu;
}

// The editing window open on an element (the element kinds that can be edited set it).
class IElementEditor {
 public:
  virtual ~IElementEditor() = default;
};

// The count comes first among the bases, so that it outlives the observation node's destruction
// codes: a receiver may still take (and drop) a reference while the element goes.
class VDataBarElement : public VRefCounted, public VObservationNode {
 public:
  static constexpr uint8_t kRecordVersion = 2;

  VDataBarElement() = default;

  // --- the element's fields
  const std::string& GetDisplayName() const { return name_; }
  const std::string& GetKey() const { return key_; }
  void SetKey(std::string key) { key_ = std::move(key); }
  const std::string& GetDescriptionText() const { return description_; }
  void SetDescriptionText(std::string text) { description_ = std::move(text); }
  uint32_t GetElementType() const { return element_type_; }
  void SetElementType(uint32_t type) { element_type_ = type; }
  int32_t GetIgnoreStdev() const { return ignore_stdev_; }
  IElementEditor* GetEditor() const { return editor_; }
  void SetEditor(IElementEditor* editor) { editor_ = editor; }

  // --- operations every element answers
  virtual void SetName(const std::string& name);
  // The key when use_key is true, else the display name (data objects: the display name).
  virtual std::string GetName(bool use_key) const;
  virtual void BuildContextMenu(plat::menu::Menu& menu);
  // A new visual for the view kind under the parent visual, or null.
  virtual VVisual* CreateVisual(uint32_t view_kind, VVisual* parent);
  // True when every stored data reference could be resolved.
  virtual bool ResolveReferences();
  virtual VTreeNode* GetParent() const = 0;
  virtual VDataSource* GetDataSource() const = 0;
  virtual void Read(VObjectStreamer& stream);
  virtual void Write(VObjectStreamer& stream);
  virtual bool HasNoObservers() const = 0;
  virtual bool HasNoDependents() const;
  // The element's path from the root; path_style non-zero with use_key writes the trial in the
  // trial-neutral form ("ACTIVE").
  virtual std::string GetPath(bool use_key, int32_t path_style) const = 0;
  // The class name written before the element's record.
  virtual std::string GetClassName() const = 0;
  // The ancestor (or this element) named by the path's first component, when the components
  // are exactly the display names on the way down to this element; else null.
  virtual VDataBarElement* FindByPath(const std::string& path);
  // The display name, " (description)" when there is one, and CR LF.
  virtual std::string GetDescription() const;
  virtual void ExportToExcel(VExcelExport& target);
  virtual void SetIgnoreStdev(int32_t flag);
  virtual void EndEdit(intptr_t first, intptr_t second);
  virtual bool IsEditing() const;
  // 0: nothing to edit.
  virtual int Edit(intptr_t first, intptr_t second);
  virtual int ReservedQuery() { return 0; }
  // A new, empty element of the same class.
  virtual VRef<VDataBarElement> CreateInstance() const = 0;

 protected:
  // A copy has the display name, description, type and ignore-stdev flag of the source, an
  // empty key and no editor.
  VDataBarElement(const VDataBarElement& source);
  ~VDataBarElement() override;
  // The element's record of the current version from its first field on (its version byte already
  // taken), and the fields that follow it in the records of the classes built on it (`after`), read
  // as one run of the stream (VObjectStreamer::Read). Defined in VDataRecordRuns.h.
  template <typename... After>
  void ReadCurrentRecordWith(VObjectStreamer& stream, After&&... after);

 private:
  std::string description_;
  uint32_t element_type_ = 0;
  int32_t ignore_stdev_ = 0;
  IElementEditor* editor_ = nullptr;
  std::string name_;
  std::string key_;
  // Set by Read: the key is the one of the element record. A folder reading its data objects
  // gives a key of its own only to an object whose record holds none.
  bool key_read_ = false;
  friend class VTreeNode;
};
