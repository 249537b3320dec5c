/*
 * Checks the formatter with a table of texts, arguments and expected results, then with oversized
 * fields and with a text from a module. The table covers arguments whose type differs from the
 * conversion, missing and surplus arguments, and percent signs that start no conversion.
 */
#include <gtest/gtest.h>

#include "platform/res/MessageFormat.h"
#include "platform/res/ResourceModule.h"

namespace plat::res {
namespace {

TEST(MessageFormat, FillsPlaceholdersFromTypedArguments) {
  // In the "%c%c" row 'O' is stored as an integer and "K" as a text, so the two take different
  // branches to the same kind of output.
  const struct {
    const char* format;
    std::vector<FormatArg> args;
    const char* expected;
  } cases[] = {
      {"Error! Could not create data object\n\"%s\"!",
       {"Knee"},
       "Error! Could not create data object\n\"Knee\"!"},
      {"Unknown version number %d found!", {7}, "Unknown version number 7 found!"},
      {"%f s", {1.5}, "1.500000 s"},
      {"%.2f|%5d|%-4s|%03d", {3.14159, 42, "ab", 7}, "3.14|   42|ab  |007"},
      {"%d%%", {50}, "50%"},
      {"%x %X %u", {255u, 255, 3000000000u}, "ff FF 3000000000"},
      {"%ld and %I64d", {int64_t{-5}, int64_t{1} << 40}, "-5 and 1099511627776"},
      {"%c%c", {'O', "K"}, "OK"},
      {"%s traces", {}, " traces"},  // a missing argument shows as nothing
      {"%s", {"a", "b"}, "a"},       // a surplus argument is ignored
      {"%d", {"12"}, "12"},          // a text where a number is asked
      {"%d", {2.9}, "2"},
      {"%f", {3}, "3.000000"},
      {"%s = %s", {12, 0.5}, "12 = 0.5"},  // numbers where a text is asked
      {"50%! %q", {1}, "50%! %q"},         // no conversion: kept as written
      {"trailing %", {1}, "trailing %"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_message(c.format, std::span<const FormatArg>(c.args)), c.expected) << c.format;
  }
}

TEST(MessageFormat, AHugeFieldWidthIsCapped) {
  const std::string s = format_message("%999999999d|%.999999f", {1, 1.0});
  // The capped parts add up to 1024 for the number, 1 for the bar and 1026 for "1." with 1024
  // zeros, 2051 in total.
  EXPECT_LT(s.size(), 3000u);
  // With a width of 1024 the digit stands at index 1023 and the bar at 1024, after five of the
  // padding spaces.
  EXPECT_EQ(s.substr(1018, 7), "     1|");
}

TEST(MessageFormat, FormatsAStringOfTheCurrentModule) {
  static constexpr StringEntry kTable[] = {{52089, "%s traces"}};
  ResourceModule module("format");
  module.add_strings(kTable);
  ScopedResourceModule scope(module);
  EXPECT_EQ(format_string(52089, {"Left"}), "Left traces");
  EXPECT_EQ(format_string(52090, {"Left"}), "");
}

}  // namespace
}  // namespace plat::res
