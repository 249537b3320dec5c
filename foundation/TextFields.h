#pragma once
// Delimited fields, fixed-width text fields and the fixed-point number text of the foundation.

#include <string>
#include <vector>

// Field `index` (from 0) of a line split at `delimiter`, trimmed of white space at both ends.
// Empty when the line has fewer fields.
std::string GetDelimitedField(const std::string& line, int index, char delimiter);

// The same field, removed from the line together with the delimiter after it; a delimiter left
// at the line's end is removed too. Fewer fields: empty, and the line does not change.
std::string TakeDelimitedField(std::string& line, int index, char delimiter);

// Copies the first `width` characters of `source` into `target` and fills the rest of the width
// with blanks. No terminator is written.
void CopyPadded(char* target, const char* source, int width);

// Copies at most `width` characters of `source` (up to its end) into `target` and fills the rest
// of the width with `fill`. Gives the index of the last copied character, -1 when none was.
int CopyFilled(const char* source, char* target, int width, char fill);

// The text of a fixed-width field up to an embedded NUL, with trailing blanks removed.
std::string TrimPadded(const char* field, int width);

// How often `c` occurs in the zero-terminated text; the terminator counts once for '\0'. Null
// text gives 0.
int CountChar(const char* text, char c);

// Index of the first element equal to `text` (letter case counts), -1 when none is.
int FindStringInArray(const std::vector<std::string>& array, const std::string& text);

// The value with `decimals` decimal places ("3.14"). Without `keep_zeros`, trailing zeros after
// the point are removed, and the point too when no decimal remains ("-2"); with it, the point
// stays even with 0 decimals ("2.").
std::string FormatFixed(double value, int decimals, bool keep_zeros = false);
