#pragma once
// The anchor of one side of an area: an edge of a sibling area, or a border of the parent's
// rectangle. Between reading a record and ResolveAttachments a sibling anchor holds the target's
// 16-bit index instead of the target.
//
// User-interface thread only.

#include <cstdint>
#include <memory>

class VVisualArea;

class VVisualAttach {
 public:
  // A border anchor answers this on the axis it does not fix.
  static constexpr int32_t kNoCoordinate = -32768;

  virtual ~VVisualAttach() = default;
  virtual int32_t GetX() const = 0;
  virtual int32_t GetY() const = 0;
  // Only border anchors keep the coordinate.
  virtual void SetBorder(int32_t) {}
  // 'L', 'R', 'T', 'B', 'H' or 'V'.
  virtual char GetKind() const = 0;

  VVisualArea* GetTarget() const { return target_; }
  void SetTarget(VVisualArea* target) { target_ = target; }
  uint16_t GetTargetIndex() const { return target_index_; }
  void SetTargetIndex(uint16_t index) { target_index_ = index; }

  // A new anchor of the kind letter, without a target; null for any other letter.
  static std::unique_ptr<VVisualAttach> Create(char kind);

 protected:
  VVisualAttach() = default;

 private:
  VVisualArea* target_ = nullptr;
  uint16_t target_index_ = 0;
};

// Anchored to the target's left edge ('L'), right edge ('R'), top edge ('T') or bottom edge
// ('B'); the other axis answers the target's top (bottom for 'B').
class VVisualAttachLeft : public VVisualAttach {
 public:
  int32_t GetX() const override;
  int32_t GetY() const override;
  char GetKind() const override { return 'L'; }
};

class VVisualAttachRight : public VVisualAttach {
 public:
  int32_t GetX() const override;
  int32_t GetY() const override;
  char GetKind() const override { return 'R'; }
};

class VVisualAttachTop : public VVisualAttach {
 public:
  int32_t GetX() const override;
  int32_t GetY() const override;
  char GetKind() const override { return 'T'; }
};

class VVisualAttachBottom : public VVisualAttach {
 public:
  int32_t GetX() const override;
  int32_t GetY() const override;
  char GetKind() const override { return 'B'; }
};

// A horizontal border of the parent: fixes y.
class VVisualAttachBorderHorizontal : public VVisualAttach {
 public:
  int32_t GetX() const override { return kNoCoordinate; }
  int32_t GetY() const override { return border_; }
  void SetBorder(int32_t coordinate) override { border_ = coordinate; }
  char GetKind() const override { return 'H'; }

 private:
  int32_t border_ = 0;
};

// A vertical border of the parent: fixes x.
class VVisualAttachBorderVertical : public VVisualAttach {
 public:
  int32_t GetX() const override { return border_; }
  int32_t GetY() const override { return kNoCoordinate; }
  void SetBorder(int32_t coordinate) override { border_ = coordinate; }
  char GetKind() const override { return 'V'; }

 private:
  int32_t border_ = 0;
};
