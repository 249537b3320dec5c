/*
 * Checks text formatting into a fixed buffer and the building of a null-terminated argument vector
 * whose text space and argument count are set up front. Neither grows: text that does not fit is
 * cut and still terminated. The formatter returns the length it wrote, while the vector returns
 * false from the add and keeps truncated() set.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "platform/sys/CrashArguments.h"
#include "platform/sys/SignalSafeFormat.h"

namespace plat::sys {
namespace {

// Builds the string up to the first null byte, so it depends on the formatter terminating its
// output within the 128 bytes.
template <typename... Args>
std::string formatted(const char* format, Args... args) {
  char buffer[128];
  format_signal_safe(buffer, sizeof buffer, format, args...);
  return buffer;
}

TEST(SignalSafeFormat, MatchesPrintfForTheConversionsItKnows) {
  const int64_t big = INT64_MIN;
  EXPECT_EQ(formatted("%d", -5), "-5");
  // INT_MIN has no positive counterpart in int, so its digits cannot be had by simply negating the
  // value.
  EXPECT_EQ(formatted("%d", INT_MIN), "-2147483648");
  EXPECT_EQ(formatted("%u", 4000000000u), "4000000000");
  EXPECT_EQ(formatted("%08X", 0xBEEFu), "0000BEEF");
  EXPECT_EQ(formatted("%x", 0xBEEFu), "beef");
  EXPECT_EQ(formatted("0x%llX", 0xFFFFFFFF80001234ull), "0xFFFFFFFF80001234");
  EXPECT_EQ(formatted("%lld", static_cast<long long>(big)), "-9223372036854775808");
  EXPECT_EQ(formatted("%zu", size_t{42}), "42");
  EXPECT_EQ(formatted("%5d|%-5d|", 42, 42), "   42|42   |");
  // The sign counts towards the width and comes before the zeros: five places hold "-", "00" and
  // "42".
  EXPECT_EQ(formatted("%05d", -42), "-0042");
  EXPECT_EQ(formatted("\"%s\" %c", "C:/A/prog", 'x'), "\"C:/A/prog\" x");
  EXPECT_EQ(formatted("100%%"), "100%");
  EXPECT_EQ(formatted("Exit code for process ID %d was %d\n", 123, 5),
            "Exit code for process ID 123 was 5\n");
}

TEST(SignalSafeFormat, WindowsLengthModifierAndUnknownConversions) {
  char buffer[64];
  const char* format = "0x%I64X %q";  // kept away from the compiler's printf checks
  format_signal_safe(buffer, sizeof buffer, format, 0x1234ull);
  EXPECT_STREQ(buffer, "0x1234 %q");
}

TEST(SignalSafeFormat, CutsWhatDoesNotFitAndStaysTerminated) {
  char buffer[6];
  // The full text "abcd-12345" needs ten characters, but six bytes hold five and the terminator.
  // The result is the length written, not the length wanted as with snprintf.
  EXPECT_EQ(format_signal_safe(buffer, sizeof buffer, "%s-%d", "abcd", 12345), 5u);
  EXPECT_STREQ(buffer, "abcd-");
  EXPECT_EQ(format_signal_safe(buffer, 1, "%d", 7), 0u);
  EXPECT_STREQ(buffer, "");
}

TEST(CrashArguments, FillsAPreallocatedArgumentVector) {
  CrashArguments args(64, 4);
  EXPECT_TRUE(args.add("/opt/korvath/reporter"));
  EXPECT_TRUE(args.add_format("%d", 4242));
  EXPECT_TRUE(args.add_format("0x%llX", 0xABCull));
  ASSERT_EQ(args.count(), 3u);
  EXPECT_STREQ(args.argv()[0], "/opt/korvath/reporter");
  EXPECT_STREQ(args.argv()[1], "4242");
  EXPECT_STREQ(args.argv()[2], "0xABC");
  EXPECT_EQ(args.argv()[3], nullptr);
  EXPECT_FALSE(args.truncated());
  args.clear();
  EXPECT_EQ(args.count(), 0u);
  EXPECT_EQ(args.argv()[0], nullptr);
}

TEST(CrashArguments, CutsTextAndDropsArgumentsBeyondTheCapacity) {
  CrashArguments few(64, 2);
  few.add("a");
  few.add("b");
  EXPECT_FALSE(few.add("c"));
  EXPECT_EQ(few.count(), 2u);
  // The closing null pointer has a slot of its own beyond the two arguments.
  EXPECT_EQ(few.argv()[2], nullptr);
  EXPECT_TRUE(few.truncated());

  CrashArguments small(8, 4);
  EXPECT_TRUE(small.add("12345"));
  // "12345" and its terminator take six of the eight bytes, which leaves room for one character
  // and a terminator: "a".
  EXPECT_FALSE(small.add("abcdef"));
  ASSERT_EQ(small.count(), 2u);
  EXPECT_STREQ(small.at(0), "12345");
  EXPECT_STREQ(small.at(1), "a");
  EXPECT_TRUE(small.truncated());
  // With no byte left, the argument is refused outright instead of being added as an empty string.
  EXPECT_FALSE(small.add("more"));
  EXPECT_EQ(small.count(), 2u);
}

}  // namespace
}  // namespace plat::sys
