/*
 * Reports file faults without repeating them: a new caption and text open a message box, the same
 * pair for another file or reason goes to stderr, and an exact repeat is silent. Two process-wide
 * sets hold this memory until ForgetFileFaults clears them.
 */
#include "common/file_faults.h"

#include <cstdio>
#include <set>
#include <string>

#include "common/globals.h"

namespace {
// Past this many files, further ones are named only with a box not shown before:
// a file that names millions of others costs no memory for them.
constexpr size_t kMaxNamedFaults = 1024;

std::set<std::string>& ShownBoxes() {
  static std::set<std::string> shown;
  return shown;
}
std::set<std::string>& NamedFaults() {
  static std::set<std::string> named;
  return named;
}
}  // namespace

void ReportFileFault(const char* file, const char* text, const char* caption, FaultBox look,
                     const char* why) {
  const UINT type = look == FaultBox::error ? MB_ICONERROR : MB_OK;
  // The NUL keeps "ab" + "c" apart from "a" + "bc"; \x01 keeps a null caption apart from an empty
  // one.
  const std::string box = std::string(caption ? caption : "\x01") + '\0' + (text ? text : "");
  std::string note = file ? file : "";
  if (why) note += std::string(": ") + why;
  std::set<std::string>& named = NamedFaults();
  const std::string fault = box + '\0' + note;
  if (named.count(fault)) return;
  const bool boxShown = ShownBoxes().count(box) != 0;
  if (named.size() >= kMaxNamedFaults && boxShown) return;
  if (named.size() < kMaxNamedFaults) named.insert(fault);
  if (!boxShown) {
    // Recorded before the box opens, so a same-box report made meanwhile goes to stderr.
    ShownBoxes().insert(box);
    platform::MessageBoxWithNote(g_hWnd, text, caption, type, note.c_str());
    return;
  }
  std::fprintf(stderr, "[%s] %s (%s)\n", caption ? caption : "Error", text ? text : "",
               note.c_str());
  std::fflush(stderr);
}

void EndOnFileFault(const char* file, const char* text, const char* caption, const char* why) {
  // A repeated fault shows nothing here, yet the process still ends with code 1.
  ReportFileFault(file, text, caption, FaultBox::error, why);
  platform::ExitProcessFlushed(1);
}

void EndOnInternalFault(const char* text, const char* caption) {
  platform::MessageBoxUtf8(g_hWnd, text, caption, MB_ICONHAND);
  platform::ExitProcessFlushed(1);
}

void ForgetFileFaults() {
  ShownBoxes().clear();
  NamedFaults().clear();
}
