#pragma once
// The report document: one report folder (a layout file ".vrf" and a data file ".dat" named
// after the folder) with its data tree. It is the data source of its report's data and the
// document the object stream reads and writes for.
//
// For now it carries what the application start-up, the frames and the active-report tracker
// ask of it: its data tree, the data-management node it was made for, and the tick of its
// playback clock. Opening, saving and the clock itself come with the report's own code.
//
// User-interface thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "datamodel/VDataSource.h"
#include "foundation/IStreamDocument.h"
#include "platform/fw/Document.h"

class VOperationStack;

class VValdrinViewerDoc : public plat::fw::Document, public VDataSource, public IStreamDocument {
  FW_DECLARE_CLASS()

 public:
  VValdrinViewerDoc();
  ~VValdrinViewerDoc() override;

  // The data-management node the report was made for (0: none); the tracker hands it over when
  // the report's frame first becomes active.
  int32_t GetTessarkNodeId() const { return tessark_node_id_; }
  void SetTessarkNodeId(int32_t node) { tessark_node_id_ = node; }

  // One tick of the main frame's 20 ms playback timer: the report's clock advances while it
  // plays. Nothing while the report has no clock.
  virtual void OnPlaybackTimer() {}
  // The report's undo stack; null while the report has none.
  virtual VOperationStack *GetOperationStack() const { return nullptr; }

  // --- the report as the object stream sees it
  void UpdateAllViewsAndTimeBar() override;
  std::vector<IStreamView *> GetViews() override;
  IStreamView *CreateView(const std::string &runtime_class) override;
  void DestroyView(IStreamView *view) override;

 protected:
  // A report is a folder: a path that is no folder opens nothing.
  bool read(const std::string &path) override;

 private:
  int32_t tessark_node_id_ = 0;
};
