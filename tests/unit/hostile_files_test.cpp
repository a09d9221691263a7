// Each reader of the game's data files against what a hostile user or file system puts in
// a file's place: nothing, a folder, a named pipe, a device, a file past the reader's size
// bound, and a file that a writer grows past the bound once the reader has opened it (and,
// for the readers that take a file whole, while they read it). Each must give nothing
// (never wait, never read without bound); the same file left as it was reads, so the table
// shows each case's own fault.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "assets/mesh_files.h"
#include "assets/textures.h"
#include "platform/data_file.h"
#include "sound/wave_file.h"
#include "support/message_boxes.h"
#include "support/scratch_dir.h"
#include "wav_builder.h"
#include "world/object_list.h"
#include "world/turret.h"

namespace {
namespace fs = std::filesystem;

// Past every reader's bound (64 MiB for text and pictures, 32 MiB for sounds).
constexpr off_t kPastEveryBound = off_t{80} << 20;
constexpr off_t kGrowthStep = off_t{4} << 20;
constexpr int64_t kTextBound = int64_t{64} << 20;

// A writer that grows one file, a step at a time, once the file has been opened for
// reading: the opened hook holds the reader until the file is past every bound, or lets
// it read on at once while the writer grows the file under it.
struct Writer {
  std::mutex mutex;
  std::condition_variable changed;
  std::string path;
  bool holdReader = true;
  bool opened = false;
  bool pastBound = false;
};
Writer* g_writer = nullptr;

void OnOpened(const char* path) {
  Writer& w = *g_writer;
  if (w.path != path) return;
  std::unique_lock<std::mutex> lock(w.mutex);
  w.opened = true;
  w.changed.notify_all();
  if (w.holdReader) w.changed.wait(lock, [&] { return w.pastBound; });
}

void Grow(Writer* w) {
  {
    std::unique_lock<std::mutex> lock(w->mutex);
    w->changed.wait(lock, [&] { return w->opened; });
  }
  const int fd = open(w->path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  struct stat st;
  ASSERT_EQ(fstat(fd, &st), 0);
  // A byte at the end of each step: the file grows as if appended to, its gaps sparse.
  for (off_t size = st.st_size; size < kPastEveryBound + 4 * kGrowthStep; size += kGrowthStep) {
    ASSERT_EQ(pwrite(fd, "\n", 1, size + kGrowthStep - 1), 1);
    if (size + kGrowthStep > kPastEveryBound) {
      std::lock_guard<std::mutex> lock(w->mutex);
      w->pastBound = true;
      w->changed.notify_all();
    }
  }
  close(fd);
}

struct Reader {
  const char* name;
  std::vector<uint8_t> good;  // a small file the reader accepts
  std::function<bool(const char* path)> reads;
  bool takesWholeFile;  // reads every byte up to its bound (the text readers)
};

bool ReadsMesh(const char* path) {
  int32_t count = 0;
  FaceGroup* groups = ReadMeshFile(path, &count);
  FreeFaceGroups(groups, count);
  return groups != nullptr;
}

bool ReadsVertices(const char* path) {
  int32_t count = 0;
  MeshVertex* vertices = ReadVertexFile(path, &count);
  delete[] vertices;
  return vertices != nullptr;
}

bool ReadsOrder(const char* path) {
  int32_t count = 0;
  Strip* strips = ReadOrderFile(path, &count);
  FreeStrips(strips, count);
  return strips != nullptr;
}

bool ReadsElements(const char* path) {
  int32_t count = 0;
  int32_t* indices = ReadElementFile(path, &count);
  delete[] indices;
  return indices != nullptr;
}

bool ReadsList(const char* path) {
  WorldObject* head = ReadObjectList(path);
  const bool read = head != nullptr;
  while (head) {
    WorldObject* next = head->next;
    delete head;
    head = next;
  }
  return read;
}

bool ReadsBitmap(const char* path) {
  TextureLoader loader;
  uint8_t* header = nullptr;
  uint32_t bytes = 0;
  uint8_t* pixels = loader.ReadBitmap(path, &header, &bytes);
  delete[] header;
  delete[] pixels;
  return pixels != nullptr;
}

bool ReadsWave(const char* path) { return WaveFile(path).loaded == 1; }

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<uint8_t> OnePixelBitmap() {
  wav_builder::Bytes b = wav_builder::Text("BM");
  wav_builder::Put32(b, 58);
  wav_builder::Put32(b, 0);
  wav_builder::Put32(b, 54);
  wav_builder::Put32(b, 40);
  wav_builder::Put32(b, 1);  // width
  wav_builder::Put32(b, 1);  // height
  wav_builder::Put16(b, 1);
  wav_builder::Put16(b, 24);
  for (int i = 0; i < 6; ++i) wav_builder::Put32(b, 0);
  for (uint8_t v : {10, 20, 30, 0}) b.push_back(v);
  return b;
}

const std::vector<Reader>& Readers() {
  static const std::vector<Reader> readers = {
      {"mesh file", Bytes("ground\n1\ngroup\n0 4\n\n\n\n"), ReadsMesh, true},
      {"vertex file", Bytes("wheel\n1\n0 0\n0 1 0\n1 2 3\n"), ReadsVertices, true},
      {"order file", Bytes("wheel\n1\n0 1\n"), ReadsOrder, true},
      {"element file", Bytes("strip\n3\n0\n1\n2\n"), ReadsElements, true},
      {"object list", Bytes("scene\n1\nme\n0 1 1 1\n"), ReadsList, true},
      {"bitmap", OnePixelBitmap(), ReadsBitmap, false},
      {"wave file", wav_builder::Wave({}, wav_builder::Samples16({0, 100})), ReadsWave, false},
  };
  return readers;
}

enum class Place {
  AsItWas,
  Missing,
  Folder,
  Pipe,
  Device,
  PastTheBound,
  GrowsOnceOpened,
  GrowsWhileRead
};

struct PlaceCase {
  const char* name;
  Place place;
};

const PlaceCase kPlaces[] = {
    {"the good file as it was", Place::AsItWas},
    {"nothing", Place::Missing},
    {"a folder", Place::Folder},
    {"a named pipe without a writer", Place::Pipe},
    {"a link to /dev/zero", Place::Device},
    {"the good file grown past the bound", Place::PastTheBound},
    {"the good file, grown past the bound once opened", Place::GrowsOnceOpened},
    {"the good file, 1 MiB short of the bound, grown past it while read", Place::GrowsWhileRead},
};

TEST(HostileDataFiles, EveryReaderGivesNothingForWhatIsNoDataFileWithinItsBound) {
  const std::string dir = testing_scratch::MakeDir("hostile_files_");
  ASSERT_FALSE(dir.empty());
  int n = 0;
  for (const Reader& reader : Readers()) {
    for (const PlaceCase& c : kPlaces) {
      SCOPED_TRACE(std::string(reader.name) + " in place: " + c.name);
      if (c.place == Place::GrowsWhileRead && !reader.takesWholeFile) continue;
      const std::string path = dir + "/file" + std::to_string(n++);
      if (c.place != Place::Missing) {
        ASSERT_TRUE(wav_builder::WriteFile(path, reader.good));
      }
      switch (c.place) {
        case Place::Folder:
          fs::remove(path);
          fs::create_directory(path);
          break;
        case Place::Pipe:
          fs::remove(path);
          ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
          break;
        case Place::Device:
          fs::remove(path);
          fs::create_symlink("/dev/zero", path);
          break;
        case Place::PastTheBound:
          fs::resize_file(path, static_cast<uintmax_t>(kPastEveryBound));
          break;
        case Place::GrowsWhileRead:
          fs::resize_file(path, static_cast<uintmax_t>(kTextBound - (1 << 20)));
          break;
        default:
          break;
      }
      Writer writer;
      writer.path = path;
      std::thread grower;
      const bool grows = c.place == Place::GrowsOnceOpened || c.place == Place::GrowsWhileRead;
      writer.holdReader = c.place == Place::GrowsOnceOpened;
      if (grows) {
        g_writer = &writer;
        platform::SetDataFileOpenedHook(OnOpened);
        grower = std::thread(Grow, &writer);
      }
      testing_boxes::Scope boxes;
      EXPECT_EQ(reader.reads(path.c_str()), c.place == Place::AsItWas);
      if (grower.joinable()) {
        // Released even if the reader never opened it, so the writer can end.
        {
          std::lock_guard<std::mutex> lock(writer.mutex);
          EXPECT_TRUE(writer.opened) << "the reader never opened the file";
          writer.opened = true;
        }
        writer.changed.notify_all();
        grower.join();
        platform::SetDataFileOpenedHook(nullptr);
        g_writer = nullptr;
      }
      fs::remove_all(path);
    }
  }
  fs::remove_all(dir);
}

}  // namespace
