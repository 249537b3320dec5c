// The movie decoder on clips the tests write themselves: the facts of each kind of clip, exact
// frames in any order of reading, the frame shown at a time, and files that are no movie; and
// the decoding library, which a program loads only when it opens its first movie.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/tests/LargestAllocation.h"
#include "platform/media/MovieDecoder.h"
#include "platform/sys/Process.h"
#include "platform/testkit/DamagedCopies.h"
#include "platform/testkit/Fixture.h"
#include "platform/testkit/MovieClip.h"

namespace {

using plat::media::MovieDecoder;
using plat::testkit::ClipSpec;

class MovieDecoderTest : public plat::testkit::Fixture {
 protected:
  std::string MakeClip(const std::string& name, const ClipSpec& clip) {
    const std::string path = home().path() + "/" + name;
    std::string error;
    EXPECT_TRUE(plat::testkit::write_movie_clip(path, clip, &error)) << name << ": " << error;
    return path;
  }
};

struct ClipCase {
  const char* file;
  const char* codec;
  bool intra_only;
};

TEST_F(MovieDecoderTest, ReadsEveryKindOfClipFrameByFrameInAnyOrder) {
  const ClipCase cases[] = {
      {"walk.avi", "mpeg4", false},
      {"walk-mjpeg.avi", "mjpeg", true},
      {"walk.mpg", "mpeg2video", false},
  };
  // Back and forth, across key frames, past the end.
  const int64_t order[] = {0, 24, 13, 12, 5, 6, 7, 20, 1, 1, 40};
  for (const ClipCase& c : cases) {
    SCOPED_TRACE(c.file);
    ClipSpec clip;
    clip.width = 80;
    clip.height = 64;
    clip.codec = c.codec;
    const std::string path = MakeClip(c.file, clip);
    MovieDecoder decoder;
    ASSERT_TRUE(decoder.open(path)) << decoder.error();
    const plat::media::MovieInfo& info = decoder.info();
    EXPECT_EQ(info.width, 80);
    EXPECT_EQ(info.height, 64);
    EXPECT_DOUBLE_EQ(info.frame_rate, 25.0);
    EXPECT_EQ(info.frame_count, 25);
    EXPECT_NEAR(info.duration, 1.0, 1e-9);
    EXPECT_EQ(info.can_play_backwards, c.intra_only);
    for (int64_t index : order) {
      auto picture = decoder.read_frame(index);
      ASSERT_TRUE(picture) << "frame " << index << ": " << decoder.error();
      EXPECT_EQ(picture->size(), (plat::Size{80, 64}));
      const int64_t expected = std::min<int64_t>(index, 24);
      EXPECT_EQ(plat::testkit::clip_frame_number(*picture), expected) << "frame " << index;
      EXPECT_EQ(decoder.position(), expected);
    }
  }
}

TEST_F(MovieDecoderTest, TheFrameAtATimeIsTheOneShownThen) {
  MovieDecoder decoder;
  ASSERT_TRUE(decoder.open(MakeClip("walk.avi", ClipSpec())));
  const struct {
    double seconds;
    int64_t frame;
  } cases[] = {{-1.0, 0}, {0.0, 0}, {0.0399, 0}, {0.04, 1}, {0.5, 12}, {0.999, 24}, {5.0, 24}};
  for (const auto& c : cases) EXPECT_EQ(decoder.frame_at(c.seconds), c.frame) << c.seconds;
}

TEST_F(MovieDecoderTest, FilesThatAreNoMovieFailWithAReason) {
  const std::string garbage = home().path() + "/damaged.avi";
  {
    std::ofstream out(garbage, std::ios::binary);
    out << "RIFF";
    for (int i = 0; i < 4000; ++i) out.put(static_cast<char>((i * 7919) & 0xFF));
  }
  const std::string empty = home().path() + "/empty.mpg";
  std::ofstream(empty).close();
  ClipSpec no_frames;
  no_frames.frames = 0;
  const std::string frameless = MakeClip("frameless.avi", no_frames);
  // A clip cut short after its header: its index is gone and its frames are partial.
  ClipSpec longer;
  longer.frames = 50;
  const std::string cut = MakeClip("cut.avi", longer);
  std::filesystem::resize_file(cut, 300);

  for (const std::string& path : {garbage, empty, frameless, cut, home().path() + "/missing.avi"}) {
    SCOPED_TRACE(path);
    MovieDecoder decoder;
    if (!decoder.open(path)) {
      EXPECT_FALSE(decoder.error().empty());
      EXPECT_FALSE(decoder.is_open());
      EXPECT_FALSE(decoder.read_frame(0));
      continue;
    }
    // Whatever such a file admits to, nothing divides by zero and no frame is invented.
    EXPECT_GT(decoder.info().frame_rate, 0.0);
    EXPECT_GT(decoder.info().frame_count, 0);
    auto picture = decoder.read_frame(0);
    if (!picture) {
      EXPECT_FALSE(decoder.error().empty());
    }
  }
}

// Damaged copies of a clip of each container (cut short, bytes flipped, header counts and sizes
// made huge or negative): each opens with a sensible frame rate, count and size and reads its
// frames or fails with a reason, or is refused with a reason; none crashes or hangs.
TEST_F(MovieDecoderTest, DamagedCopiesOpenSensiblyOrFailWithAReason) {
  for (const char* name : {"walk.avi", "walk.mpg"}) {
    ClipSpec clip;
    clip.frames = 8;
    clip.codec = std::string(name).ends_with(".mpg") ? "mpeg2video" : "mpeg4";
    const std::string good_path = MakeClip(name, clip);
    std::ifstream in(good_path, std::ios::binary);
    const std::string good(std::istreambuf_iterator<char>(in), {});
    plat::testkit::DamageOptions options;
    options.flips = 24;
    options.cuts = 12;
    options.field_bytes = 256;
    options.field_step = 8;
    for (const plat::testkit::DamagedCopy& copy : plat::testkit::damaged_copies(good, options)) {
      SCOPED_TRACE(std::string(name) + ": " + copy.name);
      const std::string path = home().path() + "/damaged-" + name;
      {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << copy.bytes;
      }
      std::optional<plat::gfx::testing::LargestAllocation> watch;
      if (plat::gfx::testing::LargestAllocation::available()) watch.emplace();
      MovieDecoder decoder;
      if (!decoder.open(path)) {
        EXPECT_FALSE(decoder.error().empty());
        continue;
      }
      const plat::media::MovieInfo& info = decoder.info();
      EXPECT_GT(info.frame_rate, 0.0);
      EXPECT_GT(info.frame_count, 0);
      EXPECT_GT(info.width, 0);
      EXPECT_GT(info.height, 0);
      for (int64_t index : {int64_t{0}, int64_t{5}, int64_t{2}, info.frame_count - 1}) {
        auto picture = decoder.read_frame(index);
        if (!picture) {
          EXPECT_FALSE(decoder.error().empty());
        }
      }
      if (watch) {
        EXPECT_LT(watch->bytes(), size_t{64} << 20) << info.width << " x " << info.height;
      }
    }
  }
}

TEST_F(MovieDecoderTest, APathLongerThanTheOldLimitOpens) {
  std::string folder = home().path();
  while (folder.size() < 400) folder += "/a-folder-with-a-rather-long-name-for-a-trial-session";
  std::filesystem::create_directories(folder);
  const std::string path = MakeClip(folder.substr(home().path().size() + 1) + "/walk.avi", {});
  ASSERT_GT(path.size(), 260u);
  MovieDecoder decoder;
  ASSERT_TRUE(decoder.open(path)) << decoder.error();
  auto picture = decoder.read_frame(3);
  ASSERT_TRUE(picture);
  EXPECT_EQ(plat::testkit::clip_frame_number(*picture), 3);
}

// The converter's memory with a page after it that cannot be touched: a write past the end of
// the picture stops the test at once, whatever the build (the write is made inside the decoding
// library, which no sanitizer watches). The few bytes between the picture's end and that page
// carry a pattern, checked when the picture is given back.
class GuardedConversionMemory final : public plat::media::ConversionMemory {
 public:
  void* allocate(size_t bytes) override {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t blocks = (bytes + 63) / 64 * 64;
    const size_t span = (blocks + page - 1) / page * page + page;
    void* base = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) return nullptr;
    auto* guard = static_cast<uint8_t*>(base) + span - page;
    EXPECT_EQ(mprotect(guard, page, PROT_NONE), 0);
    uint8_t* memory = guard - blocks;
    std::memset(memory + bytes, kPattern, blocks - bytes);
    regions_.push_back({memory, base, span, blocks});
    ++allocations_;
    return memory;
  }

