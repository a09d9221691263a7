/*
 * Answers message boxes with IDOK in place of showing them: Scope collects them in a list,
 * PrintBox writes them to stderr.
 */
#include "support/message_boxes.h"

#include <cstdio>

#include "common/file_faults.h"
#include "common/globals.h"

namespace {
// Shared by every Scope: a new one empties it, and destruction leaves it filled.
std::vector<testing_boxes::Box> g_boxes;

int Record(HWND owner, const char* text, const char* caption, UINT type) {
  // A std::string cannot be built from a null pointer.
  g_boxes.push_back({owner, text ? text : "(null)", caption ? caption : "(null)", type});
  return IDOK;
}
}  // namespace

testing_boxes::Scope::Scope() {
  g_boxes.clear();
  ForgetFileFaults();  // as in a fresh run, every file's box shows again
  platform::SetMessageBoxHook(Record);
}

testing_boxes::Scope::~Scope() { platform::SetMessageBoxHook(nullptr); }

const std::vector<testing_boxes::Box>& testing_boxes::Scope::boxes() const { return g_boxes; }

int testing_boxes::PrintBox(HWND owner, const char* text, const char* caption, UINT type) {
  std::fprintf(stderr, "box <%s> <%s> %u %s\n", text ? text : "(null)",
               caption ? caption : "(null)", type, owner && owner == g_hWnd ? "owned" : "unowned");
  return IDOK;
}
