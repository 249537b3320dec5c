#pragma once
// The program's way to the model-building dialogs: the openers of the expression, muscle and
// wrap-object editors (installed at start-up for the data model and the subject model) and the
// re-parenting dialog of "Set Parent Segment".
//
// User-interface thread only.

#include <string>
#include <vector>

class VTreeNode;

// Installs the editors' openers for the life of the program.
void InstallModelDialogs();

// "Reparent" under the title: the chosen folder among the candidates, or null when cancelled.
VTreeNode* ChooseParentSegmentByDialog(const std::string& title,
                                       const std::vector<VTreeNode*>& candidates);
