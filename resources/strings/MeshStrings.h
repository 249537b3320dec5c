#pragma once
// String ids of the mesh import of the 3-D scene: the log's prefix and the progress text, and the
// "Error Report" dialog that shows a failed import's log.

#include <cstdint>

namespace resources::ids {

// "Reading Mesh File " (with its trailing blank): the prefix of an OBJ import's log.
inline constexpr uint32_t kMeshLogPrefix = 51750;
// "Reading Mesh File": the progress text while an OBJ file is read.
inline constexpr uint32_t kMeshReadingProgress = 51751;

// "Error Report": the log's title line (read-only edit box) and its entries (list box).
inline constexpr uint32_t kDialogErrorReport = 149;
inline constexpr int32_t kErrorReportTitle = 1037;
inline constexpr int32_t kErrorReportList = 1038;
inline constexpr uint32_t kBitmapErrorReport = 187;

// The 3-D workspace: a visual tree that its record cannot count, the view's menu items and the
// lines it adds to a stream's description.
inline constexpr uint32_t kWorkspaceTooManyChildren = 51752;
inline constexpr uint32_t kWorkspaceCommandDetachCamera = 33001;
inline constexpr uint32_t kWorkspaceCommandPerspective = 33023;
inline constexpr uint32_t kWorkspaceCommandAlignX = 33024;
inline constexpr uint32_t kWorkspaceCommandAlignY = 33025;
inline constexpr uint32_t kWorkspaceCommandAlignZ = 33026;
inline constexpr uint32_t kWorkspaceCommandFloor = 33028;
inline constexpr uint32_t kWorkspaceCommandTurn = 33030;
inline constexpr uint32_t kWorkspaceCameraMenu = 52311;
inline constexpr uint32_t kWorkspacePaneLine = 52920;
inline constexpr uint32_t kWorkspaceDataLine = 52926;
// The "Object" items a selected 3-D visual adds to the workspace's context menu.
inline constexpr uint32_t kWorkspaceObjectMenu = 51753;
inline constexpr uint32_t kWorkspaceCommandRemove = 32797;
inline constexpr uint32_t kWorkspaceCommandAttachCamera = 33000;
inline constexpr uint32_t kWorkspaceCommandShowTrajectory = 33021;
inline constexpr uint32_t kWorkspaceCommandTrackSegment = 33027;
inline constexpr uint32_t kWorkspaceCommandFlat = 33085;
inline constexpr uint32_t kWorkspaceCommandGouraud = 33086;
inline constexpr uint32_t kWorkspaceCommandWireframe = 33087;
inline constexpr uint32_t kWorkspaceCommandPoints = 33088;
inline constexpr uint32_t kWorkspaceCommandViewpointLink = 33177;
inline constexpr uint32_t kWorkspaceCommandLinkReplacesViewpoint = 33335;
inline constexpr uint32_t kWorkspaceCommandSetTitle = 51754;
// "Show Title": the text of the pane's title switch (the Space key's command, whose own string
// is the graphs' "Normalize Graph").
inline constexpr uint32_t kWorkspaceCommandTitle = 51755;

}  // namespace resources::ids
