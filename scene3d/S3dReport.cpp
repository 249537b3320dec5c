#include "scene3d/S3dReport.h"

#include "platform/prompt/Prompt.h"

void S3dReportError(const std::string& location) {
  plat::prompt::message_box(
      "Error! Could not create D3D object in function " + location + " failed", plat::prompt::kOk);
}

void S3dReportOutOfMemory(const std::string& location) {
  plat::prompt::message_box("Out of memory error in function " + location, plat::prompt::kOk);
}

namespace {
uint32_t Channel(uint32_t c) {
  // The conversion the retained layer has always been given; 24 channel values come out one
  // lower than they went in.
  return static_cast<uint32_t>(static_cast<double>(c) * (1.0 / 255.0) * 255.0);
}
}  // namespace

uint32_t S3dPackColour(uint32_t colour) {
  const uint32_t r = Channel(colour & 0xFF), g = Channel((colour >> 8) & 0xFF),
                 b = Channel((colour >> 16) & 0xFF);
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}

float S3dUnitChannel(uint32_t colour, int channel) {
  return static_cast<float>(static_cast<double>((colour >> (8 * channel)) & 0xFF) * (1.0 / 255.0));
}
