// lumisa_pack_lint PACKDIR: prints one line per problem of a built asset pack, what the app
// checks at start and then what the child would see (lint_artwork); exits 1 if there is any, 0
// for a good pack, 2 when used wrongly.

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "pack_linter.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: lumisa_pack_lint PACKDIR\n";
    return 2;
  }
  std::vector<std::string> problems = lumisa::lint::lint_pack(argv[1]);
  // A pack that cannot be opened is one problem, said once.
  if (problems.size() != 1 ||
      std::filesystem::exists(std::filesystem::path(argv[1]) / "manifest.json")) {
    for (std::string& line : lumisa::lint::lint_artwork(argv[1]))
      if (std::find(problems.begin(), problems.end(), line) == problems.end())
        problems.push_back(std::move(line));
  }
  for (const std::string& line : problems) std::cout << line << '\n';
  if (!problems.empty()) {
    std::cerr << problems.size() << (problems.size() == 1 ? " problem" : " problems")
              << " in the pack at " << argv[1] << '\n';
    return 1;
  }
  return 0;
}
