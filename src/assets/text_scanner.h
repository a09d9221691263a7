// Reads the game's text data files as the C library's "%d"/"%f" scanning and
// fgets into a fixed buffer would, over a file image held in memory, with
// zero for every value that cannot be read and a bound on what counts claim.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class TextScanner {
 public:
  // Reads the whole file as in text mode (CR LF becomes LF); false when it
  // cannot be opened.
  bool Open(const char* path);
  // Scans from this text instead of a file (CR LF kept as it stands).
  void SetText(std::string text);

  // Skip white space, then scan an integer; 0 when none can be read. The
  // offending character stays unread, as with a failed "%d".
  int32_t ReadInt();
  // As ReadInt, for a real scanned as with "%f".
  float ReadFloat();
  // Skip all white space (a blank or "\n" in a scanning format).
  void SkipSpace();
  // Throw away one line as fgets into a buffer of bufferSize bytes would:
  // at most bufferSize - 1 characters, up to and including a line break.
  void SkipLine(int bufferSize);

  // A count read from the file, made safe to allocate by: negative becomes 0,
  // and no more records than the rest of the file could fill, when each
  // record needs at least numbersEach numbers (one character each at least).
  // What is granted is taken from a budget of the file's size, so the records
  // of all counts together never exceed what the file could hold.
  int32_t BoundCount(int32_t count, int64_t numbersEach);

  // How many more numbers the rest of the file and the budget leave room for.
  int64_t Room() const;

  // Whether a number as ReadFloat reads one (optional sign, then digits or a
  // point and digits) starts here, after white space is skipped.
  bool NumberFollows();
  // The line the position is on, counted from 1.
  int Line() const;

  bool AtEnd() const { return pos_ >= text_.size(); }
  size_t Remaining() const { return text_.size() - pos_; }
  size_t Size() const { return text_.size(); }

 private:
  int Peek() const { return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_]) : -1; }
  bool TakeDigits(std::string* token);

  std::string text_;
  size_t pos_ = 0;
  int64_t budget_ = 0;
};
