#pragma once
// The command target of the File menu's import and export commands and of the subject-model
// commands. The authoring application offers it every command before its own maps. For now it
// handles none; the importers bring their commands.
//
// Its block of the application settings record: a version byte (3 when written; 1 to 3 read). A
// version-2 block carries a 32-bit count and that many strings, which are read and dropped.
//
// User-interface thread only.

#include <cstdint>

#include "platform/fw/CommandTarget.h"

class VObjectStreamer;

class VFileManager : public plat::fw::CommandTarget {
  FW_DECLARE_CLASS()

 public:
  static constexpr uint8_t kStateVersion = 3;

  VFileManager() = default;
  ~VFileManager() override = default;

  // Throws the stream's "Unknown version number %d found!" for any version but 1 to 3.
  void ReadState(VObjectStreamer &stream);
  void WriteState(VObjectStreamer &stream);
};
