#pragma once
// printf-style formatting that is safe inside a signal handler: no allocation, no locks, no
// locale. It knows %d %i %u %x %X %c %s %p and %%, the flags '0' and '-', a field width, and the
// length modifiers h, l, ll, z, j and I64 (a 64-bit value). Anything else is copied as it stands.
//
// The result is always terminated within the buffer; text that does not fit is cut.

#include <cstdarg>
#include <cstddef>

namespace plat::sys {

// Returns the number of characters written, not counting the terminator.
size_t format_signal_safe(char* buffer, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
size_t vformat_signal_safe(char* buffer, size_t size, const char* format, va_list arguments);

}  // namespace plat::sys
