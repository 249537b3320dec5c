#pragma once
// Finding the network name of a local path through the shares this machine offers (see
// FileOperations.h for where they are kept). A share matches when its local folder is a leading
// part of the path, compared ignoring case and ending at a separator; the path then becomes the
// share's network name followed by the rest of the path, whose letter case is kept.

#include <string>

struct ShareMatcher {
  // `path` in native form.
  ShareMatcher(const std::string& path, std::string& output);

  // Tests one share by its remote name ("\\host\share"); on a match writes the rewritten path
  // to the output.
  bool operator()(const std::string& remote_name) const;

  std::string m_path;
  std::string& m_output;
};

// The local folder of a share of this machine ("Path=" of its record); false when the share or
// its entry is missing.
bool LookupSharePath(const std::string& share_name, std::string& local_folder);

struct ShareMapping {
  std::string m_localPath;
  std::string m_networkFolder;

  // Looks through the shares of this machine, in their stored order; on a match the network
  // folder is the rewritten path without its last component.
  bool FindLocalShare();
};
