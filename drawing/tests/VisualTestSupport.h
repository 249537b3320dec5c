#pragma once
// Shared by the drawing tests: a fixture that releases the visual registry and the value
// singletons after each test, areas that fill their rectangle in a colour and record the mouse
// actions they get, and records written to and read from a memory file.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "datamodel/tests/ValueTestSupport.h"
#include "drawing/VVisualArea.h"
#include "drawing/VVisualCache.h"
#include "drawing/VVisualRegistry.h"
#include "drawing/VVisualRootNode.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "platform/base/Color.h"
#include "platform/gfx/DeviceContext.h"

namespace drawingtest {

// Colours and the mouse-key flag the drawing tests paint and click with.
constexpr plat::Color kWhite = 0xFFFFFF;
constexpr plat::Color kRed = 0x0000FF;
constexpr uint32_t kLeftButton = 0x1;

class DrawingTest : public valuetest::ValueTest {
 protected:
  void SetUp() override {
    ValueTest::SetUp();
    VVisualRootNode::ClearMouseGesture();
  }
  void TearDown() override {
    VVisualRootNode::ClearMouseGesture();
    VVisualRegistry::Release();
    ValueTest::TearDown();
  }

  // A memory file of what `write` puts through a file-format stream (head included).
  static std::string WriteFile(const std::function<void(VObjectStreamer&)>& write) {
    std::ostringstream out;
    {
      VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
      write(stream);
      stream.Flush();
    }
    return out.str();
  }
  static void ReadFile(const std::string& bytes,
                       const std::function<void(VObjectStreamer&)>& read) {
    std::istringstream in(bytes);
    VObjectStreamerIOStream stream(in, nullptr, nullptr, "", 0, 1);
    read(stream);
  }
  // The text of the error a read raises; empty when it raises none.
  static std::string ReadError(const std::string& bytes,
                               const std::function<void(VObjectStreamer&)>& read) {
    try {
      ReadFile(bytes, read);
    } catch (const std::exception& error) {
      return error.what();
    }
    return {};
  }
};

// A box of a fixed size that fills its rectangle with its colour. A clean box draws nothing, as
// a visual whose picture is already in the pane's bitmap.
class BoxArea : public VVisualArea {
 public:
  struct MouseCall {
    int32_t action;
    uint32_t flags;
    int32_t x;
    int32_t y;
  };

  BoxArea(uint32_t colour, plat::Size size) : size_(size) { SetColour(colour); }

  VVisual* CreateNew() const override { return new BoxArea(0, {}); }
  void Measure(plat::gfx::DeviceContext&) override { SetSize(size_); }
  plat::Rect Draw(plat::gfx::DeviceContext& dc) override {
    if (GetState() == kStateClean) return {};
    ++draws;
    dc.fill_solid_rect(GetRect(), GetColour());
    return GetRect();
  }
  VVisual* HitTest(int32_t x, int32_t y) override {
    return GetLastDrawn().contains(plat::Point{x, y}) ? this : nullptr;
  }
  // Stored under the plain area's code, a box is read back as a selection bar: it writes what
  // a shown bar writes after the area record.
  void Save(VObjectStreamer& stream) override {
    VVisualArea::Save(stream);
    if (stream.GetBuildNumber() < 61) return;
    stream.WriteByte(1);
    stream.WriteBool(0);
  }
  uint32_t OnMouse(int32_t action, uint32_t flags, int32_t x, int32_t y) override {
    calls.push_back({action, flags, x, y});
    return action == kMouseLeftDown || action == kMouseRightDown ? 0 : answer;
  }

  int draws = 0;
  uint32_t answer = 0x1;
  std::vector<MouseCall> calls;

 protected:
  ~BoxArea() override = default;

 private:
  plat::Size size_;
};

// Adds a new visual to a container and gives the creator's reference back.
template <typename T>
T* Add(VVisual* parent, T* visual) {
  parent->AddChild(visual);
  visual->Release();
  return visual;
}

// Records the codes a node is told.
class CodeRecorder : public VObservationNode {
 public:
  int Update(int code, VHint*) override {
    codes.push_back(code);
    return 0;
  }
  int Count(int code) const {
    int n = 0;
    for (int c : codes) n += c == code;
    return n;
  }
  std::vector<int> codes;
};

}  // namespace drawingtest
