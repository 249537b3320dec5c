#pragma once
// Hands the live data classes to the data-class registry, so that a data file can name them.
// Called once at start-up, after the registry is built.

void RegisterRealTimeDataClasses();
