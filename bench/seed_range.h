// The seeds a bench plays, from its variable: "n" for 1 to n, "a-b" for a to b; unset, 1 to
// the bench's own count.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

namespace bench {

inline std::pair<int, int> SeedRange(const char* variable, int defaultLast) {
  const char* text = std::getenv(variable);
  if (!text) return {1, defaultLast};
  const std::string seeds(text);
  const size_t dash = seeds.find('-');
  if (dash == std::string::npos) return {1, std::max(1, std::atoi(text))};
  return {std::max(1, std::atoi(seeds.substr(0, dash).c_str())),
          std::max(1, std::atoi(seeds.substr(dash + 1).c_str()))};
}

}  // namespace bench
