/*
 * Holds the texts for reading mesh files and for the 3-D workspace's menus and description lines,
 * exposed as one span over a constant table.
 */
#include "resources/strings/MeshStrings.h"

#include "resources/strings/StringTables.h"

namespace resources {

namespace {
// Rows are tied to their ids by name, so their order here carries no number. The child-count
// message takes its count as text ("%s"), not as an integer, and its limit of 65535, the largest
// 16-bit unsigned value, is written into the text itself. The bytes C2 B0 are the degree sign in
// UTF-8; a hex escape takes in every hex digit that follows it, so a digit or a letter from A to F
// added straight after B0 would change the character.
constexpr plat::res::StringEntry kStrings[] = {
    {ids::kMeshLogPrefix, "Reading Mesh File "},
    {ids::kMeshReadingProgress, "Reading Mesh File"},
    {ids::kWorkspaceTooManyChildren,
     "The 3-D view \"%s\" holds %s objects in one group; a report keeps at most 65535."},
    {ids::kWorkspaceCommandDetachCamera, "Detach Camera"},
    {ids::kWorkspaceCommandPerspective, "Perspective View"},
    {ids::kWorkspaceCommandAlignX, "Align X"},
    {ids::kWorkspaceCommandAlignY, "Align Y"},
    {ids::kWorkspaceCommandAlignZ, "Align Z"},
    {ids::kWorkspaceCommandFloor, "Floor"},
    {ids::kWorkspaceCommandTurn, "Turn 180\xC2\xB0"},
    {ids::kWorkspaceCommandTitle, "Show Title"},
    {ids::kWorkspaceCameraMenu, "Camera"},
    {ids::kWorkspacePaneLine, "Workspace Pane:"},
    {ids::kWorkspaceDataLine, "Data:"},
    {ids::kWorkspaceObjectMenu, "Object"},
    {ids::kWorkspaceCommandRemove, "Remove"},
    {ids::kWorkspaceCommandAttachCamera, "Attach Camera"},
    {ids::kWorkspaceCommandShowTrajectory, "Show Trajectory"},
    {ids::kWorkspaceCommandTrackSegment, "Track Segment"},
    {ids::kWorkspaceCommandFlat, "Flat"},
    {ids::kWorkspaceCommandGouraud, "Gouraud"},
    {ids::kWorkspaceCommandWireframe, "Wireframe"},
    {ids::kWorkspaceCommandPoints, "Points"},
    {ids::kWorkspaceCommandViewpointLink, "Create Viewpoint Link..."},
    {ids::kWorkspaceCommandLinkReplacesViewpoint, "Link Replaces Viewpoint"},
    {ids::kWorkspaceCommandSetTitle, "Set View Title..."},
};
}  // namespace

std::span<const plat::res::StringEntry> mesh_strings() { return kStrings; }

}  // namespace resources
