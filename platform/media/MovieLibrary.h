#pragma once
// The movie decoding library: the code that reads movie files (with FFmpeg's libraries) is a
// module of its own, libplatform_movies.so, beside libplatform.so in a build and in an
// installation. The platform loads it on the first movie opened, so that a program that shows
// no movie never loads the codecs and everything they need (most of the libraries a program
// would otherwise load at start). The module stays loaded once loaded.
//
// This header is the whole contract between the two: the module exports one C function,
// kMovieLibraryEntry, that answers its MovieLibrary when asked for kMovieLibraryInterface and
// null for any other interface, so that a module of another build is refused rather than called
// through a table it does not have.
//
// Thread rules: movie_library() may be called from any thread. A DecodedMovie belongs to one
// thread at a time; the interrupt flag it was opened with may be set from any thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/media/MovieDecoder.h"

// The module's entry point and the interfaces it implements keep default visibility: the module
// hides every other name.
#define PLAT_MOVIE_LIBRARY_API __attribute__((visibility("default")))

namespace plat::media {

// One open movie: its first video stream, positioned on the frame last decoded.
class PLAT_MOVIE_LIBRARY_API DecodedMovie {
 public:
  virtual ~DecodedMovie() = default;

  // The index of the frame last decoded, -1 before the first.
  virtual int64_t position() const = 0;
  // Decodes frame `index` (within the movie) and holds it. False, with the reason in `error`,
  // when it cannot be decoded ("interrupted" once the open's flag is set).
  virtual bool decode(int64_t index, std::string& error) = 0;
  // The size of the frame held.
  virtual int32_t frame_width() const = 0;
  virtual int32_t frame_height() const = 0;
  // Converts the frame held to 0x00BBGGRR pixels: rows `stride` bytes apart at `pixels`, laid
  // out as conversion_layout() gives for the frame's size (the converter writes whole blocks).
  // False when the frame's pixel format cannot be converted.
  virtual bool convert(uint8_t* pixels, int32_t stride) = 0;
};

class PLAT_MOVIE_LIBRARY_API MovieLibrary {
 public:
  virtual ~MovieLibrary() = default;
  // Opens the file's first video stream and fills `info`; null, with the reason in `error`,
  // when the file cannot be read as a movie. The open and every later decode give up once
  // `interrupted` is set; the flag outlives the movie.
  virtual std::unique_ptr<DecodedMovie> open(const std::string& path,
                                             const std::atomic<bool>& interrupted, MovieInfo& info,
                                             std::string& error) = 0;
};

// The module's file name and its entry point, `MovieLibrary* (int32_t interface)`.
inline constexpr char kMovieLibraryFile[] = "libplatform_movies.so";
inline constexpr char kMovieLibraryEntry[] = "plat_movie_library";
// Raised whenever the classes above change.
inline constexpr int32_t kMovieLibraryInterface = 1;

// The loaded library, loading it beside libplatform.so on the first call. Null, with the reason
// in `error` (the file looked for and why it could not be used), when it cannot be loaded; a
// later call tries again.
MovieLibrary* movie_library(std::string* error);

}  // namespace plat::media