  void release(void* memory, size_t bytes) override {
    for (auto it = regions_.begin(); it != regions_.end(); ++it) {
      if (it->memory != memory) continue;
      for (size_t i = bytes; i < it->blocks; ++i) {
        if (it->memory[i] != kPattern) {
          ++overruns_;
          break;
        }
      }
      munmap(it->base, it->span);
      regions_.erase(it);
      return;
    }
    ADD_FAILURE() << "memory given back that was never handed out";
  }

  int allocations() const { return allocations_; }
  int overruns() const { return overruns_; }
  ~GuardedConversionMemory() override { EXPECT_TRUE(regions_.empty()); }

 private:
  static constexpr uint8_t kPattern = 0x5A;
  struct Region {
    uint8_t* memory;
    void* base;
    size_t span;
    size_t blocks;
  };
  std::vector<Region> regions_;
  int allocations_ = 0;
  int overruns_ = 0;
};

// Widths whose rows end inside one of the converter's blocks (a usual phone or web size among
// them) and widths that fill whole blocks, each in an intra-only and a predicted codec.
TEST_F(MovieDecoderTest, PicturesOfAnyWidthAreConvertedWithoutWritingPastTheirMemory) {
  const struct {
    const char* extension;
    const char* codec;
  } kinds[] = {{".avi", "mjpeg"}, {".mp4", "mpeg4"}};
  for (const auto& kind : kinds) {
    for (int32_t width : {1, 24, 200, 249, 250, 300, 320, 426, 636, 1000}) {
      SCOPED_TRACE(std::string(kind.codec) + " " + std::to_string(width));
      ClipSpec clip;
      clip.width = width;
      clip.height = 24;
      clip.frames = 3;
      clip.codec = kind.codec;
      const std::string path = MakeClip("wide-" + std::to_string(width) + kind.extension, clip);
      GuardedConversionMemory memory;
      {
        MovieDecoder decoder;
        decoder.set_conversion_memory(&memory);
        ASSERT_TRUE(decoder.open(path)) << decoder.error();
        ASSERT_EQ(decoder.info().width, width);
        // Played twice from the start, as a rewind and play does.
        for (int64_t index : {0, 1, 2, 0, 1, 2}) {
          auto picture = decoder.read_frame(index);
          ASSERT_TRUE(picture) << "frame " << index << ": " << decoder.error();
          EXPECT_EQ(picture->size(), (plat::Size{width, 24}));
          if (width >= 4) {
            EXPECT_EQ(plat::testkit::clip_frame_number(*picture), index);
          }
        }
      }
      EXPECT_GT(memory.allocations(), 0);
      EXPECT_EQ(memory.overruns(), 0);
    }
  }
}

