// Reporting a data file that cannot be used. Each box keeps its fixed text; its
// line on standard error also names the file. A box is shown at most once a run
// for each text and caption (one more alike would tell the player nothing new,
// and one small file can otherwise fail a hundred reads); every file that fails
// still gets its own line, once.
#pragma once

#include "platform/win.h"

// `why`, when given, follows the file's name on the stderr line.
void ReportFileFault(const char* file, const char* text, const char* caption, UINT type,
                     const char* why = nullptr);

// For tests: forget what was reported, as a fresh run would.
void ForgetFileFaults();
