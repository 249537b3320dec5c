#pragma once
// The preferences the values read when they show themselves.

// The integer preference "Floating Point Precision": the number of decimals a value of ordinary
// size shows (2 unless the user chose otherwise). Read from the preferences store, which the
// first call makes when the application has not made it yet.
int GetFloatingPointPrecision();
