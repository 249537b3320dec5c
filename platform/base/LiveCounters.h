#pragma once
// Counts of live platform objects (threads the layer started, windows, timers, handles). Each
// module registers a counter for what it owns; the test kit reads them all before and after a
// test and fails a test that leaves more alive than it found.

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace plat {

void register_live_counter(std::string name, std::function<size_t()> count);
std::vector<std::pair<std::string, size_t>> live_counts();

}  // namespace plat
