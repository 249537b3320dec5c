#pragma once
// Finding the data element a stored record names by its path ("$" paths, the data bar's form).
//
// A node that stands for a file (a movie, a page) is named by that file, which the report keeps
// relative to its folder and takes back as a whole path when it is read: a path written before
// the report was read again names the node by the kept form, so the folder the path names is
// searched for the node of that file.
//
// User-interface thread only.

#include <functional>
#include <string>

class VData;
class VDataBarElement;
class VObjectStreamer;

// The element at the path: in the report the stream reads, else through the application.
VDataBarElement* FindStoredElement(VObjectStreamer& stream, const std::string& path);

// The data of the folder named by the path's folder part whose file is the path's file part, as
// the stream resolves it (`has_file` tells); null when the path has no file part or nothing
// matches.
VData* FindByStoredFile(VObjectStreamer& stream, const std::string& path,
                        const std::function<bool(VData&, const std::string& file)>& has_file);

// The node of the kind at the path, else the one of its folder whose file (`file_of`) is the
// path's file.
template <typename Kind, typename FileOf>
Kind* FindStoredNode(VObjectStreamer& stream, const std::string& path, FileOf file_of) {
  if (auto* found = dynamic_cast<Kind*>(FindStoredElement(stream, path))) return found;
  return dynamic_cast<Kind*>(
      FindByStoredFile(stream, path, [&file_of](VData& data, const std::string& file) {
        auto* node = dynamic_cast<Kind*>(&data);
        return node && file_of(*node) == file;
      }));
}
