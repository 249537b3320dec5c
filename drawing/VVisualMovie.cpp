#include "drawing/VVisualMovie.h"

#include <algorithm>
#include <vector>

#include "datamodel/VDataModelServices.h"
#include "datamodel/VDataMovie.h"
#include "datamodel/VHint.h"
#include "datamodel/VStoredElementLookup.h"
#include "datamodel/VTreeNode.h"
#include "foundation/IStreamDocument.h"
#include "foundation/ResourcePath.h"
#include "foundation/VMessageText.h"
#include "foundation/VObjectStreamerChangeDependencies.h"
#include "resources/strings/FoundationStrings.h"

namespace {

// What a trial's movie name says beyond the trial's name: its camera and its extension (".avi" of
// "Walk01.avi", ".1.avi" of "Walk01.1.avi").
std::string CameraPart(const std::string& name) {
  const size_t dot = name.find('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

// The movie standing for the path's movie in the path's folder when a re-pointing stream has put
// another trial in place of the folder's trial: the one movie of the folder with the same camera
// part. Null when the stream re-points nothing there or no single movie matches.
VDataMovie* FindRepointedMovie(VObjectStreamer& stream, const std::string& path) {
  auto* repointing = dynamic_cast<VObjectStreamerChangeDependencies*>(&stream);
  const size_t cut = path.rfind('/');
  if (!repointing || cut == std::string::npos || cut + 1 >= path.size()) return nullptr;
  auto* folder = dynamic_cast<VTreeNode*>(FindStoredElement(stream, path.substr(0, cut + 1)));
  if (!folder) return nullptr;
  const std::string shown = folder->GetPath(false, 0);
  const std::vector<std::string>& replacements = repointing->GetReplacementPrefixes();
  if (std::none_of(replacements.begin(), replacements.end(),
                   [&shown](const std::string& trial) { return shown.starts_with(trial); }))
    return nullptr;
  const std::string camera = CameraPart(path.substr(cut + 1));
  if (camera.empty()) return nullptr;
  VDataMovie* match = nullptr;
  for (int32_t d = 0; d < folder->GetDataCount(); ++d) {
    auto* movie = dynamic_cast<VDataMovie*>(folder->GetData(d));
    if (!movie || CameraPart(movie->GetName(true)) != camera) continue;
    if (match) return nullptr;
    match = movie;
  }
  return match;
}

}  // namespace

VVisualMovie::VVisualMovie(VDataMovie* movie) { SetMovie(movie); }

VVisualMovie::~VVisualMovie() { SetMovie(nullptr); }

void VVisualMovie::SetMovie(VDataMovie* movie) {
  if (movie) awaited_path_.clear();
  if (movie == movie_) return;
  if (movie_) StopObserving(movie_);
  movie_ = movie;
  if (movie_) Observe(movie_);
}

double VVisualMovie::GetStartTime() const { return movie_ ? movie_->GetTimeOffset() : 0.0; }

std::string VVisualMovie::GetFileName() const {
  return movie_ ? movie_->GetFilePath() : std::string();
}

VVisual* VVisualMovie::CreateNew() const {
  auto* copy = new VVisualMovie(movie_);
  copy->awaited_path_ = awaited_path_;
  return copy;
}

const std::string& VVisualMovie::GetClassCode() const {
  static const std::string code = "MVI";
  return code;
}

int VVisualMovie::Update(int code, VHint* hint) {
  // The movie node going takes the pane's movie with it.
  if (code == kCodeDestroyed && hint && movie_ && hint->GetSender() == movie_) {
    StopObserving(movie_);
    movie_ = nullptr;
    return 0;
  }
  return VVisual::Update(code, hint);
}

void VVisualMovie::Save(VObjectStreamer& stream) {
  stream.WriteByte(kMovieRecordVersion);
  VVisual::Save(stream);
  // A movie awaited is named as it was read.
  stream.WriteBool(movie_ != nullptr || !awaited_path_.empty());
  if (movie_) {
    stream.WriteString(movie_->GetPath(true, stream.GetPathStyle()));
  } else if (!awaited_path_.empty()) {
    stream.WriteString(awaited_path_);
  }
}

void VVisualMovie::Load(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version < 1 || version > kMovieRecordVersion) stream.FailUnknownVersion(version);
  VVisual::Load(stream);
  bool linked = false;
  stream.ReadBool(linked);
  VDataMovie* found = nullptr;
  std::string path;
  if (linked) {
    stream.ReadString(path);
    if (version == 1) {
      double dropped = 0.0;
      stream.ReadDouble(dropped);
    }
    found = FindStoredNode<VDataMovie>(stream, path,
                                       [](VDataMovie& movie) { return movie.GetFilePath(); });
    if (!found) found = FindRepointedMovie(stream, path);
    if (!found) {
      stream.AddMessage(
          LoadMessageText(resources::ids::kExceptionNodeNotInTree, {ExpandResourcePath(path)}));
    }
  }
  SetMovie(found);
  if (!found) awaited_path_ = path;
}
