// Opening data files and finding the data folder: only regular files within a
// size bound open, nothing ever waits on a pipe, and the folder beside the
// executable serves when the working directory holds no data.
#include "platform/data_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {
namespace fs = std::filesystem;

class DataFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / "data_file_test";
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
  const std::string fifo = (dir_ / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string link = (dir_ / "zero").string();
  ASSERT_EQ(symlink("/dev/zero", link.c_str()), 0);
  struct Case {
    const char* what;
    std::string path;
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
      EXPECT_EQ(std::fread(buf, 1, sizeof buf, f), fs::file_size(c.path)) << c.what;
      std::fclose(f);
    }
  }
  EXPECT_EQ(platform::OpenDataFile(nullptr, 64), nullptr);
}

TEST(DataFolder, TheExecutablesFolderIsTheTestsOwn) {
  const std::string folder = platform::ExecutableFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(fs::exists(fs::path(folder) / "data_file_test"));
}

// The working folder is the data folder when it holds the whole set; a part of it is taken
// only when no folder holds the whole set.
TEST_F(DataFileTest, AFolderWithTheWholeSetIsTakenFirstAPartOnlyWhenNoneHoldsItAll) {
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  const std::string exe = platform::ExecutableFolder();
  // The test's own folder stands in for the one beside the game, with the whole set.
  const fs::path beside = fs::path(exe) / "data";
  fs::remove_all(beside);  // left by a run that ended early
  fs::create_directories(beside / "menu");
  std::FILE* f = std::fopen((beside / "list.txt").c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  f = std::fopen((beside / "menu/ok.bmp").c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  const char* const files[] = {"list.txt", "menu/ok.bmp"};
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  std::string looked;

  fs::create_directories(dir_ / "menu");
  Write("menu/ok.bmp", 1);
  EXPECT_TRUE(platform::EnterDataFolder(files, 2, &looked));
  EXPECT_EQ(fs::current_path(), fs::canonical(beside)) << "one file of the set is not enough";

  ASSERT_EQ(chdir(dir_.c_str()), 0);
  Write("list.txt", 1);
  EXPECT_TRUE(platform::EnterDataFolder(files, 2, &looked));
  EXPECT_EQ(fs::current_path(), dir_) << "the whole set here is taken before the one beside";

  fs::remove_all(beside);
  fs::remove(dir_ / "list.txt");
  EXPECT_TRUE(platform::EnterDataFolder(files, 2, &looked));
  EXPECT_EQ(fs::current_path(), dir_) << "with no whole set anywhere, a part is taken";

  fs::remove_all(dir_ / "menu");
  EXPECT_FALSE(platform::EnterDataFolder(files, 2, &looked));
  EXPECT_EQ(fs::current_path(), dir_);
  EXPECT_EQ(looked, dir_.string() + ", " + exe + "/data, " + exe + "/../share/tobrin/data");
  ASSERT_EQ(chdir(previous), 0);
}

}  // namespace
