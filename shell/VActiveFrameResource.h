#pragma once
// The one tracker of the active report frame. Every subsystem reaches the open report through
// GetActiveFrameResource().GetActiveDocument(). A change of the active frame is announced to the
// observers with code 19, a frame about to close with code 20, both with a VHintWindow carrying
// the frame. The tracker also keeps the data-management node waiting for the next report frame
// to become active, and the current selection (the data picked by clicking a trace), which it
// observes so that a selection that dies is forgotten.
//
// Beside it: the list of open report folders, which keeps a report from being opened twice
// (folders compare exactly, case included, without one trailing separator), and the procedure
// of the main frame's 20 ms playback timer, which ticks the active report's clock.
//
// One instance for the whole run, built before the program starts. User-interface thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "datamodel/VObservationNode.h"
#include "platform/base/HandleTable.h"

class VDataBarElement;
class VOperationStack;
class VPanedWndFrame;
class VValdrinViewerDoc;

class VActiveFrameResource : public VObservationNode {
 public:
  // Change codes announced to the observers.
  static constexpr int kCodeActiveFrameChanged = 19;
  static constexpr int kCodeFrameClosing = 20;

  VActiveFrameResource();
  ~VActiveFrameResource() override;
  VActiveFrameResource(const VActiveFrameResource&) = delete;
  VActiveFrameResource& operator=(const VActiveFrameResource&) = delete;

  VPanedWndFrame* GetActiveFrame() const { return active_frame_; }
  // The active frame's document; null when no report frame is active.
  VValdrinViewerDoc* GetActiveDocument() const;
  // The active document's undo stack; null without an active frame or document.
  VOperationStack* GetActiveOperationStack() const;

  // Nothing when the frame is already active. Otherwise it becomes active, the preferences'
  // presentation flag becomes its report's presentation mode, the observers get 19, and a
  // waiting data-management node goes to the frame's document (when it has one).
  void SetActiveFrame(VPanedWndFrame* frame);
  // The observers get 20; the frame stops being active when it was (and no report presents
  // then). The notification's result.
  int OnFrameDestroyed(VPanedWndFrame* frame);
  // Marks the active document's data as modified; nothing without one.
  void SetActiveDataModified();

  // The data-management node id waiting for the next active report frame (0: none).
  int32_t GetPendingNodeId() const { return pending_node_id_; }
  void SetPendingNodeId(int32_t node) { pending_node_id_ = node; }

  // The selection: the previous one is no longer observed; a new one is observed.
  void SetSelectedData(VDataBarElement* data);
  VDataBarElement* GetSelectedData() const { return selected_; }

  // A destroyed selection (code 0 from it) is forgotten; every change goes on to the base.
  int Update(int code, VHint* hint) override;

 private:
  int32_t pending_node_id_ = 0;
  VPanedWndFrame* active_frame_ = nullptr;
  VDataBarElement* selected_ = nullptr;
};

// The tracker of this process.
VActiveFrameResource& GetActiveFrameResource();

// A report folder as the open list spells it: native, absolute and normal, without a trailing
// '/'; empty stays empty.
std::string OpenReportFolderSpelling(const std::string& folder);
// Adds a report folder to the open list; false when it is already there.
bool AddOpenReportFolder(const std::string& folder);
// Removes a report folder from the open list; false when empty or not there.
bool RemoveOpenReportFolder(const std::string& folder);
const std::vector<std::string>& GetOpenReportFolders();

// The procedure of the main frame's playback timer: the active report's clock ticks. It reads
// the active frame directly, so nothing ticks while no report frame is active.
void TimerProc(plat::Handle window, uint32_t message, uintptr_t id, uint32_t time);
