/*
 * These helpers drive importers without the application around them. RecordingImportServices
 * serves subject-model paths from a map keyed by trial address and logs each request for index 0
 * together with the preferences in force at that moment. SmallTrial builds a trial in memory,
 * which a test writes to disk itself. The two round-trip helpers write into a string stream, then
 * read those bytes through a second streamer into a fresh target.
 */
#include "fileio/tests/ImportDoubles.h"

#include <gtest/gtest.h>

#include <sstream>

#include "foundation/VObjectStreamerIOStream.h"
#include "prefstore/VPreferences.h"

namespace importtest {

bool RecordingImportServices::GetSubjectModelFile(VTreeNode& trial, int32_t index,
                                                  std::string& path) {
  // Logged before the lookup, so a trial without any model file still counts as reloaded, and the
  // three vectors stay parallel.
  if (index == 0) {
    reloaded.push_back(&trial);
    scale_while_reloading.push_back(VPreferences::Instance().auto_scale_kinematic_models);
    update_while_reloading.push_back(VPreferences::Instance().auto_update_kinematic_models);
  }
  const auto found = model_files.find(&trial);
  // On failure `path` is left as the caller passed it.
  if (found == model_files.end() || index < 0 ||
      static_cast<size_t>(index) >= found->second.size()) {
    return false;
  }
  path = found->second[static_cast<size_t>(index)];
  return true;
}

void RecordingImportServices::SetSubjectModelFile(VTreeNode& trial, int32_t index,
                                                  const std::string& path) {
  std::vector<std::string>& paths = model_files[&trial];
  // Setting index 2 first leaves 0 and 1 as empty strings, which GetSubjectModelFile then returns
  // as found. The index must not be negative.
  if (paths.size() <= static_cast<size_t>(index)) paths.resize(static_cast<size_t>(index) + 1);
  paths[static_cast<size_t>(index)] = path;
}

c3dtest::C3DTestWriter SmallTrial() {
  c3dtest::C3DTestWriter w;
  w.floatData = true;
  w.firstFrame = 1;
  w.analogSamplesPerFrame = 2;
  w.AddGroup("POINT");
  w.AddGroup("ANALOG");
  w.AddInts("POINT", "USED", {2});
  w.AddFloats("POINT", "RATE", {50.0f});
  w.AddStrings("POINT", "LABELS", {"LASI", "RASI"});
  w.AddStrings("POINT", "UNITS", {"mm"});
  w.AddInts("ANALOG", "USED", {1});
  w.AddFloats("ANALOG", "RATE", {100.0f});
  w.AddStrings("ANALOG", "LABELS", {"EMG1"});
  w.AddFloats("ANALOG", "SCALE", {1.0f});
  w.AddFloats("ANALOG", "GEN_SCALE", {1.0f});
  w.AddInts("ANALOG", "OFFSET", {0});
  w.AddStrings("ANALOG", "UNITS", {"V"});
  for (int f = 0; f < 3; ++f) {
    // The marker x values tell frames apart: in the third frame, f = 2, LASI has x 201, RASI 200,
    // and the analogue samples are 2.0 and 2.5.
    const float base = 100.0f * static_cast<float>(f);
    w.AddFrame({{base + 1.0f, 2.0f, 3.0f, 0}, {base, 4.0f, 5.0f, 0}},
               {static_cast<float>(f), static_cast<float>(f) + 0.5f});
  }
  return w;
}

std::string RoundTripBlock(VInterface& importer, VInterface& read, VTreeNode& trial) {
  std::ostringstream out;
  {
    VObjectStreamerIOStream writer(out, nullptr, nullptr, 0, "");
    EXPECT_FALSE(importer.WriteTo(writer, trial)) << "the trial's data is stored too";
    writer.Flush();
  }
  const std::string block = out.str();
  std::istringstream in(block);
  VObjectStreamerIOStream reader(in, nullptr, nullptr, "");
  read.ReadFrom(reader, trial);
  return block;
}

VRef<VTreeNode> SavedAndRead(VTreeNode& folder) {
  std::ostringstream out;
  {
    VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
    folder.Write(stream);
    stream.Flush();
  }
  std::istringstream in(out.str());
  VObjectStreamerIOStream stream(in, nullptr, nullptr, "");
  VRef<VTreeNode> copy = MakeRef<VTreeNode>();
  copy->Read(stream);
  return copy;
}

}  // namespace importtest
