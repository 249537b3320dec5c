// A link taken relative to the active trial: the writer's path style follows the trials the
// view shows, and the snapshot keeps the references as they were written.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/IStreamView.h"
#include "foundation/VObjectStreamer.h"
#include "views/VHyperlinkSinglePane.h"
#include "views/VSnapshotStreamer.h"

namespace {

// A view that shows data of the trials it is given: it writes one reference per trial, in the
// active trial's form when the stream asks for it, and notes the style of the snapshot writer.
class ReferencingView : public IStreamView, public IViewStreaming {
 public:
  explicit ReferencingView(std::vector<std::string> trials) : trials_(std::move(trials)) {}

  std::string GetRuntimeClassName() const override { return "VViewGraph"; }
  std::string GetWindowTitle() const override { return "Graph View"; }
  void SetWindowTitle(const std::string&) override {}
  bool IsVisualTarget() const override { return true; }
  bool IsViewLocked() const override { return false; }
  IViewStreaming* GetStreaming() override { return this; }
  void Read(VObjectStreamer&) override {}
  void Write(VObjectStreamer& stream) override {
    stream.WriteLong(static_cast<int32_t>(trials_.size()));
    for (const std::string& trial : trials_) {
      const std::string key = stream.GetPathStyle() != 0 ? std::string("AC 1") : trial;
      stream.WriteString("$/" + key + "/3 1/LKneeAngles");
    }
    if (const VSnapshotStreamer* snapshot = VSnapshotStreamer::From(stream)) {
      written_style = snapshot->GetPathStyle();
      written_link = snapshot->GetLink();
    }
  }

  int32_t written_style = -1;
  const VHyperlink* written_link = nullptr;

 private:
  std::vector<std::string> trials_;
};

bool Holds(const std::vector<uint8_t>& bytes, const std::string& text) {
  return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

TEST(HyperlinkActiveTrial, AViewOfOneTrialIsWrittenForTheActiveTrialOnlyWhenAsked) {
  struct Case {
    std::vector<std::string> trials;
    bool asked;
    bool active;
  };
  const Case cases[] = {
      {{"1 1"}, true, true},
      {{"1 1", "1 1"}, true, true},   // two references of one trial
      {{"1 1", "1 2"}, true, false},  // two trials: references stay whole
      {{"1 1"}, false, false},
  };
  for (const Case& c : cases) {
    ReferencingView view(c.trials);
    VHyperlinkSinglePane link(nullptr, &view, false, std::string(), c.asked);
    ASSERT_NE(link.GetSnapshot(), nullptr);
    EXPECT_EQ(link.IsActiveTrialSnapshot(), c.active) << c.trials.size() << c.asked;
    EXPECT_EQ(view.written_style, c.active ? VSnapshotStreamer::kActiveTrialPaths : 0);
    EXPECT_EQ(view.written_link, &link);
    EXPECT_EQ(Holds(*link.GetSnapshot(), "$/AC 1/3 1/LKneeAngles"), c.active);
    EXPECT_EQ(Holds(*link.GetSnapshot(), "$/1 1/3 1/LKneeAngles"), !c.active);
  }
}

}  // namespace
