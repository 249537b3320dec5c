#pragma once
// The program's way to the model-building dialogs: the openers of the expression, muscle and
// wrap-object editors (installed at start-up for the data model and the subject model) and the
// re-parenting dialog of "Set Parent Segment".
//
// User-interface thread only.

#include <cstdint>
#include <string>
#include <vector>

class C3Matrix;
class VTreeNode;

// Installs the editors' openers for the life of the program.
void InstallModelDialogs();

// "Reparent" under the title: the chosen folder among the candidates, or null when cancelled.
VTreeNode* ChooseParentSegmentByDialog(const std::string& title,
                                       const std::vector<VTreeNode*>& candidates);

// "Segment Type" for the segment properties command of a 3-D segment visual: the drawing kind,
// the mesh file and mesh segment go in and, on OK, come back with the mesh placement edited by
// "Edit Mesh..." (starting from the identity). False when cancelled.
bool EditSegmentDrawing(int32_t& kind, std::string& mesh_file, std::string& mesh_segment,
                        C3Matrix& placement);
