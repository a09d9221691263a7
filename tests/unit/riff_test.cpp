#include "platform/riff.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sound/wave_file.h"
#include "wav_builder.h"

using namespace wav_builder;

namespace {

const ScratchDir& Scratch() {
  static ScratchDir dir;
  return dir;
}
std::string TempPath(const std::string& name) { return Scratch() / name; }

const Format kMono16 = {1, 1, 22050, 16};
const Format kMono8 = {1, 1, 11025, 8};
const Bytes kFourSamples = Samples16({100, -100, 2000, -2000});

struct ReadCase {
  const char* name;
  Bytes file;
  bool loaded;
  uint32_t dataSize;  // checked when loaded
  Bytes data;         // the whole sample block, checked when loaded
};

// Every shape of file the reader must take or refuse, each as small as shows the point.
std::vector<ReadCase> ReadCases() {
  const Bytes fmt16 = Chunk("fmt ", FmtPayload(kMono16));
  const Bytes fmt18 = Chunk("fmt ", FmtPayload(kMono16, true));
  const Bytes list = Chunk("LIST", Text("INFOISFT"));
  const Bytes data = Chunk("data", kFourSamples);
  const Bytes plain = FmtPayload(kMono16);
  const Bytes fmtShort = Chunk("fmt ", Bytes(plain.begin(), plain.begin() + 14));
  Bytes truncated8 =
      Riff("WAVE", Cat({Chunk("fmt ", FmtPayload(kMono8)), Chunk("data", Bytes{1, 2, 3, 4}, 8)}));
  Bytes truncated16 = Riff("WAVE", Cat({fmt16, Chunk("data", Bytes{9, 8}, 6)}));
  Bytes fmtBeyond = Riff("WAVE", Chunk("fmt ", FmtPayload(kMono16), 400));
  Bytes hugeData = Riff("WAVE", Cat({fmt16, Chunk("data", kFourSamples, 0xFFFFFFF0)}));
  Bytes skippedBeyond = Riff("WAVE", Cat({fmt16, Chunk("junk", Bytes{1, 2}, 5000), data}));
  return {
      {"plain_16_byte_fmt", Riff("WAVE", Cat({fmt16, data})), true, 8, kFourSamples},
      {"fmt_with_cbsize", Riff("WAVE", Cat({fmt18, data})), true, 8, kFourSamples},
      {"list_before_fmt", Riff("WAVE", Cat({list, fmt16, data})), true, 8, kFourSamples},
      {"list_between_fmt_and_data", Riff("WAVE", Cat({fmt16, list, data})), true, 8, kFourSamples},
      {"odd_chunk_is_padded", Riff("WAVE", Cat({fmt16, Chunk("odd ", Bytes{7, 7, 7}), data})), true,
       8, kFourSamples},
      {"odd_data_chunk",
       Riff("WAVE", Cat({Chunk("fmt ", FmtPayload(kMono8)), Chunk("data", Bytes{5, 6, 7})})), true,
       3, Bytes{5, 6, 7}},
      {"empty_data_chunk", Riff("WAVE", Cat({fmt16, Chunk("data", Bytes{})})), true, 0, Bytes{}},
      {"truncated_8_bit_data_ends_in_silence", truncated8, true, 8,
       Bytes{1, 2, 3, 4, 0x80, 0x80, 0x80, 0x80}},
      {"truncated_16_bit_data_ends_in_silence", truncated16, true, 6, Bytes{9, 8, 0, 0, 0, 0}},
      {"other_form", Riff("AVI ", Cat({fmt16, data})), false, 0, {}},
      {"not_riff", Chunk("RIFX", Cat({Text("WAVE"), fmt16, data})), false, 0, {}},
      {"no_fmt", Riff("WAVE", data), false, 0, {}},
      {"no_data", Riff("WAVE", Cat({fmt16, list})), false, 0, {}},
      {"data_before_fmt", Riff("WAVE", Cat({data, fmt16})), false, 0, {}},
      {"fmt_shorter_than_16", Riff("WAVE", Cat({fmtShort, data})), false, 0, {}},
      {"fmt_size_beyond_file", fmtBeyond, false, 0, {}},
      {"passed_over_chunk_beyond_file", skippedBeyond, false, 0, {}},
      {"declared_data_too_large_for_a_sound", hugeData, false, 0, {}},
      {"empty_file", Bytes{}, false, 0, {}},
      {"header_cut_short", Text("RIFF\x10"), false, 0, {}},
  };
}

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class WaveFileRead : public testing::TestWithParam<ReadCase> {};

TEST_P(WaveFileRead, LoadsOrRefuses) {
  const ReadCase& c = GetParam();
  std::string path = TempPath(c.name);
  ASSERT_TRUE(WriteFile(path, c.file));
  WaveFile wave(path.c_str());
  ASSERT_EQ(wave.loaded != 0, c.loaded);
  if (!c.loaded) return;
  EXPECT_EQ(wave.dataSize, c.dataSize);
  ASSERT_NE(wave.data, nullptr);
  EXPECT_EQ(Bytes(wave.data, wave.data + wave.dataSize), c.data);
  EXPECT_EQ(wave.format.wFormatTag, WAVE_FORMAT_PCM);
  EXPECT_EQ(wave.format.nChannels, 1);
  wave.FreeData();
  EXPECT_EQ(wave.data, nullptr);
  wave.FreeData();  // a second release is harmless
}

INSTANTIATE_TEST_SUITE_P(Files, WaveFileRead, testing::ValuesIn(ReadCases()),
                         [](const testing::TestParamInfo<ReadCase>& p) {
                           return std::string(p.param.name);
                         });

TEST(WaveFileFormat, PlainChunkLendsTheTwoFollowingBytesAsCbSize) {
  std::string path = TempPath("cbsize");
  ASSERT_TRUE(WriteFile(path, Wave(kMono16, kFourSamples)));
  WaveFile wave(path.c_str());
  ASSERT_TRUE(wave.loaded);
  EXPECT_EQ(wave.format.nSamplesPerSec, 22050u);
  EXPECT_EQ(wave.format.nAvgBytesPerSec, 44100u);
  EXPECT_EQ(wave.format.nBlockAlign, 2);
  EXPECT_EQ(wave.format.wBitsPerSample, 16);
  EXPECT_EQ(wave.format.cbSize, 'd' | 'a' << 8);  // the start of the next chunk's id
}

TEST(WaveFileFormat, MissingFileIsNotLoaded) {
  WaveFile wave(TempPath("does_not_exist").c_str());
  EXPECT_FALSE(wave.loaded);
  EXPECT_EQ(wave.data, nullptr);
}

TEST(RiffReader, DescendsFromCurrentPositionWithinParentOnly) {
  // The "data" chunk lies after the RIFF's declared end: it must not be found.
  Bytes inner = Cat({Text("WAVE"), Chunk("fmt ", FmtPayload(kMono16))});
  Bytes file = Cat({Chunk("RIFF", inner), Chunk("data", kFourSamples)});
  std::string path = TempPath("parent_limit");
  ASSERT_TRUE(WriteFile(path, file));

  platform::RiffReader reader;
  ASSERT_TRUE(reader.Open(path.c_str()));
  EXPECT_EQ(reader.FileSize(), static_cast<long>(file.size()));
  platform::RiffChunk riff, fmt, data;
  ASSERT_TRUE(reader.DescendRiff(&riff, platform::MakeFourCC('W', 'A', 'V', 'E')));
  EXPECT_EQ(riff.dataOffset, 12);
  ASSERT_TRUE(reader.DescendChunk(&fmt, &riff, platform::MakeFourCC('f', 'm', 't', ' ')));
  EXPECT_EQ(fmt.size, 16u);
  EXPECT_EQ(fmt.dataOffset, 20);
  ASSERT_TRUE(reader.Ascend(fmt));
  EXPECT_FALSE(reader.DescendChunk(&data, &riff, platform::MakeFourCC('d', 'a', 't', 'a')));
  // Without a parent the search runs to the end of the file.
  ASSERT_TRUE(reader.Ascend(fmt));
  EXPECT_TRUE(reader.DescendChunk(&data, nullptr, platform::MakeFourCC('d', 'a', 't', 'a')));
}

TEST(RiffReader, AscendSkipsThePadByteAndReadStopsAtTheEnd) {
  Bytes file = Cat({Chunk("odd ", Bytes{1, 2, 3}), Chunk("next", Bytes{4, 5})});
  std::string path = TempPath("pad");
  ASSERT_TRUE(WriteFile(path, file));

  platform::RiffReader reader;
  ASSERT_TRUE(reader.Open(path.c_str()));
  platform::RiffChunk odd, next;
  ASSERT_TRUE(reader.DescendChunk(&odd, nullptr, platform::MakeFourCC('o', 'd', 'd', ' ')));
  ASSERT_TRUE(reader.Ascend(odd));
  ASSERT_TRUE(reader.DescendChunk(&next, nullptr, platform::MakeFourCC('n', 'e', 'x', 't')));
  EXPECT_EQ(next.dataOffset, 20);
  uint8_t buf[8] = {};
  EXPECT_EQ(reader.Read(buf, sizeof buf), 2);  // short only because the file ends
  EXPECT_EQ(buf[0], 4);
  EXPECT_EQ(buf[1], 5);
}

TEST(RiffReader, ClosedReaderFindsNothing) {
  platform::RiffReader reader;
  platform::RiffChunk chunk;
  uint8_t buf[4];
  EXPECT_FALSE(reader.Open(TempPath("missing").c_str()));
  EXPECT_FALSE(reader.DescendRiff(&chunk, platform::MakeFourCC('W', 'A', 'V', 'E')));
  EXPECT_FALSE(reader.DescendChunk(&chunk, nullptr, platform::kListId));
  EXPECT_EQ(reader.Read(buf, sizeof buf), -1);
}

}  // namespace
