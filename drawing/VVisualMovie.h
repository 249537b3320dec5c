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
// A path that names no movie is kept, and written again in place of the movie's, so that the
// pane keeps its movie through a save while the movie's folder lacks it (a template's empty
// placeholder, a movie file that could not be imported again). When the path is read through a
// stream that re-points trials (a template's placeholder filled with another trial), the one movie
// of the path's folder of the same camera stands for the movie named after the template's trial
// ("Run01.1.avi" for "Walk01.1.avi": the name beyond its trial's).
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
  // The path of the movie read that the report does not hold; empty while there is a movie.
  const std::string& GetAwaitedPath() const { return awaited_path_; }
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
  std::string awaited_path_;
};
