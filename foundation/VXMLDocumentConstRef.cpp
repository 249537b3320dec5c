/*
 * Puts a raw DOM document under shared ownership and reads its root element and version through
 * the resulting reference. Every path that starts from a raw pointer, the default constructor's
 * included, goes through VXMLShareDocument, whose deleter releases the document and lowers the
 * live count that was raised for it. Element references get a copy of the shared pointer, so a
 * document outlives its own reference while an element is still held.
 */
#include "foundation/VXMLDocumentConstRef.h"

#include <atomic>
#include <mutex>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include "foundation/VXMLString.h"
#include "platform/base/LiveCounters.h"

namespace {

std::atomic<size_t> g_live_documents{0};

void register_document_counter() {
  static std::once_flag once;
  std::call_once(once, [] {
    plat::register_live_counter("XML documents", [] { return g_live_documents.load(); });
  });
}

}  // namespace

VXMLSharedDocument VXMLShareDocument(xercesc::DOMDocument* document) {
  if (document == nullptr) return {};
  register_document_counter();
  // Raised before the shared pointer is built: should that throw, the deleter runs and lowers the
  // count again.
  ++g_live_documents;
  return VXMLSharedDocument(document, [](xercesc::DOMDocument* d) {
    d->release();
    --g_live_documents;
  });
}

size_t VXMLLiveDocumentCount() { return g_live_documents.load(); }

namespace {

// A document of the "LS" implementation whose document element is named "Root".
VXMLSharedDocument new_root_document() {
  static const XMLCh kFeatures[] = {u'L', u'S', 0};
  xercesc::DOMImplementation* impl =
      xercesc::DOMImplementationRegistry::getDOMImplementation(kFeatures);
  VXMLSharedDocument doc =
      VXMLShareDocument(impl->createDocument(xercesc::XMLPlatformUtils::fgMemoryManager));
  doc->appendChild(doc->createElement(VXMLString("Root").GetXMLCh()));
  return doc;
}

}  // namespace

VXMLDocumentConstRef::VXMLDocumentConstRef() : document_(new_root_document()) {}

// Hand in a raw document just once: a second reference built from the same pointer would count and
// release it again. Copy the reference to share it.
VXMLDocumentConstRef::VXMLDocumentConstRef(xercesc::DOMDocument* document)
    : document_(VXMLShareDocument(document)) {}

VXMLDocumentConstRef::VXMLDocumentConstRef(VXMLSharedDocument document)
    : document_(std::move(document)) {}

VXMLDocumentConstRef::~VXMLDocumentConstRef() = default;

VXMLElementConstRef VXMLDocumentConstRef::GetRootElement() const {
  if (!document_) return {};
  xercesc::DOMElement* root = document_->getDocumentElement();
  if (root == nullptr) return {};
  return VXMLElementConstRef(root, document_);
}

int VXMLDocumentConstRef::GetXmlVersion() const {
  if (!document_) return 2;
  const std::string version = VXMLString(document_->getXmlVersion()).Narrow();
  if (version == "1.0") return 0;
  if (version == "1.1") return 1;
  return 2;
}

void VXMLDocumentConstRef::GetDOMDocument(xercesc::DOMDocument*& out) const {
  out = document_.get();
}