// What the probe program (a process that links the platform alone) reported, and the frame it
// decoded.
struct ProbeRun {
  int32_t exit_code = -1;
  std::string report;
  std::shared_ptr<plat::gfx::Bitmap> picture;
};

ProbeRun RunProbe(const std::string& movie, int64_t frame, const std::string& folder) {
  ProbeRun run;
  const std::string report = folder + "/probe-report.txt";
  const std::string picture = folder + "/probe-picture.raw";
  auto probe = plat::sys::Process::start(MOVIE_LOAD_PROBE_PATH,
                                         {movie, std::to_string(frame), report, picture});
  EXPECT_TRUE(probe.started()) << probe.start_error();
  if (!probe.started()) return run;
  EXPECT_EQ(probe.wait(120000), plat::sys::WaitStatus::kSignalled);
  run.exit_code = probe.exit_code().value_or(-1);
  std::ifstream report_in(report);
  run.report.assign(std::istreambuf_iterator<char>(report_in), {});
  std::ifstream picture_in(picture, std::ios::binary);
  int32_t size[2] = {};
  if (picture_in.read(reinterpret_cast<char*>(size), sizeof size) && size[0] > 0 && size[1] > 0) {
    run.picture = plat::gfx::Bitmap::create({size[0], size[1]});
    for (int32_t y = 0; y < size[1]; ++y) {
      picture_in.read(reinterpret_cast<char*>(run.picture->scanline(y)),
                      static_cast<std::streamsize>(size[0]) * 4);
    }
    if (!picture_in) run.picture.reset();
  }
  return run;
}

// A program that shows no movie never maps the codecs; its first movie loads them and decodes
// the exact frame asked for.
TEST_F(MovieDecoderTest, TheCodecsAreLoadedWithTheFirstMovieOpened) {
  ClipSpec clip;
  clip.width = 250;  // rows that end inside one of the converter's blocks
  const std::string path = MakeClip("walk.avi", clip);
  const ProbeRun run = RunProbe(path, 7, home().path());
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.report, "before: not mapped\nopen: ok\nframe: ok\nafter: mapped\n");
  ASSERT_TRUE(run.picture);
  EXPECT_EQ(run.picture->size(), (plat::Size{250, 48}));
  EXPECT_EQ(plat::testkit::clip_frame_number(*run.picture), 7);
}

// An installation that lacks the decoding library (the platform library alone in its folder):
// opening a movie fails with a reason that names the library, and the program goes on.
TEST_F(MovieDecoderTest, AMovieOpenedWithoutTheDecodingLibraryFailsWithAReason) {
  const std::string path = MakeClip("walk.avi", ClipSpec());
  const std::string folder = home().path() + "/bare-installation";
  std::filesystem::create_directories(folder);
  std::filesystem::create_symlink(PLATFORM_LIBRARY_PATH, folder + "/libplatform.so");
  // The probe takes the platform library from that folder.
  const char* before = std::getenv("LD_LIBRARY_PATH");
  const std::string kept = before ? before : "";
  setenv("LD_LIBRARY_PATH", folder.c_str(), 1);
  const ProbeRun run = RunProbe(path, 0, home().path());
  if (before) {
    setenv("LD_LIBRARY_PATH", kept.c_str(), 1);
  } else {
    unsetenv("LD_LIBRARY_PATH");
  }
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.report, "before: not mapped\nopen: the movie decoding library " + folder +
                            "/libplatform_movies.so cannot be loaded: " + folder +
                            "/libplatform_movies.so: cannot open shared object file: No such "
                            "file or directory\nafter: not mapped\n");
  EXPECT_FALSE(run.picture);
}

}  // namespace
