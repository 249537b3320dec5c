#pragma once
// Puts the 3-D kinds of force plates, object traces, centres of mass, muscles and wrap objects
// into their places of the visual registry, so that a report's layout naming them reads back.
// Called by RegisterWorkspaceVisualKinds.

void RegisterForceAndModelVisualKinds();

// Puts the display sets (plain, character and marker set) and the marker-set segment into their
// places. Called by RegisterWorkspaceVisualKinds.
void RegisterDisplaySetVisualKinds();
