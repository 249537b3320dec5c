// Texts the application framework shows on its own: the save-changes question, the idle text of
// the status bar and the key indicators.
#include "resources/strings/StringTables.h"

#include "platform/fw/Application.h"
#include "platform/fw/Document.h"
#include "platform/fw/FrameWnd.h"

namespace resources {

namespace {
constexpr plat::res::StringEntry kStrings[] = {
    {plat::fw::kIdAskToSave, "Save changes to %s?"},
    {plat::fw::kIdIdleMessage, "Ready"},
    {plat::fw::cmd::kIndicatorCaps, "CAP"},
    {plat::fw::cmd::kIndicatorNum, "NUM"},
    {plat::fw::cmd::kIndicatorScroll, "SCRL"},
};
}  // namespace

std::span<const plat::res::StringEntry> framework_strings() { return kStrings; }

}  // namespace resources
