// The game's UTF-8 texts and paths as the system's wide calls take them, and back.
// Windows only.
#pragma once

#include <windows.h>

#include <string>

namespace platform {

// Empty for a null or unconvertible text.
inline std::wstring Utf8ToWide(const char* utf8) {
  if (!utf8) return std::wstring();
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8, -1, &out[0], n);
  out.resize(static_cast<size_t>(n - 1));  // the terminator is the string's own
  return out;
}

inline std::string WideToUtf8(const wchar_t* wide) {
  if (!wide) return std::string();
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, &out[0], n, nullptr, nullptr);
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

}  // namespace platform
