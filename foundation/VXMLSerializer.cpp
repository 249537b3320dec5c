/*
 * Serialises a DOM document to a stream, and to a file by way of memory and a temporary file.
 * WriteFile lets WriteStream fill a string stream and goes near the disk only when that succeeded.
 * ReplaceFile then writes, syncs and closes the temporary file before renaming it over the target,
 * and removes it when a step fails. The write limit is shared by all serialisers and affects file
 * writes only.
 */
#include "foundation/VXMLSerializer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <sstream>
#include <xercesc/dom/DOMConfiguration.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationLS.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/dom/DOMLSOutput.hpp>
#include <xercesc/dom/DOMLSSerializer.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "foundation/VPrintErrorHandler.h"
#include "foundation/VXMLDocumentConstRef.h"
#include "foundation/VXMLFormatTarget.h"
#include "foundation/VXMLString.h"
#include "platform/files/FileSystem.h"

namespace {

// No value means no limit. The setting stays until it is set again, so a test must reset it.
std::optional<size_t> g_write_limit;

// Releases a serialiser object of the library at the end of the scope.
template <typename T>
struct Released {
  T* object = nullptr;
  ~Released() {
    if (object) object->release();
  }
};

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // The slash at index 0 is the root itself; the substr below would give an empty folder.
  // "/a/b.xml" gives "/a", "/b.xml" gives "/" and "b.xml" gives ".".
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The permissions a new file gets from the process's mask, or the old file's own.
mode_t ModeFor(const std::string& path) {
  struct stat status {};
  // The mask drops the file-type bits that st_mode also carries.
  if (::stat(path.c_str(), &status) == 0) return status.st_mode & 07777;
  // The mask can be read only by setting it, so it goes to 0 and straight back. With a mask of 022
  // a new file gets 0666 & ~022 = 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

bool WriteBytes(int fd, const std::string& bytes) {
  size_t count = bytes.size();
  // With a limit of 100, a text of 250 bytes gets 100 bytes written and then fails with ENOSPC; a
  // text of exactly 100 bytes is written normally.
  if (g_write_limit && count > *g_write_limit) {
    if (!plat::files::write_all(fd, bytes.data(), *g_write_limit)) return false;
    errno = ENOSPC;
    return false;
  }
  return plat::files::write_all(fd, bytes.data(), count);
}

// Writes the bytes to a temporary file beside the target and renames it over the target.
bool ReplaceFile(const std::string& path, const std::string& bytes) {
  const std::string native = plat::files::native_path(path);
  // The temporary file goes into the target's own folder because rename cannot cross file systems.
  const std::optional<std::string> temp = plat::files::make_temp_file(FolderOf(native), "xml");
  if (!temp) return false;
  const int fd = ::open(temp->c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  bool written = fd >= 0;
  if (written) {
    // The sync must come before the rename; otherwise a crash could leave the target's name on a
    // file whose bytes never reached the disk.
    written = ::fchmod(fd, ModeFor(native)) == 0 && WriteBytes(fd, bytes) && ::fsync(fd) == 0;
    // close stands first so that it runs even after a failed write; its own failure counts too, as
    // a write error may surface only there.
    written = ::close(fd) == 0 && written;
  }
  if (written) written = std::rename(temp->c_str(), native.c_str()) == 0;
  if (!written) plat::files::delete_file(*temp);
  return written;
}

}  // namespace

void VXMLSerializer::SetWriteLimitForTests(std::optional<size_t> bytes) { g_write_limit = bytes; }

int VXMLSerializer::WriteFile(const VXMLDocumentConstRef& document, const std::string& path) {
  if (path.empty()) return kCannotWrite;
  std::ostringstream text;
  const int result = WriteStream(document, text);
  if (result != kWritten) return result;
  return ReplaceFile(path, text.str()) ? kWritten : kCannotWrite;
}

int VXMLSerializer::WriteStream(const VXMLDocumentConstRef& document, std::ostream& stream) {
  if (!stream.good()) return kCannotWrite;
  xercesc::DOMDocument* dom = nullptr;
  document.GetDOMDocument(dom);
  if (!dom) return kCannotWrite;
  try {
    // Declared before the output object, which keeps a plain pointer to it, so it is destroyed
    // after that object has been released.
    VXMLFormatTarget target(stream);
    xercesc::DOMImplementation* implementation =
        xercesc::DOMImplementationRegistry::getDOMImplementation(VXMLString("LS").GetXMLCh());
    if (!implementation) return kOtherError;
    Released<xercesc::DOMLSSerializer> serializer{
        static_cast<xercesc::DOMImplementationLS*>(implementation)->createLSSerializer()};
    xercesc::DOMConfiguration* configuration = serializer.object->getDomConfig();
    if (handler_) configuration->setParameter(xercesc::XMLUni::fgDOMErrorHandler, handler_);
    serializer.object->setNewLine(VXMLString("\r\n").GetXMLCh());
    // Asked first because setParameter throws for a setting the library does not support.
    if (pretty_print_ &&
        configuration->canSetParameter(xercesc::XMLUni::fgDOMWRTFormatPrettyPrint, true)) {
      configuration->setParameter(xercesc::XMLUni::fgDOMWRTFormatPrettyPrint, true);
    }
    Released<xercesc::DOMLSOutput> output{
        static_cast<xercesc::DOMImplementationLS*>(implementation)->createLSOutput()};
    output.object->setByteStream(&target);
    const bool written = serializer.object->write(dom, output.object);
    // Flushed before the state is checked, so that a failure in writing buffered bytes is still
    // seen.
    stream.flush();
    return written && stream.good() ? kWritten : kOtherError;
  } catch (const xercesc::XMLException& e) {
    if (handler_) handler_->ReportXMLException(e);
    return kLibraryError;
  } catch (const xercesc::DOMException& e) {
    if (handler_) handler_->ReportDOMException(e);
    return kLibraryError;
  } catch (...) {
    return kOtherError;
  }
}
