#pragma once
// Shared by the playback-clock tests: an observer that records the codes it receives, services
// standing in for the active report and the time bar, and a report document through which
// records find their event contexts.

#include <map>
#include <string>
#include <vector>

#include "datamodel/VDataSource.h"
#include "datamodel/VHint.h"
#include "datamodel/VHintDouble.h"
#include "datamodel/VHintRange.h"
#include "datamodel/VObservationNode.h"
#include "foundation/IStreamDocument.h"
#include "views/VPlaybackClockServices.h"

namespace clocktest {

class CodeRecorder : public VObservationNode {
 public:
  ~CodeRecorder() override = default;
  // Hints live only for the call: what they carry is copied.
  int Update(int code, VHint* hint) override {
    codes.push_back(code);
    if (auto* range = dynamic_cast<VHintRange*>(hint)) ranges.push_back(range->GetRange());
    if (auto* value = dynamic_cast<VHintDouble*>(hint))
      doubles.push_back(value->GetValue().GetValue());
    return 0;
  }
  // The codes received since the last call.
  std::vector<int> Take() {
    std::vector<int> out;
    out.swap(codes);
    return out;
  }

  std::vector<int> codes;
  std::vector<VRange> ranges;
  std::vector<double> doubles;
};

class FakeClockServices : public VPlaybackClockServices {
 public:
  bool IsReportActive() const override { return report_active; }
  void UpdateFrameBars() override { ++frame_bar_updates; }
  VEventContext* GetTimeBarContext(int bar) const override { return bars[bar]; }
  void ShowInTimeBar(int bar, VEventContext& context) override {
    bars[bar] = &context;
    ++shown;
  }
  void HideTimeBarEventBars() override { ++hidden; }
  ObserverRole GetObserverRole(const VObservationNode& observer) const override {
    auto it = roles.find(&observer);
    return it == roles.end() ? ObserverRole::kOther : it->second;
  }

  bool report_active = true;
  VEventContext* bars[2] = {nullptr, nullptr};
  int frame_bar_updates = 0;
  int shown = 0;
  int hidden = 0;
  std::map<const VObservationNode*, ObserverRole> roles;
};

// The report as the object stream sees it: data references resolve in its data source.
class StreamReport : public IStreamDocument {
 public:
  explicit StreamReport(VDataSource& source) : source_(source) {}
  void UpdateAllViewsAndTimeBar() override {}
  std::vector<IStreamView*> GetViews() override { return {}; }
  IStreamView* CreateView(const std::string&) override { return nullptr; }
  void DestroyView(IStreamView*) override {}
  VDataBarElement* FindReferencedElement(const std::string& reference) override {
    return source_.FindData(reference);
  }

 private:
  VDataSource& source_;
};

}  // namespace clocktest
