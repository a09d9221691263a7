#include "assets/text_scanner.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/data_file.h"

namespace {
// The largest model or ground here is well under 1 MiB; a text file beyond this
// is no data file of ours, and is read as one that cannot be opened.
constexpr int64_t kMaxTextFileBytes = int64_t{64} << 20;

bool IsSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
}  // namespace

bool TextScanner::Open(const char* path) {
  // Text mode: on Windows the C library turns CR LF into LF; elsewhere it changes nothing.
  std::FILE* file = platform::OpenDataFile(path, kMaxTextFileBytes, platform::kTextFile);
  if (!file) return false;
  std::string raw;
  const bool read = platform::ReadDataFile(file, kMaxTextFileBytes, &raw);
  std::fclose(file);
  if (!read) return false;
  // Elsewhere the CR of each CR LF is dropped here, so both builds read the same
  // text; it matters for the length limit of skipped lines.
  std::string text;
  text.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    text.push_back(raw[i]);
  }
  SetText(std::move(text));
  return true;
}

void TextScanner::SetText(std::string text) {
  text_ = std::move(text);
  pos_ = 0;
  budget_ = static_cast<int64_t>(text_.size());
}

void TextScanner::SkipSpace() {
  while (IsSpace(Peek())) ++pos_;
}

void TextScanner::SkipLine(int bufferSize) {
  for (int taken = 0; taken < bufferSize - 1 && !AtEnd(); ++taken) {
    if (text_[pos_++] == '\n') break;
  }
}

bool TextScanner::TakeDigits(std::string* token) {
  bool any = false;
  while (IsDigit(Peek())) {
    token->push_back(text_[pos_++]);
    any = true;
  }
  return any;
}

int32_t TextScanner::ReadInt() {
  SkipSpace();
  bool negative = false;
  if (Peek() == '+' || Peek() == '-') negative = text_[pos_++] == '-';
  if (!IsDigit(Peek())) return 0;
  // Out-of-range values saturate rather than wrap.
  int64_t value = 0;
  while (IsDigit(Peek())) {
    if (value <= INT64_C(1) << 40) value = value * 10 + (text_[pos_] - '0');
    ++pos_;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

float TextScanner::ReadFloat() {
  SkipSpace();
  std::string token;
  if (Peek() == '+' || Peek() == '-') token.push_back(text_[pos_++]);
  bool digits = TakeDigits(&token);
  if (Peek() == '.') {
    token.push_back(text_[pos_++]);
    digits = TakeDigits(&token) || digits;
  }
  if (!digits) return 0.0f;
  if (Peek() == 'e' || Peek() == 'E') {
    // A dangling "e" or "e-" is consumed but adds nothing.
    std::string exponent(1, 'e');
    ++pos_;
    if (Peek() == '+' || Peek() == '-') exponent.push_back(text_[pos_++]);
    if (TakeDigits(&exponent)) token += exponent;
  }
  return std::strtof(token.c_str(), nullptr);
}

bool TextScanner::NumberFollows() {
  SkipSpace();
  size_t at = pos_;
  if (at < text_.size() && (text_[at] == '+' || text_[at] == '-')) ++at;
  if (at < text_.size() && text_[at] == '.') ++at;
  return at < text_.size() && IsDigit(static_cast<unsigned char>(text_[at]));
}

int TextScanner::Line() const {
  int line = 1;
  for (size_t i = 0; i < pos_ && i < text_.size(); ++i) line += text_[i] == '\n' ? 1 : 0;
  return line;
}

int32_t TextScanner::BoundCount(int32_t count, int64_t numbersEach) {
  if (count <= 0) return 0;
  if (numbersEach < 1) numbersEach = 1;
  int64_t granted = Room() / numbersEach;
  if (granted > count) granted = count;
  budget_ -= granted * numbersEach;
  return static_cast<int32_t>(granted);
}

int64_t TextScanner::Room() const {
  int64_t room = static_cast<int64_t>(Remaining());
  return budget_ < room ? budget_ : room;
}
