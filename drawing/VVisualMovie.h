#pragma once
// The visual of a movie pane ("MVI"): it ties the pane to the movie data node it plays, so that
// the pane can keep which movie it shows (by the node's path) in its content record and ask the
// movie's file and start time. It draws nothing and lays nothing out; the movie view makes it
// (the visual registry does not know it).
//
// Record (version 2; version 1 is read): version byte, the visual record, whether a movie is
// linked (bool), then with a movie its node's "$" path (string) and, in version 1 only, a double
// that is read and dropped. A path that names no movie node leaves the visual without one and
// adds message 51815 to the stream's messages.
//
// The movie node is not owned: the visual observes it and lets it go when the node goes.
//
// User-interface thread only.

#include <cstdint>
#include <string>

#include "datamodel/VVisual.h"

class VDataMovie;

class VVisualMovie : public VVisual {
 public:
  static constexpr uint8_t kMovieRecordVersion = 2;

  explicit VVisualMovie(VDataMovie* movie = nullptr);

  VDataMovie* GetMovie() const { return movie_; }
  void SetMovie(VDataMovie* movie);
  // The movie node's start time (s) and file; 0 and empty without a movie.
  double GetStartTime() const;
  std::string GetFileName() const;

  VVisual* CreateNew() const override;
  const std::string& GetClassCode() const override;
  int Update(int code, VHint* hint) override;
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) override;

 protected:
  ~VVisualMovie() override;

 private:
  VDataMovie* movie_ = nullptr;
};
