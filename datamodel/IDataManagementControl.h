#pragma once
// What the data model asks of the data-management control that the preferences subsystem
// hosts: one field of a section of a trial's node file. Cycle nomination reads the force-plate
// assignments ("TRIAL_INFO", "FP1", "FP2", ...) through it; the folders read trial descriptions
// and subject measurements.
//
// The host installs the control at start-up; without one (the viewer, tests, a program that
// could not create the control) Get answers null and callers take every plate as assigned.
//
// User-interface thread only.

#include <optional>
#include <string>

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
