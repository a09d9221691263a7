/*
 * Builds small RIFF files in memory, writes them to a scratch directory and checks what the wave
 * reader and the chunk reader beneath it make of them. Two tables drive WaveFile: one pairs file
 * shapes with loaded or refused, the other pairs sample kinds with the format and bytes handed on.
 * The remaining tests check the message for an unreadable file and walk RiffReader by hand, where
 * order matters: open, descend into the RIFF form, descend to a chunk, then ascend before looking
 * for the next one. Expected offsets and sizes are worked out from the bytes the builders lay
 * down.
 */
#include "sound/riff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <limits>
#include <string>
#include <vector>

#include "sound/wave_file.h"
#include "wav_builder.h"

using namespace wav_builder;

namespace {

// The directory is made on the first call and shared by every test in the process. Tests of absent
// files rely on nobody writing "not_there", "does_not_exist" or "missing" into it.
const ScratchDir& Scratch() {
  static ScratchDir dir;
  return dir;
}
std::string TempPath(const std::string& name) { return Scratch() / name; }

// The fields are format tag, channels, samples per second and bits per sample. For this one the
// byte rate comes to 22050 * 2 = 44100 and the block align to 2.
const Format kMono16 = {1, 1, 22050, 16};
const Format kMono8 = {1, 1, 11025, 8};
// Four 16-bit samples take 8 bytes, which is the data size the table below expects wherever this
// block is read whole.
const Bytes kFourSamples = Samples16({100, -100, 2000, -2000});

struct ReadCase {
  // Serves as test name and file name at once, so it must hold letters, digits and underscores and
  // be unique in the table.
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
  // Fourteen bytes end just before the bits-per-sample field, so the sample width cannot be known
  // and the file must be refused.
  const Bytes fmtShort = Chunk("fmt ", Bytes(plain.begin(), plain.begin() + 14));
  // The third argument of Chunk is the size written in the header, whatever the payload holds.
  // Here 8 bytes are declared and 4 are there; the missing 4 must come back as 0x80, the midpoint
  // of unsigned 8-bit samples, since 0 would be full negative swing.
  Bytes truncated8 =
      Riff("WAVE", Cat({Chunk("fmt ", FmtPayload(kMono8)), Chunk("data", Bytes{1, 2, 3, 4}, 8)}));
  // Six bytes declared, two present: the other four are filled with 0, which is silence for signed
  // 16-bit samples.
  Bytes truncated16 = Riff("WAVE", Cat({fmt16, Chunk("data", Bytes{9, 8}, 6)}));
  // Unlike sample data, a format block that runs past the file is not filled up: 400 bytes are
  // declared over 16 real ones and the file is refused.
  Bytes fmtBeyond = Riff("WAVE", Chunk("fmt ", FmtPayload(kMono16), 400));
  // Short data is normally padded with silence, but here that would mean nearly 4 GB for 8 real
  // bytes, so the declared size itself has to lead to refusal.
  Bytes hugeData = Riff("WAVE", Cat({fmt16, Chunk("data", kFourSamples, 0xFFFFFFF0)}));
  // A real "data" chunk follows, but skipping 5000 declared bytes leads past the end of the file,
  // so it must not be found.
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

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// case type; otherwise a failure would print the struct as raw bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class WaveFileRead : public testing::TestWithParam<ReadCase> {};

TEST_P(WaveFileRead, LoadsOrRefuses) {
  const ReadCase& c = GetParam();
  std::string path = TempPath(c.name);
  ASSERT_TRUE(WriteFile(path, c.file));
  WaveFile wave(path.c_str());
  ASSERT_EQ(wave.loaded != 0, c.loaded);
  // A refused file has no format or samples to compare.
  if (!c.loaded) return;
  EXPECT_EQ(wave.dataSize, c.dataSize);
  // This also covers the empty data chunk: a loaded sound of 0 bytes must still have a non-null
  // block, so null is left to mean that there is none.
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

// The kinds an editor saves besides plain 8- and 16-bit samples, and what the reader
// hands the sound device: the format block and every sample.
struct KindCase {
  // Free text with spaces and commas; it is turned into a valid test name where the suite is
  // instantiated.
  const char* name;
  Bytes file;
  WAVEFORMATEX format;  // as handed on; cbSize is checked too
  Bytes data;
};

// Writes the cbSize field as well, so the value checked comes from the file and not from whatever
// follows a 16-byte block.
Bytes Fmt(const Format& f) { return Chunk("fmt ", FmtPayload(f, true)); }
// The format gives the container width, while validBits may be smaller, as in 20 bits in 32. A
// tail that differs from the default makes another sub-format even when subTag is 1, and the
// samples must then be left unconverted.
Bytes Extensible(const Format& f, uint16_t subTag, uint16_t validBits, const Bytes& tail = {}) {
  return Chunk("fmt ", ExtensiblePayload(f, subTag, validBits, tail));
}
// The default of -1 declares the true data size; a larger value makes a file that is cut short.
Bytes WaveOf(const Bytes& fmt, const Bytes& data, int64_t declared = -1) {
  return Riff("WAVE", Cat({fmt, Chunk("data", data, declared)}));
}
// The format expected after conversion to 16 bits: channels and rate are kept, the rest is
// derived. Stereo at 96000 gives a block align of 4 and 384000 bytes per second.
WAVEFORMATEX Sixteen(uint16_t channels, uint32_t rate) {
  const uint16_t align = static_cast<uint16_t>(2 * channels);
  return {WAVE_FORMAT_PCM, channels, rate, rate * align, align, 16, 0};
}

// Integer samples are cut down, not rounded: -0x123456 is 0xEDCBAA in 24 bits, whose top two bytes
// 0xEDCB are -0x1235. Floats are rounded: 0.5 * 32767 = 16383.5 becomes 16384, and -3.0 saturates
// at -32767, not -32768. Stereo 24-bit frames take 6 bytes, so of 7 bytes the last is dropped and
// two samples remain.
std::vector<KindCase> KindCases() {
  // Not a number has no place on the scale and must come out as 0, silence.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Format pcm24 = {1, 1, 48000, 24}, pcm32 = {1, 1, 48000, 32};
  const Format float32 = {3, 1, 44100, 32}, float64 = {3, 1, 44100, 64};
  const Format stereo16 = {1, 2, 22050, 16}, stereo24 = {1, 2, 96000, 24};
  const Format stereo32 = {1, 2, 44100, 32}, mono8 = {1, 1, 8000, 8};
  const Bytes stereoSamples = Samples16({1, -2, 300, -400});
  const Bytes otherTail = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  // The bytes would pass for 16-bit PCM, but the sub-format is not known, so the outer tag and the
  // 22 extension bytes must be reported unchanged.
  WAVEFORMATEX unknownSub = {0xFFFE, 1, 44100, 88200, 2, 16, 22};
  WAVEFORMATEX aLaw = {6, 1, 8000, 8000, 1, 8, 0};
  // With 4 bits per sample, 4 / 8 is 0 in whole bytes, so block align and byte rate are both 0.
  // The reader must still load such a file without dividing by them.
  WAVEFORMATEX adpcm = {2, 1, 8000, 0, 0, 4, 0};
  // The top two bytes of an integer sample; floats scaled by 32767, rounded, saturated.
  return {
      {"24-bit PCM", WaveOf(Fmt(pcm24), Samples24({0x123456, -0x123456, 0x7FFFFF, -0x800000})),
       Sixteen(1, 48000), Samples16({0x1234, -0x1235, 32767, -32768})},
      {"32-bit PCM", WaveOf(Fmt(pcm32), Samples32({0x12345678, -1, INT32_MAX, INT32_MIN})),
       Sixteen(1, 48000), Samples16({0x1234, -1, 32767, -32768})},
      {"32-bit float", WaveOf(Fmt(float32), Floats({0.5f, -1.0f, 2.0f, -3.0f, nan, 0.25f})),
       Sixteen(1, 44100), Samples16({16384, -32767, 32767, -32767, 0, 8192})},
      {"64-bit float", WaveOf(Fmt(float64), Doubles({-0.5, 1.0})), Sixteen(1, 44100),
       Samples16({-16384, 32767})},
      {"extensible 16-bit PCM, stereo", WaveOf(Extensible(stereo16, 1, 16), stereoSamples),
       Sixteen(2, 22050), stereoSamples},
      {"extensible 24-bit PCM, stereo", WaveOf(Extensible(stereo24, 1, 24), Samples24({256, -256})),
       Sixteen(2, 96000), Samples16({1, -1})},
      {"extensible 20 bits in 32", WaveOf(Extensible(stereo32, 1, 20), Samples32({0x7FFFF000, 0})),
       Sixteen(2, 44100), Samples16({0x7FFF, 0})},
      {"extensible float", WaveOf(Extensible(float32, 3, 32), Floats({-0.25f})), Sixteen(1, 44100),
       Samples16({-8192})},
      {"extensible 8-bit PCM cut short ends in silence",
       WaveOf(Extensible(mono8, 1, 8), Bytes{7, 9}, 4),
       {WAVE_FORMAT_PCM, 1, 8000, 8000, 1, 8, 0},
       Bytes{7, 9, 0x80, 0x80}},
      {"24-bit data cut short ends in silence", WaveOf(Fmt(pcm24), Samples24({0x010203}), 9),
       Sixteen(1, 48000), Samples16({0x0102, 0, 0})},
      {"a part frame at the end is dropped", WaveOf(Fmt(stereo24), Bytes(7, 0x40)),
       Sixteen(2, 96000), Samples16({0x4040, 0x4040})},
      {"RIFF size 0 reads to the end of the file",
       Riff("WAVE", Cat({Fmt(pcm24), Chunk("data", Samples24({0x7FFFFF}))}), 0), Sixteen(1, 48000),
       Samples16({32767})},
      // Kept as they stand, for the device to refuse.
      {"A-law", WaveOf(Fmt({6, 1, 8000, 8}), Bytes{0xD5, 0x55}), aLaw, Bytes{0xD5, 0x55}},
      {"ADPCM", WaveOf(Fmt({2, 1, 8000, 4}), Bytes{1, 2}), adpcm, Bytes{1, 2}},
      {"extensible of another sub-format",
       WaveOf(Extensible({1, 1, 44100, 16}, 1, 16, otherTail), Bytes{1, 2}), unknownSub,
       Bytes{1, 2}},
  };
}

void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

class WaveFileKind : public testing::TestWithParam<KindCase> {};

TEST_P(WaveFileKind, HandsTheDeviceSixteenBitSamplesOrTheFormatAsItStands) {
  const KindCase& c = GetParam();
  // The case name goes into the path as it is, so it must not contain a path separator.
  std::string path = TempPath(std::string("kind_") + c.name);
  ASSERT_TRUE(WriteFile(path, c.file));
  WaveFile wave(path.c_str());
  ASSERT_TRUE(wave.loaded);
  EXPECT_EQ(wave.format.wFormatTag, c.format.wFormatTag);
  EXPECT_EQ(wave.format.nChannels, c.format.nChannels);
  EXPECT_EQ(wave.format.nSamplesPerSec, c.format.nSamplesPerSec);
  EXPECT_EQ(wave.format.nAvgBytesPerSec, c.format.nAvgBytesPerSec);
  EXPECT_EQ(wave.format.nBlockAlign, c.format.nBlockAlign);
  EXPECT_EQ(wave.format.wBitsPerSample, c.format.wBitsPerSample);
  EXPECT_EQ(wave.format.cbSize, c.format.cbSize);
  // Stops the test on a size mismatch, before the bytes are compared.
  ASSERT_EQ(wave.dataSize, c.data.size());
  EXPECT_EQ(Bytes(wave.data, wave.data + wave.dataSize), c.data);
}

INSTANTIATE_TEST_SUITE_P(Kinds, WaveFileKind, testing::ValuesIn(KindCases()),
                         [](const testing::TestParamInfo<KindCase>& p) {
                           // "24-bit PCM" becomes "24_bit_PCM". Two names that differ just in
                           // punctuation would collide, and GoogleTest rejects duplicate test
                           // names.
                           std::string name;
                           for (const char* ch = p.param.name; *ch; ++ch)
                             name += std::isalnum(static_cast<unsigned char>(*ch)) ? *ch : '_';
                           return name;
                         });

// A file that is there but cannot be read says so once, naming itself; one that is not
// there costs its sound quietly.
TEST(WaveFileFormat, UnreadableFileGivesOneLineNamingIt) {
  const Format stereo = {1, 2, 44100, 24};
  const Bytes extensible = ExtensiblePayload(stereo, 1, 24);
  // Thirty bytes are enough for a plain format block but end inside the 16-byte sub-format
  // identifier that starts at byte 24. The reader must therefore give the extensible reason, not
  // treat the block as plain.
  const Bytes shortExtensible = Chunk("fmt ", Bytes(extensible.begin(), extensible.begin() + 30));
  const struct {
    const char* name;
    Bytes file;
    const char* why;
  } cases[] = {
      {"no_wave", Riff("AVI ", Fmt(stereo)), "not a RIFF file of form WAVE"},
      {"no_data", Riff("WAVE", Fmt(stereo)), "no \"data\" chunk"},
      {"extensible_cut_short", Riff("WAVE", Cat({shortExtensible, Chunk("data", Bytes(6, 0))})),
       "extensible \"fmt \" chunk is cut short"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = TempPath(c.name);
    ASSERT_TRUE(WriteFile(path, c.file));
    // The file is read in the constructor, so the capture has to begin before it and end before
    // the checks.
    testing::internal::CaptureStderr();
    WaveFile wave(path.c_str());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(wave.loaded);
    EXPECT_EQ(wave.data, nullptr);
    // Searching backwards from position 0 can match at the very start and nowhere else, so this is
    // a prefix test.
    EXPECT_EQ(err.rfind(path + ": not played: ", 0), 0u) << err;
    EXPECT_NE(err.find(c.why), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
  testing::internal::CaptureStderr();
  WaveFile missing(TempPath("not_there").c_str());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(missing.loaded);
}

TEST(RiffReader, ChunkSizesNearFourGigabytesNeverLeadBackwards) {
  // Read as a signed 32-bit offset, 0xFFFFFFF8 would send the search back onto this
  // same header for ever; it lies past the file instead.
  Bytes file = Riff("WAVE", Cat({Chunk("junk", Bytes{}, 0xFFFFFFF8), Chunk("data", Bytes{1, 2})}));
  std::string path = TempPath("backwards");
  ASSERT_TRUE(WriteFile(path, file));
  RiffReader reader;
  ASSERT_TRUE(reader.Open(path.c_str()));
  RiffChunk riff, junk, data;
  ASSERT_TRUE(reader.DescendRiff(&riff, MakeFourCC('W', 'A', 'V', 'E')));
  EXPECT_FALSE(reader.DescendChunk(&data, &riff, MakeFourCC('d', 'a', 't', 'a')));
  // Descending into the form afresh lets the next search begin at its first chunk again, after the
  // failed one.
  ASSERT_TRUE(reader.DescendRiff(&riff, MakeFourCC('W', 'A', 'V', 'E')));
  ASSERT_TRUE(reader.DescendChunk(&junk, &riff, MakeFourCC('j', 'u', 'n', 'k')));
  // The data starts at 12 bytes of RIFF header plus 8 of chunk header. The end is 4294967308,
  // which in 32 bits would wrap to 12, the offset of this very header; hence the 64-bit sum.
  EXPECT_EQ(junk.end, 20 + int64_t{0xFFFFFFF8});
}

TEST(RiffReader, RiffOfSizeZeroRunsToTheEndOfTheFile) {
  Bytes file = Riff("WAVE", Chunk("data", Bytes{1, 2, 3, 4}), 0);
  std::string path = TempPath("unsized");
  ASSERT_TRUE(WriteFile(path, file));
  RiffReader reader;
  ASSERT_TRUE(reader.Open(path.c_str()));
  RiffChunk riff, data;
  ASSERT_TRUE(reader.DescendRiff(&riff, MakeFourCC('W', 'A', 'V', 'E')));
  // The file is 12 + 8 + 4 = 24 bytes long. Taking the declared 0 literally would end the form at
  // 8 and hide the data chunk.
  EXPECT_EQ(riff.end, static_cast<int64_t>(file.size()));
  ASSERT_TRUE(reader.DescendChunk(&data, &riff, MakeFourCC('d', 'a', 't', 'a')));
  EXPECT_EQ(data.size, 4u);
  // Of another form, it hides whatever follows it.
  EXPECT_FALSE(reader.DescendRiff(&riff, MakeFourCC('A', 'V', 'I', ' ')));
}

TEST(WaveFileFormat, PlainChunkLendsTheTwoFollowingBytesAsCbSize) {
  std::string path = TempPath("cbsize");
  ASSERT_TRUE(WriteFile(path, Wave(kMono16, kFourSamples)));
  WaveFile wave(path.c_str());
  ASSERT_TRUE(wave.loaded);
  EXPECT_EQ(wave.format.nSamplesPerSec, 22050u);
  EXPECT_EQ(wave.format.nAvgBytesPerSec, 44100u);
  EXPECT_EQ(wave.format.nBlockAlign, 2);
  EXPECT_EQ(wave.format.wBitsPerSample, 16);
  // The format block in the file has 16 bytes but WAVEFORMATEX has 18, so the last field takes 'd'
  // and 'a' from "data": 0x6164 in little-endian order.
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
  // The RIFF chunk declares 4 + 8 + 16 = 28 bytes and so ends at 36, exactly where the "data"
  // header begins; the whole file is 52 bytes.
  Bytes file = Cat({Chunk("RIFF", inner), Chunk("data", kFourSamples)});
  std::string path = TempPath("parent_limit");
  ASSERT_TRUE(WriteFile(path, file));

  RiffReader reader;
  ASSERT_TRUE(reader.Open(path.c_str()));
  EXPECT_EQ(reader.FileSize(), static_cast<long>(file.size()));
  RiffChunk riff, fmt, data;
  ASSERT_TRUE(reader.DescendRiff(&riff, MakeFourCC('W', 'A', 'V', 'E')));
  // For a RIFF chunk the offset lies past the form type too: 4 bytes of id, 4 of size and 4 of
  // "WAVE".
  EXPECT_EQ(riff.dataOffset, 12);
  ASSERT_TRUE(reader.DescendChunk(&fmt, &riff, MakeFourCC('f', 'm', 't', ' ')));
  EXPECT_EQ(fmt.size, 16u);
  EXPECT_EQ(fmt.dataOffset, 20);
  ASSERT_TRUE(reader.Ascend(fmt));
  // Ascending from fmt leaves the reader at 36, the parent's end, so nothing remains to be
  // searched inside it.
  EXPECT_FALSE(reader.DescendChunk(&data, &riff, MakeFourCC('d', 'a', 't', 'a')));
  // Without a parent the search runs to the end of the file.
  ASSERT_TRUE(reader.Ascend(fmt));
  // The position was set again by the second Ascend, so the outcome differs from the search above
  // through the missing parent alone.
  EXPECT_TRUE(reader.DescendChunk(&data, nullptr, MakeFourCC('d', 'a', 't', 'a')));
}

TEST(RiffReader, AscendSkipsThePadByteAndReadStopsAtTheEnd) {
  Bytes file = Cat({Chunk("odd ", Bytes{1, 2, 3}), Chunk("next", Bytes{4, 5})});
  std::string path = TempPath("pad");
  ASSERT_TRUE(WriteFile(path, file));

  RiffReader reader;
  ASSERT_TRUE(reader.Open(path.c_str()));
  RiffChunk odd, next;
  ASSERT_TRUE(reader.DescendChunk(&odd, nullptr, MakeFourCC('o', 'd', 'd', ' ')));
  ASSERT_TRUE(reader.Ascend(odd));
  ASSERT_TRUE(reader.DescendChunk(&next, nullptr, MakeFourCC('n', 'e', 'x', 't')));
  // The odd chunk takes 8 + 3 bytes plus one of padding, so the next header is at 12 and its data
  // at 20. Without the pad byte the search would start at 11 and misread the id.
  EXPECT_EQ(next.dataOffset, 20);
  uint8_t buf[8] = {};
  // The buffer asks for 8 bytes, more than the chunk's 2: Read is bounded by the file, not by the
  // chunk, so callers must limit the count themselves.
  EXPECT_EQ(reader.Read(buf, sizeof buf), 2);  // short only because the file ends
  EXPECT_EQ(buf[0], 4);
  EXPECT_EQ(buf[1], 5);
}

TEST(RiffReader, ClosedReaderFindsNothing) {
  RiffReader reader;
  RiffChunk chunk;
  uint8_t buf[4];
  // The failed Open is part of the setup: the calls after it must report failure rather than touch
  // a file that is not there.
  EXPECT_FALSE(reader.Open(TempPath("missing").c_str()));
  EXPECT_FALSE(reader.DescendRiff(&chunk, MakeFourCC('W', 'A', 'V', 'E')));
  EXPECT_FALSE(reader.DescendChunk(&chunk, nullptr, kListId));
  // -1 marks an error, distinct from the short count given at the end of a file.
  EXPECT_EQ(reader.Read(buf, sizeof buf), -1);
}

}  // namespace
