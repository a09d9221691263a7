// A data file that cannot be used: its box at most once a run for each text, a stderr line
// once for each file, and no memory for millions of files that one bad file can name.
#include "common/file_faults.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/message_boxes.h"

namespace {

struct Report {
  // The file at fault. A repeat under the same text and caption adds neither a box nor a line.
  const char* file;
  const char* text;
  // Part of what makes a box distinct, together with the text. Null shows up as "Error" in the
  // stderr line.
  const char* caption;
};

// Splits at each '\n' and drops whatever follows the last one, so "a\nb" gives only {"a"} and an
// empty capture gives an empty list.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

TEST(FileFaults, EachTextBoxesOnceAndEachFileIsNamedOnce) {
  struct Case {
    const char* name;
    std::vector<Report> reports;
    std::vector<std::string> boxes;       // texts of the boxes shown, in order
    std::vector<std::string> extraLines;  // stderr lines of files reported after their box
  } cases[] = {
      {"one file, read by seven tanks",
       std::vector<Report>(7, {"wheel_e6.txt", "element file not found", nullptr}),
       {"element file not found"},
       {}},
      {"files of one kind: one box, a line for each after the first",
       {{"wheel_e6.txt", "element file not found", nullptr},
        {"wheel_e7.txt", "element file not found", nullptr},
        {"wheel_e6.txt", "element file not found", nullptr},
        {"wheel_e8.txt", "element file not found", nullptr}},
       {"element file not found"},
       {"[Error] element file not found (wheel_e7.txt)",
        "[Error] element file not found (wheel_e8.txt)"}},
      {"one file, two boxes of its own",
       {{"tank1.txt", "File read error", "mesh read "},
        {"tank1.txt", "car/Tank1.txt", "화일 읽기 실패"}},
       {"File read error", "car/Tank1.txt"},
       {}},
      {"the same text under another caption is another box",
       {{"a.txt", "error", "one"}, {"b.txt", "error", "two"}},
       {"error", "error"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first two cases report the same text and caption and both expect a box, so each case
    // needs its own Scope to start with nothing remembered.
    testing_boxes::Scope boxes;
    testing::internal::CaptureStderr();
    for (const Report& r : c.reports) ReportFileFault(r.file, r.text, r.caption, FaultBox::plain);
    // Reading the capture also ends it, so each CaptureStderr is paired with exactly one read.
    EXPECT_EQ(Lines(testing::internal::GetCapturedStderr()), c.extraLines);
    std::vector<std::string> shown;
    for (const testing_boxes::Box& b : boxes.boxes()) shown.push_back(b.text);
    // Compares count and order as well as texts, so a box shown twice fails too.
    EXPECT_EQ(shown, c.boxes);
  }
}

TEST(FileFaults, ManyFilesAreNamedUpToABoundAndANewTextStillShowsItsBox) {
  testing_boxes::Scope boxes;
  testing::internal::CaptureStderr();
  for (int i = 0; i < 100000; ++i) {
    const std::string file = "wheel_e" + std::to_string(i) + ".txt";
    ReportFileFault(file.c_str(), "element file not found", nullptr, FaultBox::plain);
  }
  ReportFileFault("grd1.txt", "grd.txt", "화일 읽기 실패", FaultBox::error);
  const std::vector<std::string> lines = Lines(testing::internal::GetCapturedStderr());
  // The first file gets the box, which leaves 99999 that could each print a line. The two limits
  // demand a cap without fixing its exact value.
  EXPECT_LT(lines.size(), 2000u);
  EXPECT_GT(lines.size(), 100u);
  // One box for the whole loop and one for the new text, which must still appear after the file
  // lines have run out.
  ASSERT_EQ(boxes.boxes().size(), 2u);
  EXPECT_EQ(boxes.boxes()[1].text, "grd.txt");
}

TEST(FileFaults, TheWhyFollowsTheFile) {
  testing_boxes::Scope boxes;
  // Uses up the box for this text and caption before the capture starts, so the next report, from
  // another file, comes out as a stderr line.
  ReportFileFault("list.txt", "list.txt", "화일 읽기 실패", FaultBox::error, "line 4: bad");
  testing::internal::CaptureStderr();
  ReportFileFault("other.txt", "list.txt", "화일 읽기 실패", FaultBox::error, "line 9: bad");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[화일 읽기 실패] list.txt (other.txt: line 9: bad)\n");
}

}  // namespace
