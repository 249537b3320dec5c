#pragma once
// The base of every data function: it turns the value of a data node at one frame into a
// derived value (a component, a magnitude, an angle, a filtered curve, a moment, ...). Every
// graph and real-time trace holds exactly one function, the identity when nothing else was
// chosen, and asks it for a value at every frame it draws.
//
// Ownership: the use count of VDataFunctionBase. A new function has count 0; each holder that
// keeps it (a trace, a muscle moment for its inner functions) adds a use and releases it, and
// the function is deleted when the count falls to 0 or below. Code that creates a function and
// has not yet handed it to a holder keeps it in a std::unique_ptr.
//
// Evaluation never fails: a missing input, an unbound reference, a frame outside the data or a
// value that cannot be converted all give a value without value (status 0). Kinds other than
// the identity and the single value return a value member of their own, cleared at the start
// of every call; the result stays valid until the next Evaluate of the same function.
//
// Record: the owner writes the kind's two-letter code, then the function's own record (Save);
// the base part of a record is the byte 1 (VDataFunctionFactory.h reads and writes both).
//
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "datamodel/VDataFunctionBase.h"
#include "datamodel/VRange.h"

class VEventContext;
class VObjectStreamer;
class VString;
class VTreeNode;
class VUnit;

namespace plat::menu {
class Menu;
}

class VDataFunction : public VDataFunctionBase {
 public:
  // The byte that the base part of every record holds.
  static constexpr uint8_t kBaseRecordVersion = 1;

  ~VDataFunction() override;
  VDataFunction(const VDataFunction&) = delete;
  VDataFunction& operator=(const VDataFunction&) = delete;

  // The kind's two-letter code, stored in the text and returned.
  virtual std::string& GetTypeCode(std::string& text) const = 0;
  // A description of the parameters for the trace's information text; empty here.
  virtual std::string& GetParameterText(std::string& text) const;
  // The label the trace shows, made from the data node's label (text and unit; may be null).
  virtual std::string MakeLabel(const VString* label) const = 0;
  // The key under which the trace finds its default display range in the variable-range list.
  virtual std::string MakeShortLabel(const VString* label) const = 0;

  // The base part of the record: one byte, which must be 1.
  virtual void Load(VObjectStreamer& stream);
  virtual void Save(VObjectStreamer& stream) const;

  // The trace has prepared its context menu; kinds with options add theirs. Nothing here.
  virtual void CheckOptionMenuItems(plat::menu::Menu& menu);
  // A command the trace did not handle; true when the function took it (the trace then
  // recomputes its curve and redraws). False here.
  virtual bool OnOptionCommand(uint32_t command);

  // Releases the tables a kind computed from its input; nothing here.
  virtual void FreeCache();
  // The unit of the result, or null when the kind fixes none.
  virtual VUnit* GetUnit() const;
  // A new function of the same kind (count 0) for showing the same quantity of another trial:
  // referenced nodes are looked up by name under the tree node. Null when the kind cannot
  // follow its references there.
  virtual std::unique_ptr<VDataFunction> CloneFor(VTreeNode* tree) const = 0;
  // The event context of the data the function itself refers to, so that cycles come from
  // there rather than from the trace's node; null here.
  virtual VEventContext* GetEventContext() const;
  // The next evaluation recomputes whatever the kind tabulated; nothing here.
  virtual void InvalidateCache();
  // The nodes the kind refers to that a record named before they were there (live nodes, in a
  // report opened before the stream is connected) are bound once the data look-up finds them;
  // true when one was bound. Nothing here.
  virtual bool TakeAwaitedReferences();

  // The range of results, no value and the default unit unless a kind sets it.
  const VRange& GetResultRange() const { return result_range_; }

  // The common short label of the component-carrying kinds: the label text up to its first
  // "(" when that is not its first character (else the whole text), then "(index)".
  static std::string ShortLabelWithIndex(const VString* label, int32_t index);
  // The text of the label, empty for a null label.
  static std::string LabelText(const VString* label);

  // Reads a record's leading version byte and fails with "Unknown version number %d found!"
  // unless it lies between the oldest and the newest version the kind reads.
  static uint8_t ReadVersion(VObjectStreamer& stream, uint8_t oldest, uint8_t newest);

 protected:
  VDataFunction();

  VRange& ResultRange() { return result_range_; }

 private:
  VRange result_range_;
};
