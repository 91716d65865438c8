// The climb's whole table from the logs of the climb bench's processes (bench/climb_table runs
// one a restaurant and one for the bonus day): their rows of days, joined in the order of the
// files, printed as one Markdown table and checked against the climb's rules.
// Usage: climb_check [--some] <log>...   Exits 1 when a log cannot be read, holds no row or a
// row it cannot read, or (without --some) when the table lacks a story day, the bonus day or a
// player's scores on one of them; else 2 when a rule of the climb breaks, else 0. With --some,
// a table of some days, a rule that no row measures does not break.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "game/testing/climb_table_test_support.h"

namespace {

constexpr int kUnreadable = 1;
constexpr int kRuleBroken = 2;
constexpr const char* kSomeDays = "--some";

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  const bool some = argc > 1 && std::strcmp(argv[1], kSomeDays) == 0;
  if (some) ++first;
  if (argc <= first) {
    std::fprintf(stderr, "usage: climb_check [%s] <log>...\n", kSomeDays);
    return kUnreadable;
  }
  std::vector<app_test::TClimbDayRow> rows;
  int failed = 0;
  for (int file = first; file < argc; ++file) {
    std::ifstream in(argv[file]);
    size_t before = rows.size();
    for (std::string line; std::getline(in, line);) {
      if (std::optional<app_test::TClimbDayRow> row = app_test::ParseClimbRowLine(line)) {
        rows.push_back(*row);
      } else if (app_test::IsClimbRowLine(line)) {
        std::fprintf(stderr, "climb_check: a row of days it cannot read in %s: %s\n", argv[file],
                     line.c_str());
        ++failed;
      }
    }
    if (rows.size() == before) {
      std::fprintf(stderr, "climb_check: no row of days in %s\n", argv[file]);
      ++failed;
    }
  }
  if (!some) {
    const std::vector<std::string> missing = app_test::MissingFromClimb(rows);
    if (!missing.empty()) {
      std::string list;
      for (const std::string& day : missing) list += (list.empty() ? "" : ", ") + day;
      std::fprintf(stderr, "climb_check: the table lacks %s (%s for a table of some days)\n",
                   list.c_str(), kSomeDays);
      ++failed;
    }
  }
  app_test::PrintClimbDays(rows);
  std::printf("\nThe climb's rules:\n");
  int broken = 0;
  for (const app_test::TClimbRule& rule : app_test::ClimbCheck(rows)) {
    std::printf("- %s\n", rule.line.c_str());
    broken += rule.broken ? 1 : 0;
  }
  std::fflush(stdout);
  if (failed > 0) return kUnreadable;
  if (broken > 0) {
    std::fprintf(stderr, "climb_check: %d rule%s of the climb broken\n", broken,
                 broken == 1 ? "" : "s");
    return kRuleBroken;
  }
  return 0;
}
