// Reporting a data file that cannot be used. Each box keeps its fixed text; its
// line on standard error also names the file. A box is shown at most once a run
// for each text and caption (one more alike would tell the player nothing new,
// and one small file can otherwise fail a hundred reads); every file that fails
// still gets its own line, once. The boxes belong to the game window, which the
// readers that report here never see.
#pragma once

// A plain box, or one with the error sign.
enum class FaultBox { plain, error };

// `why`, when given, follows the file's name on the stderr line.
void ReportFileFault(const char* file, const char* text, const char* caption, FaultBox look,
                     const char* why = nullptr);

// A file the game cannot go on without: reported as above, with the error sign,
// then the game ends with exit code 1.
[[noreturn]] void EndOnFileFault(const char* file, const char* text, const char* caption,
                                 const char* why = nullptr);

// A case the code never reaches: a box with the error sign, then exit code 1.
[[noreturn]] void EndOnInternalFault(const char* text, const char* caption);

// For tests: forget what was reported, as a fresh run would.
void ForgetFileFaults();
