#pragma once
// Puts the 3-D kinds of force plates, object traces, centres of mass, muscles and wrap objects
// into their places of the visual registry, so that a report's layout naming them reads back.
// Called by RegisterWorkspaceVisualKinds.

void RegisterForceAndModelVisualKinds();
