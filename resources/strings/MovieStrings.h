#pragma once
// String ids of the movie pane: its commands (the ids equal the commands'), the heading of its
// content record's description, and what the person is told when a movie cannot be shown.

#include <cstdint>

namespace resources::ids {

inline constexpr uint32_t kMovieBackgroundColour = 33015;
inline constexpr uint32_t kMovieFillView = 33131;
inline constexpr uint32_t kMovieKeepAspectRatio = 33132;
inline constexpr uint32_t kMoviePaneLine = 52961;
// "%s": the movie file; then the reason.
inline constexpr uint32_t kMovieCannotBeShown = 52962;
// "%s": the movie file; "%d": the seconds waited.
inline constexpr uint32_t kMovieGaveNoAnswer = 52963;

}  // namespace resources::ids
