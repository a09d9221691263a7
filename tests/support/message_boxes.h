// Records or prints message boxes instead of showing them.
#pragma once

#include <string>
#include <vector>

#include "platform/win.h"

namespace testing_boxes {
struct Box {
  HWND owner;
  std::string text;
  std::string caption;  // "(null)" when none was given
  UINT type;
};
// Installs the recorder and clears what it holds, and forgets the data files reported so
// far; the destructor of Scope removes it.
struct Scope {
  Scope();
  ~Scope();
  const std::vector<Box>& boxes() const;
};
// A message-box hook for death tests, whose child's boxes only its output can tell: prints
// each box to standard error as "box <text> <caption> <type> <owned|unowned>", owned when
// it belongs to the game window.
int PrintBox(HWND owner, const char* text, const char* caption, UINT type);
}  // namespace testing_boxes
