// tobrin_datacheck FOLDER: checks the data tree in FOLDER; exits 1 when anything is wrong.
#include <cstdio>
#include <iostream>

#include "datacheck/data_check.h"
#include "platform/win.h"

namespace {
int g_boxes = 0;

// A reader's complaint is a fault too; printed, never shown, so the check cannot block.
int PrintBox(HWND, const char* text, const char* caption, UINT) {
  std::cout << "reader message: " << (text ? text : "") << " [" << (caption ? caption : "")
            << "]\n";
  ++g_boxes;
  return IDOK;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  platform::SetMessageBoxHook(PrintBox);
  int faults = datacheck::CheckDataTree(argv[1], std::cout) + g_boxes;
  if (faults > 0) {
    std::cout << faults << (faults == 1 ? " fault\n" : " faults\n");
    return 1;
  }
  std::cout << "ok\n";
  return 0;
}
