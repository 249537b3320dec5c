/*
 * Holds the prompts, captions and refusals shown while a pane is moved or deleted, exposed as a
 * span.
 */
#include "resources/strings/PaneStrings.h"

#include "resources/strings/StringTables.h"

namespace resources {

namespace {
// The ids are plain numbers here, so renumbering a constant in the header does not move its row;
// change both together.
constexpr plat::res::StringEntry kStrings[] = {
    {52250, "Please click the pane you want to delete"},
    {52251, "Please click the pane you want to move"},
    {52252, "Please click the target position"},
    {52253, "Moving Pane"},
    {52254, "Deleting Pane"},
    {52255, "Could not remove pane! Try another or cancel."},
    {52256, "Could not insert pane! Try another or cancel."},
};
}  // namespace

std::span<const plat::res::StringEntry> pane_strings() { return kStrings; }

}  // namespace resources
