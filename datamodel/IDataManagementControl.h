#pragma once
// What the data model asks of the data-management control that the preferences subsystem
// hosts: one field of a section of a trial's node file, and the node file of the control's
// active node. Cycle nomination reads the force-plate assignments ("TRIAL_INFO", "FP1", "FP2",
// ...) through it; the folders read trial descriptions and subject measurements; discrete data
// values fetch any field with its own kind of value.
//
// The host installs the control at start-up; without one (the viewer, tests, a program that
// could not create the control) Get answers null and callers take every plate as assigned.
//
// User-interface thread only.

#include <cstdint>
#include <optional>
#include <string>

#include "datamodel/DiscreteDataValue.h"

class IDataManagementControl {
 public:
  virtual ~IDataManagementControl() = default;

  // The field's value when it is a text; nullopt when the control answers anything else (an
  // empty answer, a number) or the node file is unknown to it.
  virtual std::optional<std::string> GetDiscreteDataFromPath(const std::string& node_file,
                                                             const std::string& section,
                                                             const std::string& field) = 0;
  // The attribute names of one section of the data that `data` names ("SESSION") in a node
  // file, separated by ";"; nullopt when the control answers no text. Subject measurements are
  // listed this way.
  virtual std::optional<std::string> EnumDiscreteDataFromPath(const std::string& node_file,
                                                              const std::string& data,
                                                              const std::string& section) {
    (void)node_file, (void)data, (void)section;
    return std::nullopt;
  }

  // The field's value as the control answers it, asked with the control's five texts: the
  // node file, a second text that may be absent (null), the section, the mode ("DISPLAY") and
  // the field. The host's wrapper answers empty without asking when the node file is empty.
  // By default a text answer of GetDiscreteDataFromPath, anything else empty.
  virtual DiscreteDataValue GetDiscreteData(const std::string& node_file, const std::string* second,
                                            const std::string& section, const std::string& mode,
                                            const std::string& field);
  // The control's active node (0 when it has none) and the node file of a node (empty when
  // unknown).
  virtual int32_t GetActiveNode() { return 0; }
  virtual std::string GetTNFNodePath(int32_t /*node*/) { return {}; }

  // --- the nodes the authoring program opens reports for and imports from
  // The next marked node after the node (0: from the start); 0 when there is none.
  virtual int32_t FindNextMarked(int32_t /*after*/) { return 0; }
  virtual void MarkNode(int32_t /*node*/) {}
  virtual void UnmarkNode(int32_t /*node*/) {}
  // The node's path without extension (its files are the path with theirs); empty when unknown.
  virtual std::string GetNodePath(int32_t /*node*/) { return {}; }
  // The node's type ("TRIAL", "SESSION", "REPORT", ...); empty when unknown.
  virtual std::string GetNodeType(int32_t /*node*/) { return {}; }
  // The nearest ancestor of the node with the type; 0 when there is none.
  virtual int32_t GetParentNodeOfType(int32_t /*node*/, const std::string& /*type*/) { return 0; }
  // The node's first child of the type, and the next sibling of the type after a node; 0 when
  // there is none.
  virtual int32_t FindFirstChild(int32_t /*node*/, const std::string& /*type*/) { return 0; }
  virtual int32_t FindNextSibling(int32_t /*node*/, const std::string& /*type*/) { return 0; }

  // The control's own About box.
  virtual void ShowAboutBox() {}
  // Re-reads the node the host last opened, so that it shows what a save just wrote.
  virtual void RefreshOpenedNode() {}

  // The control in force, or null when there is none.
  static IDataManagementControl* Get();
  // Installs the control (not owned); null removes it.
  static void Install(IDataManagementControl* control);
};

// Installs a control for a scope and restores the previous one after it.
class ScopedDataManagementControl {
 public:
  explicit ScopedDataManagementControl(IDataManagementControl& control);
  ~ScopedDataManagementControl();
  ScopedDataManagementControl(const ScopedDataManagementControl&) = delete;
  ScopedDataManagementControl& operator=(const ScopedDataManagementControl&) = delete;

 private:
  IDataManagementControl* previous_;
};
