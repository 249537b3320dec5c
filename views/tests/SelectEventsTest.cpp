// "Select events for Normalization": the start list offers "<none>" before the event names, the
// end list the names alone; the preset events are selected (else "<none>" and the first name);
// a start equal to the end, or "<none>", comes back empty; Cancel changes nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing/IEventSelector.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/testkit/Fixture.h"
#include "resources/ProgramResources.h"
#include "views/VDlgSelectEvents.h"

namespace {

using plat::dlg::DialogDriver;

class SelectEventsTest : public plat::testkit::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    resources::install_program_resources();
  }
  void TearDown() override {
    IEventSelector::Install(nullptr);
    Fixture::TearDown();
  }
};

TEST_F(SelectEventsTest, ListsShowTheEventsAndOkReadsTheChoiceBack) {
  const std::vector<std::string> events{"EMG Up", "EMG Down", "Knee Up"};
  const struct {
    std::string start, end;              // preset
    std::string shown_start, shown_end;  // selected on opening
    int32_t choose_start, choose_end;    // indexes chosen, -1 keeps
    std::string start_after, end_after;
  } cases[] = {
      {"EMG Down", "Knee Up", "EMG Down", "Knee Up", -1, -1, "EMG Down", "Knee Up"},
      {"Gone", "Gone", "<none>", "EMG Up", 3, 0, "Knee Up", "EMG Up"},
      // The same event for start and end, or "<none>", leaves no start event.
      {"", "", "<none>", "EMG Up", 2, 1, "", "EMG Down"},
      {"EMG Up", "EMG Down", "EMG Up", "EMG Down", 0, -1, "", "EMG Down"},
  };
  for (const auto& c : cases) {
    VDlgSelectEvents dialog;
    dialog.events = events;
    dialog.start_event = c.start;
    dialog.end_event = c.end;
    prompts()
        .expect_dialog(VDlgSelectEvents::kTemplateId)
        .drive([&](DialogDriver& d) {
          EXPECT_EQ(d.item_count(VDlgSelectEvents::kStartList), 4);
          EXPECT_EQ(d.item_count(VDlgSelectEvents::kEndList), 3);
          EXPECT_EQ(d.text(VDlgSelectEvents::kStartList), c.shown_start);
          EXPECT_EQ(d.text(VDlgSelectEvents::kEndList), c.shown_end);
          if (c.choose_start >= 0) d.select(VDlgSelectEvents::kStartList, c.choose_start);
          if (c.choose_end >= 0) d.select(VDlgSelectEvents::kEndList, c.choose_end);
        })
        .answer(plat::dlg::kIdOk);
    ASSERT_EQ(dialog.do_modal(), plat::dlg::kIdOk);
    EXPECT_EQ(dialog.start_event, c.start_after) << c.start;
    EXPECT_EQ(dialog.end_event, c.end_after) << c.start;
  }
}

}  // namespace
