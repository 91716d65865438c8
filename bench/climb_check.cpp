// The climb's whole table from the logs of the climb bench's processes (bench/climb_table runs
// one a restaurant and one for the bonus day): their rows of days, joined in the order of the
// files, printed as one Markdown table and checked against the climb's rules.
// Usage: climb_check <log>...   Exits 1 when a log cannot be read or holds no row.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "game/testing/climb_table_test_support.h"

int main(int argc, char** argv) {
  std::vector<app_test::TClimbDayRow> rows;
  int failed = 0;
  for (int file = 1; file < argc; ++file) {
    std::ifstream in(argv[file]);
    size_t before = rows.size();
    for (std::string line; std::getline(in, line);) {
      if (std::optional<app_test::TClimbDayRow> row = app_test::ParseClimbRowLine(line))
        rows.push_back(*row);
    }
    if (rows.size() == before) {
      std::fprintf(stderr, "climb_check: no row of days in %s\n", argv[file]);
      ++failed;
    }
  }
  app_test::PrintClimbDays(rows);
  std::printf("\nThe climb's rules:\n");
  for (const std::string& line : app_test::ClimbCheck(rows)) std::printf("- %s\n", line.c_str());
  return failed > 0 ? 1 : 0;
}
