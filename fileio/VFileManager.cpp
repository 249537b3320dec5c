#include "fileio/VFileManager.h"

#include <string>

#include "foundation/VObjectStreamer.h"

FW_DEFINE_CLASS(VFileManager, plat::fw::CommandTarget);

void VFileManager::ReadState(VObjectStreamer &stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version < 1 || version > kStateVersion) stream.FailUnknownVersion(version);
  if (version != 2) return;
  int32_t count = 0;
  stream.ReadInt(count);
  std::string dropped;
  for (int32_t i = 0; i < count; ++i) stream.ReadString(dropped);
}

void VFileManager::WriteState(VObjectStreamer &stream) { stream.WriteByte(kStateVersion); }
