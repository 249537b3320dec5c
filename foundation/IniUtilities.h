#pragma once
// INI helpers over the private-profile rules of plat::store::IniFile: Yes/No booleans, numbers,
// and texts that keep their quotation marks through the "%QUOTED%" form (the reader would
// otherwise strip a pair of quotes around a value).

#include <cstdint>
#include <string>

// True when the value (or the default "Yes"/"No") is "Yes", ignoring case.
bool ReadIniBool(const std::string& section, const std::string& key, bool default_value,
                 const std::string& file);
bool WriteIniBool(const std::string& section, const std::string& key, bool value,
                  const std::string& file);
bool WriteIniInt(const std::string& section, const std::string& key, int32_t value,
                 const std::string& file);
// The value with a leading "%QUOTED%" removed.
std::string ReadIniString(const std::string& section, const std::string& key,
                          const std::string& default_value, const std::string& file);
// A value that starts and ends with a quotation mark is written as "%QUOTED%" and the value.
bool WriteIniString(const std::string& section, const std::string& key, const std::string& value,
                    const std::string& file);
bool DeleteIniSection(const std::string& section, const std::string& file);
