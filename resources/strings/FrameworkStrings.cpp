// Texts the application framework shows on its own: the save-changes question, the idle text of
// the status bar, the key indicators, what a dialog tells of a value it refuses, and the captions
// of a property sheet's buttons.
#include "platform/dlg/DataExchange.h"
#include "platform/dlg/PropertySheet.h"
#include "platform/fw/Application.h"
#include "platform/fw/Document.h"
#include "platform/fw/FrameWnd.h"
#include "resources/strings/StringTables.h"

namespace resources {

namespace {
constexpr plat::res::StringEntry kStrings[] = {
    {plat::fw::kIdAskToSave, "Save changes to %s?"},
    {plat::fw::kIdIdleMessage, "Ready"},
    {plat::fw::cmd::kIndicatorCaps, "CAP"},
    {plat::fw::cmd::kIndicatorNum, "NUM"},
    {plat::fw::cmd::kIndicatorScroll, "SCRL"},
    {plat::dlg::kIdParseInt, "Please enter an integer."},
    {plat::dlg::kIdParseReal, "Please enter a number."},
    {plat::dlg::kIdParseIntRange, "Please enter an integer between %d and %d."},
    {plat::dlg::kIdParseRealRange, "Please enter a number between %s and %s."},
    {plat::dlg::kIdParseStringSize, "Please enter no more than %d characters."},
    {plat::dlg::kIdParseUint, "Please enter a positive integer."},
    {plat::dlg::kIdNoSuchControl, "The dialog has no control %d."},
    {plat::dlg::kIdSheetOk, "OK"},
    {plat::dlg::kIdSheetCancel, "Cancel"},
    {plat::dlg::kIdSheetApply, "&Apply"},
};
}  // namespace

std::span<const plat::res::StringEntry> framework_strings() { return kStrings; }

}  // namespace resources
