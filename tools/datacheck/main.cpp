// tobrin_datacheck FOLDER: checks the data tree in FOLDER; exits 1 when anything is wrong.
#include <cstdio>
#include <iostream>

#include "datacheck/data_check.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  int faults = datacheck::CheckDataTree(argv[1], std::cout);
  if (faults > 0) {
    std::cout << faults << (faults == 1 ? " fault\n" : " faults\n");
    return 1;
  }
  std::cout << "ok\n";
  return 0;
}
