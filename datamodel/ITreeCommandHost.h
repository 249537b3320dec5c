#pragma once
// What the folders' commands ask of the subsystems above the data model: the active report's
// views and text fields (the shell), the muscle, wrap-object and subject-measurement objects and
// the re-parenting dialog (the subject model). The shell installs its host at start-up; until
// then the defaults answer as a program without a report window or a subject model: no graph
// view, nothing to refresh, no objects made, no parent chosen.
//
// User-interface thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "datamodel/VRef.h"

class VData;
class VTreeNode;

class ITreeCommandHost {
 public:
  virtual ~ITreeCommandHost() = default;

  // Whether the active report shows a graph view ("Add %s variables to Graphs" is greyed
  // without one).
  virtual bool ActiveReportHasGraph() const { return false; }
  // The active report brings its text fields up to date (after temporal parameters changed).
  virtual void UpdateActiveReportTextFields() {}
  // A new, empty muscle object (kind 44) or wrap object (kind 45); null for any other kind or
  // without a subject model.
  virtual VRef<VData> CreateMuscleObject(uint32_t kind);
  // A subject measurement named `name`, holding 0 in the unit of the variable's range (the
  // preferences' range of the name, made from the name and `value` when they have none), with
  // no value set. Null without a subject model.
  virtual VRef<VData> CreateSubjectMeasurement(const std::string& name, double value);
  // The re-parenting dialog under the title: the chosen folder among the candidates, or null
  // when cancelled.
  virtual VTreeNode* ChooseParentSegment(const std::string& title,
                                         const std::vector<VTreeNode*>& candidates);

  // The host in force (the defaults until one is installed).
  static ITreeCommandHost& Get();
  // Installs a host (not owned); null restores the defaults.
  static void Install(ITreeCommandHost* host);
};

// Installs a host for a scope and restores the previous one after it.
class ScopedTreeCommandHost {
 public:
  explicit ScopedTreeCommandHost(ITreeCommandHost& host);
  ~ScopedTreeCommandHost();
  ScopedTreeCommandHost(const ScopedTreeCommandHost&) = delete;
  ScopedTreeCommandHost& operator=(const ScopedTreeCommandHost&) = delete;

 private:
  ITreeCommandHost* previous_;
};
