#pragma once
// A single-pane hyperlink: a snapshot of one view with the data it shows and of the report's
// time state; with a report path it opens that report instead of rebuilding a view.
//
// Body ("HYPGRA", version 2): version u8, the common link record, the snapshot (i32 length and
// the bytes), the report path (string, version 2 and up).
//
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "views/VHyperlink.h"

class VHyperlinkPanedWnd;

class VHyperlinkSinglePane : public VHyperlink {
 public:
  static constexpr uint8_t kBodyVersion = 2;
  static constexpr const char *kTag = "HYPGRA";

  // An empty, valid link, as the reader makes it.
  VHyperlinkSinglePane();
  ~VHyperlinkSinglePane() override;

  int32_t GetKind() const override { return kKindSinglePane; }
  std::string GetTag() const override { return kTag; }
  void Load(VObjectStreamer &stream) override;
  void Save(VObjectStreamer &stream) override;
  void GoBack() override {}
  void Follow(bool) override {}
  void GoBackAndDelete() override {}

  const std::string &GetReportPath() const { return report_path_; }
  void SetReportPath(std::string path) { report_path_ = std::move(path); }
  // The layout a follow with history replaced; null when none.
  VHyperlinkPanedWnd *GetBackLink() const { return back_link_.get(); }

 private:
  std::unique_ptr<VHyperlinkPanedWnd> back_link_;
  std::string report_path_;
};
