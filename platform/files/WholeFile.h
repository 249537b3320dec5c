#pragma once
// Files the system reads whole into memory: pictures, pages and style sheets, texts, templates,
// preference and list files. Only a plain file is read (never a folder, a pipe or a device such
// as /dev/zero), and only up to a bound that fits its kind; every failure is a result, never an
// exception, and opening a pipe never waits for a writer.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::files {

// The largest file of each kind that is read whole.
namespace whole_file_limit {
inline constexpr uint64_t kPicture = uint64_t{256} << 20;  // the largest picture the readers take
inline constexpr uint64_t kPage = uint64_t{32} << 20;      // an HTML page or a style sheet
inline constexpr uint64_t kText = uint64_t{128} << 20;     // a text pane's rich or plain text
inline constexpr uint64_t kSettings = uint64_t{64} << 20;  // templates, preference and list files
inline constexpr uint64_t kModel = uint64_t{1} << 30;      // a mesh or model file
}  // namespace whole_file_limit

enum class WholeFileError {
  None,
  Missing,     // no such file, or a path that cannot be followed
  NotAFile,    // a folder, a pipe, a device or a socket
  TooLarge,    // longer than the bound the caller gave
  CannotRead,  // no permission, or an error while reading
};

// The bytes of a plain file of at most `max_bytes`; nothing on failure, with its reason in `error`
// when asked. `path` is taken as it is (no "\" conversion).
std::optional<std::string> read_whole_file(std::string_view path, uint64_t max_bytes,
                                           WholeFileError* error = nullptr);
std::optional<std::vector<uint8_t>> read_whole_file_bytes(std::string_view path, uint64_t max_bytes,
                                                          WholeFileError* error = nullptr);

// Whether the path names a plain file that read_whole_file could open now.
bool is_readable_plain_file(std::string_view path);

}  // namespace plat::files
