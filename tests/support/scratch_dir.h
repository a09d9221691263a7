// A fresh directory under the system's temporary folder, on POSIX and Windows alike.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>

namespace testing_scratch {
// The new directory's path, or "" when none could be made.
inline std::string MakeDir(const std::string& prefix) {
  static std::atomic<unsigned> counter{0};
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  std::filesystem::path base(testing::TempDir());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path p =
        base / (prefix + std::to_string(stamp) + "_" + std::to_string(counter.fetch_add(1)));
    std::error_code ec;
    if (std::filesystem::create_directory(p, ec)) return p.generic_string();
  }
  return std::string();
}
}  // namespace testing_scratch
