/*
 * Supplies the expression language's error texts, keyed by plain numbers that must equal the
 * header's constants.
 */
#include "resources/strings/ExpressionStrings.h"

#include "resources/strings/StringTables.h"

namespace resources {

namespace {
// Arguments must follow the placeholders' order and type: 52589 takes the missing bracket first,
// then the unmatched one.
constexpr plat::res::StringEntry kStrings[] = {
    {52584, "Invalid number of arguments for function %s"},
    {52585, "Invalid argument to function %s:\n%s"},
    {52589, "Could not find a \"%c\" to match the bracket of type \"%c\"."},
    {52590, "Not enough arguments in function %s.\nA minimum of %d is required."},
    {52591, "Axes order token must be the last argument!\n\"%s\" is not valid."},
};
}  // namespace

std::span<const plat::res::StringEntry> expression_strings() { return kStrings; }

}  // namespace resources
