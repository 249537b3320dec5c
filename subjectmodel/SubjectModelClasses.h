#pragma once
// Hands the subject model's data classes to the data-class registry, so that a report's data
// file can name them. Called once at start-up, after the registry is built; calling it again
// replaces the prototypes with equal ones.

void RegisterSubjectModelDataClasses();
