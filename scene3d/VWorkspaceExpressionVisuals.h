#pragma once
// The 3-D visuals an expression value (a virtual marker or a calculated segment) is shown with
// in the workspace: the marker of a point series, the segment of a transform series, the
// display set that groups a subject's segments and the plain group that holds one data object's
// visual. The shell hands these to the data model at start-up.
//
// User-interface thread only.

#include "datamodel/VExpressionServices.h"

class VData;
class VVisual;

// A new visual of the kind on the data (the caller holds its first reference); null for a
// marker or a segment without data.
VVisual* MakeWorkspaceExpressionVisual(EExpressionVisual kind, VData* data);
