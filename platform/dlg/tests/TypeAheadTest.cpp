// Type-ahead in a chooser's list: letters typed close together make one text, a pause starts a
// new one, and the same letter again goes on to the next entry starting with it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dlg/TypeAhead.h"

namespace plat::dlg {
namespace {

TEST(TypeAheadTest, LettersCloseTogetherNarrowAndAPauseStartsAgain) {
  const std::vector<std::string> names = {"Anna", "bert", "Berta", "Carl", "Cora"};
  struct Key {
    char typed;
    uint32_t time;
    int32_t picked;
  };
  struct Case {
    const char* what;
    std::vector<Key> keys;
  };
  const Case cases[] = {
      {"more letters narrow",
       {{'b', 0, 1}, {'e', 100, 1}, {'r', 200, 1}, {'t', 300, 1}, {'a', 400, 2}}},
      {"the same letter goes on, round to the start", {{'c', 0, 3}, {'c', 100, 4}, {'c', 200, 3}}},
      {"a pause starts a new text", {{'c', 0, 3}, {'a', 100, 3}, {'a', 100 + 1500, 0}}},
      {"case is ignored", {{'B', 0, 1}, {'E', 10, 1}, {'R', 20, 1}, {'T', 30, 1}, {'A', 40, 2}}},
      {"nothing matches", {{'z', 0, -1}}},
  };
  for (const Case& c : cases) {
    TypeAhead ahead;
    int32_t current = -1;
    for (const Key& k : c.keys) {
      const int32_t picked =
          ahead.type(static_cast<unsigned char>(k.typed), k.time, names, current);
      EXPECT_EQ(picked, k.picked) << c.what << ", '" << k.typed << "'";
      if (picked >= 0) current = picked;
    }
  }
}

}  // namespace
}  // namespace plat::dlg
