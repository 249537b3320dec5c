#include "drawing/VVisualMovie.h"

#include "datamodel/VDataModelServices.h"
#include "datamodel/VDataMovie.h"
#include "datamodel/VHint.h"
#include "datamodel/VStoredElementLookup.h"
#include "datamodel/VTreeNode.h"
#include "foundation/IStreamDocument.h"
#include "foundation/ResourcePath.h"
#include "foundation/VMessageText.h"
#include "resources/strings/FoundationStrings.h"

VVisualMovie::VVisualMovie(VDataMovie* movie) { SetMovie(movie); }

VVisualMovie::~VVisualMovie() { SetMovie(nullptr); }

void VVisualMovie::SetMovie(VDataMovie* movie) {
  if (movie == movie_) return;
  if (movie_) StopObserving(movie_);
  movie_ = movie;
  if (movie_) Observe(movie_);
}

double VVisualMovie::GetStartTime() const { return movie_ ? movie_->GetTimeOffset() : 0.0; }

std::string VVisualMovie::GetFileName() const {
  return movie_ ? movie_->GetFilePath() : std::string();
}

VVisual* VVisualMovie::CreateNew() const { return new VVisualMovie(movie_); }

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
  stream.WriteBool(movie_ != nullptr);
  if (movie_) stream.WriteString(movie_->GetPath(true, stream.GetPathStyle()));
}

void VVisualMovie::Load(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version < 1 || version > kMovieRecordVersion) stream.FailUnknownVersion(version);
  VVisual::Load(stream);
  bool linked = false;
  stream.ReadBool(linked);
  VDataMovie* found = nullptr;
  if (linked) {
    std::string path;
    stream.ReadString(path);
    if (version == 1) {
      double dropped = 0.0;
      stream.ReadDouble(dropped);
    }
    found = FindStoredNode<VDataMovie>(stream, path,
                                       [](VDataMovie& movie) { return movie.GetFilePath(); });
    if (!found) {
      stream.AddMessage(
          LoadMessageText(resources::ids::kExceptionNodeNotInTree, {ExpandResourcePath(path)}));
    }
  }
  SetMovie(found);
}
