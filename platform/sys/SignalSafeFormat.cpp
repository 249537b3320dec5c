/*
 * Expands a printf-style format in one pass into the caller's buffer, using the stack for scratch
 * space and calling no library function. vformat_signal_safe parses each conversion into flags,
 * width and length modifier, fetches the matching argument and turns it into characters; digits
 * produces the numbers and put_field the padding. The characters go through Output, which counts
 * what it stored and drops what does not fit, so the parser itself never checks for space. finish
 * has to come last, because it puts the terminator at the count reached.
 */
#include "platform/sys/SignalSafeFormat.h"

#include <cstdint>

namespace plat::sys {

namespace {

// Keeps length_ below size_ whenever size_ is not 0, holding one byte back for the terminator.
// With size 4 and the text abcde, put stores abc, finish terminates at index 3, and length() is 3,
// not 5. With size 0 the buffer is not touched.
class Output {
 public:
  Output(char* buffer, size_t size) : buffer_(buffer), size_(size) {}
  void put(char c) {
    if (size_ != 0 && length_ + 1 < size_) buffer_[length_++] = c;
  }
  void finish() {
    if (size_ != 0) buffer_[length_] = '\0';
  }
  size_t length() const { return length_; }

 private:
  char* buffer_;
  size_t size_;
  size_t length_ = 0;
};

// Pads text to width; longer text is written whole. For -42 with width 6 and pad '0', the sign
// goes out first, length becomes 2 and width 5, so three zeros follow and the result is -00042.
void put_field(Output& out, const char* text, size_t length, size_t width, bool left, char pad) {
  if (!left) {
    // A zero-padded negative number keeps its sign in front of the zeros.
    if (pad == '0' && length > 0 && text[0] == '-') {
      out.put('-');
      ++text;
      --length;
      if (width > 0) --width;
    }
    for (size_t i = length; i < width; ++i) out.put(pad);
  }
  for (size_t i = 0; i < length; ++i) out.put(text[i]);
  if (left) {
    // Spaces whatever pad says: zeros on the right would change the number.
    for (size_t i = length; i < width; ++i) out.put(' ');
  }
}

// Writes the digits without a terminator and returns their count. The remainders come out lowest
// digit first, hence the reversal. A 64-bit value needs at most 20 digits in base 10 and 16 in
// base 16; a base below 8 could overrun reversed.
size_t digits(char* out, uint64_t value, unsigned base, bool upper) {
  const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char reversed[24];
  size_t n = 0;
  // Runs once even for 0, which therefore gives one digit and not an empty text.
  do {
    reversed[n++] = set[value % base];
    value /= base;
  } while (value != 0);
  for (size_t i = 0; i < n; ++i) out[i] = reversed[n - 1 - i];
  return n;
}

}  // namespace

size_t vformat_signal_safe(char* buffer, size_t size, const char* format, va_list arguments) {
  Output out(buffer, size);
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p != '%') {
      out.put(*p);
      continue;
    }
    const char* start = p++;
    bool left = false;
    char pad = ' ';
    for (; *p == '0' || *p == '-'; ++p) {
      if (*p == '-') left = true;
      if (*p == '0') pad = '0';
    }
    if (left) pad = ' ';
    size_t width = 0;
    // The flag loop has already taken any leading zeros, so %08x arrives here at the 8.
    for (; *p >= '0' && *p <= '9'; ++p) width = width * 10 + static_cast<size_t>(*p - '0');
    enum { kInt, kLong, kLongLong, kSize, kMax } length = kInt;
    if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
      length = kLongLong;
      p += 3;
    } else if (p[0] == 'l' && p[1] == 'l') {
      length = kLongLong;
      p += 2;
    } else if (*p == 'l') {
      length = kLong;
      ++p;
    } else if (*p == 'h') {
      // Arguments of these types are promoted to int when passed, so length stays kInt.
      ++p;
      if (*p == 'h') ++p;
    } else if (*p == 'z') {
      length = kSize;
      ++p;
    } else if (*p == 'j') {
      length = kMax;
      ++p;
    }
    // The longest number is 20 characters: a sign and 19 digits, or 20 unsigned digits.
    char text[32];
    switch (*p) {
      case '%':
        out.put('%');
        break;
      case 'c': {
        text[0] = static_cast<char>(va_arg(arguments, int));
        put_field(out, text, 1, width, left, ' ');
        break;
      }
      case 's': {
        const char* s = va_arg(arguments, const char*);
        if (s == nullptr) s = "(null)";
        size_t n = 0;
        while (s[n] != '\0') ++n;
        put_field(out, s, n, width, left, ' ');
        break;
      }
      case 'd':
      case 'i': {
        int64_t v = 0;
        switch (length) {
          case kInt:
            v = va_arg(arguments, int);
            break;
          case kLong:
            v = va_arg(arguments, long);
            break;
          case kLongLong:
            v = va_arg(arguments, long long);
            break;
          case kSize:
            v = static_cast<int64_t>(va_arg(arguments, size_t));
            break;
          case kMax:
            v = va_arg(arguments, intmax_t);
            break;
        }
        size_t n = 0;
        uint64_t magnitude = static_cast<uint64_t>(v);
        if (v < 0) {
          text[n++] = '-';
          // Negating as unsigned also works for the smallest int64_t, whose magnitude of 2^63 has
          // no signed form.
          magnitude = 0 - magnitude;
        }
        n += digits(text + n, magnitude, 10, false);
        put_field(out, text, n, width, left, pad);
        break;
      }
      case 'u':
      case 'x':
      case 'X':
      case 'p': {
        uint64_t v = 0;
        if (*p == 'p') {
          v = reinterpret_cast<uintptr_t>(va_arg(arguments, void*));
        } else {
          switch (length) {
            case kInt:
              v = va_arg(arguments, unsigned);
              break;
            case kLong:
              v = va_arg(arguments, unsigned long);
              break;
            case kLongLong:
              v = va_arg(arguments, unsigned long long);
              break;
            case kSize:
              v = va_arg(arguments, size_t);
              break;
            case kMax:
              v = va_arg(arguments, uintmax_t);
              break;
          }
        }
        size_t n = 0;
        if (*p == 'p') {
          text[n++] = '0';
          text[n++] = 'x';
        }
        n += digits(text + n, v, *p == 'u' ? 10 : 16, *p == 'X');
        put_field(out, text, n, width, left, pad);
        break;
      }
      default:
        // Not a conversion this formatter knows: copy it as it stands.
        for (const char* q = start; q <= p && *q != '\0'; ++q) out.put(*q);
        // Steps back from the terminator so that the loop's ++p lands on it again and ends, rather
        // than running past the format.
        if (*p == '\0') --p;
        break;
    }
  }
  out.finish();
  return out.length();
}

size_t format_signal_safe(char* buffer, size_t size, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const size_t n = vformat_signal_safe(buffer, size, format, arguments);
  va_end(arguments);
  return n;
}

}  // namespace plat::sys
