#pragma once
// The numerics library's assertion failure: writes "<file>:<line>: <message>" to the library's
// log stream, which goes nowhere, and ends the program abnormally. Nothing calls it in normal
// operation.

#include <ostream>

// The library's log stream: unbuffered and discarding.
std::ostream& tnl_log();

[[noreturn]] void tnl_assertion_failure(int line, const char* file, const char* message);
