/*
 * Resolves a stored path to a live element, asking the stream's document first and the application
 * second. When a path names a file, the folder part is resolved the same way and its data objects
 * are compared with the resolved file name.
 */
#include "datamodel/VStoredElementLookup.h"

#include "datamodel/VDataModelServices.h"
#include "datamodel/VTreeNode.h"
#include "foundation/IStreamDocument.h"
#include "foundation/VObjectStreamer.h"

VDataBarElement* FindStoredElement(VObjectStreamer& stream, const std::string& path) {
  if (IStreamDocument* document = stream.GetDocument()) {
    if (VDataBarElement* found = document->FindReferencedElement(path)) return found;
  }
  return VDataModelServices::Get().FindApplicationData(path);
}

VData* FindByStoredFile(VObjectStreamer& stream, const std::string& path,
                        const std::function<bool(VData&, const std::string& file)>& has_file) {
  // "$a/b/c" splits into the folder "$a/b/", slash kept, and the file "c".
  const size_t cut = path.rfind('/');
  if (cut == std::string::npos || cut + 1 >= path.size()) return nullptr;
  auto* folder = dynamic_cast<VTreeNode*>(FindStoredElement(stream, path.substr(0, cut + 1)));
  if (!folder) return nullptr;
  const std::string file = stream.ResolvePath(path.substr(cut + 1), false);
  for (int32_t i = 0; i < folder->GetDataCount(); ++i) {
    VData* data = folder->GetData(i);
    if (data && has_file(*data, file)) return data;
  }
  return nullptr;
}
