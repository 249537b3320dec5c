#include "platform/office/Package.h"

#include <fcntl.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/office/AutomationError.h"

namespace plat::office {

namespace {

// A part larger than this is taken as a damaged or hostile file rather than a workbook.
constexpr size_t kMaxPartSize = size_t{1} << 30;
// What is reserved ahead for a part at most: its record's size is only a claim until it is read.
constexpr size_t kMaxPartReserve = size_t{1} << 20;

std::string strip_slash(std::string_view name) {
  if (!name.empty() && name.front() == '/') name.remove_prefix(1);
  return std::string(name);
}

std::string system_cause(int error) { return std::strerror(error); }

struct UnzipCloser {
  void operator()(void* file) const { unzClose(static_cast<unzFile>(file)); }
};

[[noreturn]] void fail_read(const std::string& path, const std::string& cause) {
  throw AutomationError("Cannot read the workbook \"" + path + "\": " + cause);
}

}  // namespace

Package Package::read(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) fail_read(path, system_cause(errno));
  if (!S_ISREG(status.st_mode)) fail_read(path, "not a file");
  std::unique_ptr<void, UnzipCloser> zip(unzOpen64(path.c_str()));
  if (!zip) fail_read(path, "not a zip package");
  unzFile file = static_cast<unzFile>(zip.get());

  Package package;
  int status_code = unzGoToFirstFile(file);
  if (status_code != UNZ_OK) fail_read(path, "the package holds no parts");
  while (status_code == UNZ_OK) {
    unz_file_info64 info{};
    char name[1024];
    if (unzGetCurrentFileInfo64(file, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
      fail_read(path, "damaged zip directory");
    if (info.size_filename >= sizeof name) fail_read(path, "a part name is too long");
    Part part{strip_slash(name), {}};
    if (!part.name.empty() && part.name.back() != '/') {  // folders carry no data
      if (info.uncompressed_size > kMaxPartSize)
        fail_read(path, "part " + part.name + " is too large");
      if (unzOpenCurrentFile(file) != UNZ_OK)
        fail_read(path, "part " + part.name + " cannot be opened (unsupported compression?)");
      part.data.reserve(std::min(static_cast<size_t>(info.uncompressed_size), kMaxPartReserve));
      char buffer[65536];
      int got = 0;
      while ((got = unzReadCurrentFile(file, buffer, sizeof buffer)) > 0) {
        if (part.data.size() + static_cast<size_t>(got) > kMaxPartSize) {
          unzCloseCurrentFile(file);
          fail_read(path, "part " + part.name + " is too large");
        }
        part.data.append(buffer, static_cast<size_t>(got));
      }
      int closed = unzCloseCurrentFile(file);
      if (got < 0) fail_read(path, "part " + part.name + " is damaged");
      if (closed == UNZ_CRCERROR) fail_read(path, "part " + part.name + " fails its checksum");
      // The checksum is only tested when the part ends where its record says.
      if (part.data.size() != info.uncompressed_size)
        fail_read(path, "part " + part.name + " is damaged");
      package.parts_.push_back(std::move(part));
    }
    status_code = unzGoToNextFile(file);
  }
  if (status_code != UNZ_END_OF_LIST_OF_FILE) fail_read(path, "damaged zip directory");
  return package;
}

std::string lock_file_of(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return folder + ".~lock." + name + "#";
}

KeptFile kept_by_person(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return KeptFile::None;
  if (::access(lock_file_of(path).c_str(), F_OK) == 0) return KeptFile::OpenElsewhere;
  // Read-only for everyone (as a file manager's "read-only" makes it), or for this person.
  if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0)
    return KeptFile::ReadOnly;
  return KeptFile::None;
}

void Package::write(const std::string& path, Replace replace) const {
  auto fail = [&path](const std::string& cause) {
    throw AutomationError("Cannot save the workbook \"" + path + "\": " + cause);
  };
  if (replace == Replace::Never && ::access(path.c_str(), F_OK) == 0)
    fail("the file already exists");
  if (replace == Replace::Existing) {
    // A file the person keeps as theirs is not replaced.
    const KeptFile kept = kept_by_person(path);
    if (kept == KeptFile::OpenElsewhere) fail("the file is open in another program");
    if (kept == KeptFile::ReadOnly) fail("the file is read-only");
  }

  // The temporary file lies beside the target under a short name of its own, so that any name
  // the folder can hold can be written.
  const size_t separator = path.find_last_of('/');
  std::string temp =
      (separator == std::string::npos ? std::string() : path.substr(0, separator + 1)) +
      ".saving-XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) fail(system_cause(errno));
  ::close(fd);
  // From here on every failure removes the temporary file before it reports.
  auto fail_and_clean = [&](const std::string& cause) {
    ::unlink(temp.c_str());
    fail(cause);
  };

  zipFile zip = zipOpen64(temp.c_str(), APPEND_STATUS_CREATE);
  if (zip == nullptr) fail_and_clean("cannot create " + temp);
  zip_fileinfo info{};
  info.tmz_date.tm_year = 1980;  // parts carry no time of their own
  info.tmz_date.tm_mday = 1;
  bool ok = true;
  for (const Part& part : parts_) {
    if (zipOpenNewFileInZip64(zip, part.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                              Z_DEFLATED, Z_DEFAULT_COMPRESSION,
                              part.data.size() >= 0xffffffffu) != ZIP_OK) {
      ok = false;
      break;
    }
    if (!part.data.empty() &&
        zipWriteInFileInZip(zip, part.data.data(), static_cast<unsigned>(part.data.size())) !=
            ZIP_OK)
      ok = false;
    if (zipCloseFileInZip(zip) != ZIP_OK) ok = false;
    if (!ok) break;
  }
  if (zipClose(zip, nullptr) != ZIP_OK) ok = false;
  if (!ok) fail_and_clean("writing failed (disk full?)");

  fd = ::open(temp.c_str(), O_RDONLY);
  if (fd < 0 || ::fsync(fd) != 0) {
    int error = errno;
    if (fd >= 0) ::close(fd);
    fail_and_clean(system_cause(error));
  }
  ::close(fd);
  // A temporary file is private to its owner; the workbook gets the usual permissions.
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::chmod(temp.c_str(), 0666 & ~mask);

  if (replace == Replace::Existing) {
    if (::rename(temp.c_str(), path.c_str()) != 0) fail_and_clean(system_cause(errno));
    return;
  }
  // Never over a file that appeared meanwhile: a hard link fails when the name exists.
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return;
  int error = errno;
  if (error == EINVAL || error == ENOSYS) {
    if (::link(temp.c_str(), path.c_str()) == 0) {
      ::unlink(temp.c_str());
      return;
    }
    error = errno;
  }
  fail_and_clean(error == EEXIST ? std::string("the file already exists") : system_cause(error));
}

const std::string* Package::find(std::string_view name) const {
  std::string key = strip_slash(name);
  for (const Part& part : parts_)
    if (part.name == key) return &part.data;
  return nullptr;
}

void Package::put(std::string_view name, std::string data) {
  std::string key = strip_slash(name);
  for (Part& part : parts_) {
    if (part.name == key) {
      part.data = std::move(data);
      return;
    }
  }
  parts_.push_back({std::move(key), std::move(data)});
}

bool Package::remove(std::string_view name) {
  std::string key = strip_slash(name);
  for (auto it = parts_.begin(); it != parts_.end(); ++it) {
    if (it->name == key) {
      parts_.erase(it);
      return true;
    }
  }
  return false;
}

}  // namespace plat::office
