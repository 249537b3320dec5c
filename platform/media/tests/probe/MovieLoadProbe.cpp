// A program of the movie tests, started by them in a process of its own: a process that links
// the platform alone, as the programs do. It tells whether the codec library is mapped before
// and after it opens a movie, and writes the frame it decoded, so that the test can read which
// frame it is.
//
//   movie_load_probe <movie> <frame> <report file> <picture file>
//
// The report holds one line per step ("before: not mapped", "open: ok", "frame: ok",
// "after: mapped"), a failed step giving its reason instead of "ok". The picture file holds the
// width and the height (32-bit, in the machine's order), then the 0x00BBGGRR pixels row by row.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "platform/gfx/Bitmap.h"
#include "platform/media/MovieDecoder.h"

namespace {

std::string CodecsMapped() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find("libavcodec") != std::string::npos) return "mapped";
  }
  return "not mapped";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  std::ofstream report(argv[3]);
  report << "before: " << CodecsMapped() << "\n";
  plat::media::MovieDecoder decoder;
  if (decoder.open(argv[1])) {
    report << "open: ok\n";
    std::shared_ptr<plat::gfx::Bitmap> picture = decoder.read_frame(std::atoll(argv[2]));
    if (picture) {
      report << "frame: ok\n";
      std::ofstream out(argv[4], std::ios::binary);
      const int32_t size[2] = {picture->width(), picture->height()};
      out.write(reinterpret_cast<const char*>(size), sizeof size);
      for (int32_t y = 0; y < picture->height(); ++y) {
        out.write(reinterpret_cast<const char*>(picture->scanline(y)),
                  static_cast<std::streamsize>(picture->width()) * 4);
      }
    } else {
      report << "frame: " << decoder.error() << "\n";
    }
  } else {
    report << "open: " << decoder.error() << "\n";
  }
  report << "after: " << CodecsMapped() << "\n";
  return 0;
}
