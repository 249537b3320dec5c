/*
 * Supplies the movie pane's menu texts, description heading and failure messages as one constant
 * table.
 */
#include "resources/strings/MovieStrings.h"

#include "resources/strings/StringTables.h"

namespace resources {

namespace {
// Arguments must follow the placeholders' order and types: file and reason are both text, while
// the timeout message takes the file as text and then whole seconds.
constexpr plat::res::StringEntry kStrings[] = {
    {ids::kMovieBackgroundColour, "&Background Color..."},
    {ids::kMovieFillView, "&Fill View"},
    {ids::kMovieKeepAspectRatio, "&Keep Aspect Ratio"},
    {ids::kMoviePaneLine, "Video Pane:"},
    {ids::kMovieCannotBeShown, "The movie \"%s\" cannot be shown:\n%s"},
    {ids::kMovieGaveNoAnswer,
     "The movie \"%s\" gave no picture within %d seconds and is not shown."},
};
}  // namespace

std::span<const plat::res::StringEntry> movie_strings() { return kStrings; }

}  // namespace resources
