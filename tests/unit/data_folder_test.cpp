// Finding the data folder: the folder beside the executable serves when the
// working directory holds no data, and a whole set of files wins over a part.
#include "app/data_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/data_file.h"

namespace {
namespace fs = std::filesystem;

class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / "data_folder_test";
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  void Write(const char* name) {
    std::FILE* f = std::fopen((dir_ / name).string().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputc('x', f);
    std::fclose(f);
  }

  fs::path dir_;
};

// The working folder is the data folder when it holds the whole set; a part of it is taken
// only when no folder holds the whole set.
TEST_F(DataFolderTest, AFolderWithTheWholeSetIsTakenFirstAPartOnlyWhenNoneHoldsItAll) {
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
  Write("menu/ok.bmp");
  EXPECT_TRUE(EnterDataFolder(files, 2, &looked));
  EXPECT_EQ(fs::current_path(), fs::canonical(beside)) << "one file of the set is not enough";

  ASSERT_EQ(chdir(dir_.c_str()), 0);
  Write("list.txt");
  EXPECT_TRUE(EnterDataFolder(files, 2, &looked));
  EXPECT_EQ(fs::current_path(), dir_) << "the whole set here is taken before the one beside";

  fs::remove_all(beside);
  fs::remove(dir_ / "list.txt");
  EXPECT_TRUE(EnterDataFolder(files, 2, &looked));
  EXPECT_EQ(fs::current_path(), dir_) << "with no whole set anywhere, a part is taken";

  fs::remove_all(dir_ / "menu");
  EXPECT_FALSE(EnterDataFolder(files, 2, &looked));
  EXPECT_EQ(fs::current_path(), dir_);
  EXPECT_EQ(looked, dir_.string() + ", " + exe + "/data, " + exe + "/../share/tobrin/data");
  ASSERT_EQ(chdir(previous), 0);
}

}  // namespace
