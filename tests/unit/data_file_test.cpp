// Opening data files: only regular files within a size bound open, nothing ever
// waits on a pipe, and the executable's folder is told.
#include "platform/data_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {
namespace fs = std::filesystem;

// Builds a scratch folder under gtest's temporary directory for each test and removes it
// afterwards. The cases fill it with plain files, a pipe and a link, then hand their paths to the
// opener and compare what opens.
class DataFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / "data_file_test";
    // Leftovers of an interrupted run must go first: mkfifo and symlink fail on a name that
    // already exists.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const char* name, size_t bytes) {
    const std::string path = (dir_ / name).string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    for (size_t i = 0; i < bytes; ++i) std::fputc('x', f);
    std::fclose(f);
    return path;
  }

  fs::path dir_;
};

TEST_F(DataFileTest, OnlyRegularFilesWithinTheBoundOpen) {
  // Nothing ever opens the writing end, so an ordinary blocking open for reading would hang the
  // test here.
  const std::string fifo = (dir_ / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string link = (dir_ / "zero").string();
  ASSERT_EQ(symlink("/dev/zero", link.c_str()), 0);
  struct Case {
    const char* what;
    std::string path;
    // Inclusive: 64 bytes open under a bound of 64, 65 do not. The device and directory cases get
    // 2^40, so that size is not what refuses them.
    int64_t bound;
    bool opens;
  } cases[] = {
      {"a regular file", Write("ten", 10), 64, true},
      {"an empty file", Write("empty", 0), 64, true},
      {"a file exactly at the bound", Write("at", 64), 64, true},
      {"a file one byte over the bound", Write("over", 65), 64, false},
      {"a named pipe without a writer", fifo, 64, false},
      {"a link to a device", link, int64_t{1} << 40, false},
      {"a device", "/dev/null", int64_t{1} << 40, false},
      {"a directory", dir_.string(), int64_t{1} << 40, false},
      {"a missing file", (dir_ / "missing").string(), 64, false},
  };
  for (const Case& c : cases) {
    std::FILE* f = platform::OpenDataFile(c.path.c_str(), c.bound);
    EXPECT_EQ(f != nullptr, c.opens) << c.what;
    if (f) {
      // What opened reads as a normal blocking file, to its end.
      char buf[128];
      // The buffer is larger than the bound of 64 in the opening cases, so one read takes the
      // whole file: 10 bytes for "ten", 0 for "empty".
      EXPECT_EQ(std::fread(buf, 1, sizeof buf, f), fs::file_size(c.path)) << c.what;
      std::fclose(f);
    }
  }
  // Kept out of the table because a std::string cannot be built from a null pointer.
  EXPECT_EQ(platform::OpenDataFile(nullptr, 64), nullptr);
}

TEST(ExecutableFolder, IsTheTestsOwn) {
  const std::string folder = platform::ExecutableFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(fs::exists(fs::path(folder) / "data_file_test"));
}

}  // namespace
