#pragma once
// What the tests of the data-function kinds share: a fixture that releases the singletons the
// functions reach, series with a frame unit, and record round trips through a memory stream.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

#include "datamodel/VDataTimeDoubles.h"
#include "datamodel/VDataTimeVectors.h"
#include "datamodel/VDouble.h"
#include "datamodel/VRange.h"
#include "datamodel/VRef.h"
#include "datamodel/VTypeRegistry.h"
#include "datamodel/VVector.h"
#include "derived/VDataFunction.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "foundation/VStreamError.h"
#include "platform/testkit/Fixture.h"
#include "prefstore/VPreferences.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"

namespace function_test {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr uint32_t kSentinel = 0x5EC0DEDu;

inline VUnit* U(const char* symbol) { return VUnitManager::Instance().FindUnit(symbol); }

// Frames 0 .. last over `last / fps` seconds, starting at `start` seconds.
template <typename Series>
void SetFrames(Series& series, int32_t last, double fps, double start = 0.0) {
  const VRange period(start, start + last / fps, U("s"));
  const VRange frames(0, last);
  series.SetProperty("TimePeriod", "", &period);
  series.SetProperty("FrameRange", "", &frames);
}

// A scalar series of f(t) for the frames 0 .. last; NaN results are frames without value.
inline VRef<VDataTimeDoubles> Doubles(int32_t last, double fps,
                                      const std::function<double(double)>& f, VUnit* unit = nullptr,
                                      double start = 0.0) {
  VRef<VDataTimeDoubles> series = MakeRef<VDataTimeDoubles>();
  SetFrames(*series, last, fps, start);
  for (int32_t i = 0; i <= last; ++i) {
    const double y = f(start + i / fps);
    series->AppendValue(
        std::isnan(y) ? std::make_unique<VDouble>() : std::make_unique<VDouble>(y, unit), nullptr);
  }
  return series;
}

// A vector series of f(t) for the frames 0 .. last.
inline VRef<VDataTimeVectors> Vectors(int32_t last, double fps,
                                      const std::function<C3Vector(double)>& f,
                                      VUnit* unit = nullptr) {
  VRef<VDataTimeVectors> series = MakeRef<VDataTimeVectors>();
  SetFrames(*series, last, fps);
  for (int32_t i = 0; i <= last; ++i)
    series->AppendValue(std::make_unique<VVector>(f(i / fps), unit), nullptr);
  return series;
}

// The number a function gives at a frame; NaN for no value.
inline double ValueOf(const VType* value) {
  return value && value->IsSet() ? value->AsDouble() : kNaN;
}

class FunctionTest : public plat::testkit::Fixture {
 protected:
  void TearDown() override {
    VTypeRegistry::Release();
    VPreferences::DeleteInstance();
    VUnitManager::Release();
    Fixture::TearDown();
  }

  // The bytes of a record written by `write` (after the stream's head), then a sentinel.
  static std::string Record(const std::function<void(VObjectStreamer&)>& write) {
    std::ostringstream out;
    {
      VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
      write(stream);
      stream.WriteUInt(kSentinel);
      stream.Flush();
    }
    const std::string file = out.str();
    return file.substr(6, file.size() - 6 - 4);
  }

  // Reads a record given as its bytes with `read` and checks that it ended where it should.
  static void ReadRecord(const std::string& record,
                         const std::function<void(VObjectStreamer&)>& read) {
    std::ostringstream out;
    {
      VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
      stream.Flush();
    }
    std::string file = out.str().substr(0, 6) + record;
    const uint32_t sentinel = kSentinel;
    file.append(reinterpret_cast<const char*>(&sentinel), 4);
    std::istringstream in(file);
    VObjectStreamerIOStream stream(in, nullptr, nullptr, "");
    read(stream);
    uint32_t end = 0;
    stream.ReadUInt(end);
    EXPECT_EQ(end, kSentinel) << "the record was not read exactly";
  }

  // The text of the stream error that reading the record raises; empty when none.
  static std::string ReadError(const std::string& record,
                               const std::function<void(VObjectStreamer&)>& read) {
    try {
      ReadRecord(record, read);
    } catch (const VStreamError& error) {
      return error.GetText();
    }
    return {};
  }
};

// Little-endian bytes of record fields.
inline std::string Bytes(int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
inline std::string Bytes(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
inline std::string Bytes(double v) { return std::string(reinterpret_cast<const char*>(&v), 8); }
inline std::string Byte(uint8_t v) { return std::string(1, static_cast<char>(v)); }

}  // namespace function_test
