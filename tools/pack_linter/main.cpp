// lumisa_pack_lint PACKDIR: prints one line per problem of a built asset pack; exits 1 if there
// is any, 0 for a good pack, 2 when used wrongly.

#include <iostream>

#include "pack_linter.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: lumisa_pack_lint PACKDIR\n";
    return 2;
  }
  const std::vector<std::string> problems = lumisa::lint::lint_pack(argv[1]);
  for (const std::string& line : problems) std::cout << line << '\n';
  if (!problems.empty()) {
    std::cerr << problems.size() << (problems.size() == 1 ? " problem" : " problems")
              << " in the pack at " << argv[1] << '\n';
    return 1;
  }
  return 0;
}
