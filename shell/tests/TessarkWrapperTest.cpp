// A call the data-management control refuses is raised at the caller instead of answering an
// empty result; the data model's view of the control says so and answers nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com/Dispatch.h"
#include "platform/com/Ptr.h"
#include "platform/testkit/Fixture.h"
#include "platform/testkit/ScriptedProvider.h"
#include "prefs/host/VTessark.h"
#include "prefs/host/VTessarkDataManagement.h"
#include "prefs/host/VTessarkDispatchError.h"

namespace shell::test {
namespace {

using plat::com::Variant;

constexpr plat::HResult kTypeMismatch = static_cast<plat::HResult>(0x80020005u);

// A control that refuses every call.
class RefusingControl : public plat::com::RefCounted<plat::com::Dispatch> {
 public:
  int calls = 0;
  plat::com::HResult query_interface(const plat::com::Guid& iid, void** out) override {
    if (iid == plat::com::kIidUnknown || iid == plat::com::kIidDispatch) {
      add_ref();
      *out = static_cast<plat::com::Dispatch*>(this);
      return plat::kOk;
    }
    *out = nullptr;
    return plat::kNoInterface;
  }
  plat::com::HResult get_id_of_name(std::string_view, int32_t&) override {
    return plat::kUnknownName;
  }
  plat::com::HResult invoke(int32_t, uint16_t, std::vector<Variant>&, Variant*) override {
    ++calls;
    return kTypeMismatch;
  }
};

class TessarkWrapperTest : public plat::testkit::Fixture {};

TEST_F(TessarkWrapperTest, ARefusedCallIsRaisedAndTheDataModelsViewAnswersNothing) {
  plat::com::ComPtr<RefusingControl> refusing(new RefusingControl);
  VTessark control(plat::com::ComPtr<plat::com::Dispatch>(refusing.get()));
  try {
    control.GetActiveNode();
    ADD_FAILURE() << "a refused call answered";
  } catch (const VTessarkDispatchError& error) {
    EXPECT_EQ(error.GetDispatchId(), 10);
    EXPECT_EQ(error.GetResult(), kTypeMismatch);
  }
  const std::string path = "/db/node.tnf";
  EXPECT_THROW(control.GetTNFNodePath(3), VTessarkDispatchError);
  // The path call answers an empty path without asking the control.
  const std::string empty;
  EXPECT_TRUE(
      control.GetDiscreteDataFromPath(&empty, nullptr, nullptr, nullptr, nullptr).is_empty());

  const int32_t opened = 0;
  VTessarkDataManagement view(control, opened);
  prompts().expect_message_box().with_text("Tessark call");
  EXPECT_EQ(view.GetDiscreteDataFromPath(path, "SESSION_INFO", "ROOM"), std::nullopt);
  prompts().expect_message_box().with_text("Tessark call");
  EXPECT_EQ(view.GetActiveNode(), 0);
}

}  // namespace
}  // namespace shell::test
