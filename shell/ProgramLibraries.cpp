#include "shell/ProgramLibraries.h"

#include <elf.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

namespace shell {

namespace {

namespace fs = std::filesystem;

// Far above what a program of ours holds; a file claiming more is not read.
constexpr uint64_t kMostProgramHeaders = 4096;
constexpr uint64_t kMostDynamicBytes = 1 << 20;
constexpr uint64_t kMostStringBytes = 16 << 20;

// What the loader reads of a program's dynamic section: the names it needs and where it looks.
struct DynamicNames {
  std::vector<std::string> needed;
  std::optional<std::string> run_path;  // DT_RUNPATH, else DT_RPATH
};

class ElfFile {
 public:
  explicit ElfFile(const std::string& path) : in_(path, std::ios::binary) {
    std::error_code error;
    size_ = fs::file_size(path, error);
    if (error) size_ = 0;
  }

  // Reads `count` bytes at `offset` into `out`; false when the file does not hold them.
  bool ReadAt(uint64_t offset, void* out, uint64_t count) {
    if (!in_ || offset > size_ || count > size_ - offset) return false;
    in_.seekg(static_cast<std::streamoff>(offset));
    in_.read(static_cast<char*>(out), static_cast<std::streamsize>(count));
    return static_cast<uint64_t>(in_.gcount()) == count;
  }

  std::optional<DynamicNames> ReadDynamicNames() {
    Elf64_Ehdr header{};
    if (!ReadAt(0, &header, sizeof header)) return std::nullopt;
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB ||
        header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phnum > kMostProgramHeaders) {
      return std::nullopt;
    }
    std::vector<Elf64_Phdr> segments(header.e_phnum);
    if (!ReadAt(header.e_phoff, segments.data(), segments.size() * sizeof(Elf64_Phdr)))
      return std::nullopt;
    const auto dynamic = std::find_if(segments.begin(), segments.end(),
                                      [](const Elf64_Phdr& s) { return s.p_type == PT_DYNAMIC; });
    // A program linked statically needs no library.
    if (dynamic == segments.end()) return DynamicNames{};
    if (dynamic->p_filesz > kMostDynamicBytes) return std::nullopt;
    std::vector<Elf64_Dyn> entries(dynamic->p_filesz / sizeof(Elf64_Dyn));
    if (!ReadAt(dynamic->p_offset, entries.data(), entries.size() * sizeof(Elf64_Dyn)))
      return std::nullopt;

    uint64_t strings_address = 0;
    uint64_t strings_size = 0;
    std::vector<uint64_t> needed;
    std::optional<uint64_t> run_path;
    std::optional<uint64_t> old_run_path;
    for (const Elf64_Dyn& entry : entries) {
      if (entry.d_tag == DT_NULL) break;
      switch (entry.d_tag) {
        case DT_STRTAB:
          strings_address = entry.d_un.d_ptr;
          break;
        case DT_STRSZ:
          strings_size = entry.d_un.d_val;
          break;
        case DT_NEEDED:
          needed.push_back(entry.d_un.d_val);
          break;
        case DT_RUNPATH:
          run_path = entry.d_un.d_val;
          break;
        case DT_RPATH:
          old_run_path = entry.d_un.d_val;
          break;
        default:
          break;
      }
    }
    DynamicNames names;
    if (needed.empty()) return names;
    // The string table is named by its address once loaded: the segment that loads it says
    // where it is in the file.
    if (strings_size == 0 || strings_size > kMostStringBytes) return std::nullopt;
    std::optional<uint64_t> strings_offset;
    for (const Elf64_Phdr& segment : segments) {
      if (segment.p_type != PT_LOAD || strings_address < segment.p_vaddr) continue;
      const uint64_t into = strings_address - segment.p_vaddr;
      if (into < segment.p_filesz && strings_size <= segment.p_filesz - into) {
        strings_offset = segment.p_offset + into;
        break;
      }
    }
    if (!strings_offset) return std::nullopt;
    std::string strings(strings_size, '\0');
    if (!ReadAt(*strings_offset, strings.data(), strings.size())) return std::nullopt;
    auto string_at = [&strings](uint64_t offset) -> std::optional<std::string> {
      if (offset >= strings.size()) return std::nullopt;
      const size_t end = strings.find('\0', offset);
      if (end == std::string::npos) return std::nullopt;
      return strings.substr(offset, end - offset);
    };
    for (const uint64_t offset : needed) {
      std::optional<std::string> name = string_at(offset);
      if (!name) return std::nullopt;
      names.needed.push_back(std::move(*name));
    }
    // The loader takes DT_RPATH only from a file without DT_RUNPATH.
    if (const std::optional<uint64_t> path = run_path ? run_path : old_run_path) {
      names.run_path = string_at(*path);
      if (!names.run_path) return std::nullopt;
    }
    return names;
  }

 private:
  std::ifstream in_;
  uint64_t size_ = 0;
};

// The folders of a run path, $ORIGIN (or ${ORIGIN}) replaced by `origin`. An entry that names
// what only the loader knows ($LIB, $PLATFORM) or the current folder (an empty entry) finds
// nothing that travels.
std::vector<std::string> RunPathFolders(const std::string& run_path, const std::string& origin) {
  std::vector<std::string> folders;
  size_t start = 0;
  while (start <= run_path.size()) {
    const size_t end = std::min(run_path.find(':', start), run_path.size());
    std::string entry = run_path.substr(start, end - start);
    start = end + 1;
    for (const char* token : {"${ORIGIN}", "$ORIGIN"}) {
      for (size_t at = entry.find(token); at != std::string::npos; at = entry.find(token, at)) {
        entry.replace(at, std::strlen(token), origin);
        at += origin.size();
      }
    }
    if (entry.empty() || entry.find('$') != std::string::npos) continue;
    folders.push_back(entry);
  }
  return folders;
}

}  // namespace

std::vector<std::string> LibrariesFoundThroughRunPath(const std::string& path) {
  std::vector<std::string> found;
  std::vector<std::string> waiting{path};
  while (!waiting.empty()) {
    const std::string file = waiting.back();
    waiting.pop_back();
    const std::optional<DynamicNames> names = ElfFile(file).ReadDynamicNames();
    if (!names || !names->run_path) continue;
    const std::string origin = fs::path(file).parent_path().string();
    const std::vector<std::string> folders = RunPathFolders(*names->run_path, origin);
    for (const std::string& needed : names->needed) {
      // A name with a separator is a path of its own, not looked for along the run path.
      if (needed.find('/') != std::string::npos) continue;
      for (const std::string& folder : folders) {
        const std::string library = (fs::path(folder) / needed).lexically_normal().string();
        std::error_code error;
        if (!fs::is_regular_file(library, error)) continue;
        if (std::find(found.begin(), found.end(), library) == found.end() && library != path) {
          found.push_back(library);
          waiting.insert(waiting.begin(), library);
        }
        break;
      }
    }
  }
  return found;
}

}  // namespace shell
