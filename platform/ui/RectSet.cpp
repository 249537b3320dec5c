#include "platform/ui/RectSet.h"

#include <algorithm>

namespace plat::ui {

namespace {

// The parts of a that lie outside b, as up to four disjoint rectangles.
void append_difference(const Rect& a, const Rect& b, std::vector<Rect>& out) {
  Rect common = a.intersected(b);
  if (common.is_empty()) {
    out.push_back(a);
    return;
  }
  if (a.top < common.top) out.push_back({a.left, a.top, a.right, common.top});
  if (common.bottom < a.bottom) out.push_back({a.left, common.bottom, a.right, a.bottom});
  if (a.left < common.left) out.push_back({a.left, common.top, common.left, common.bottom});
  if (common.right < a.right) out.push_back({common.right, common.top, a.right, common.bottom});
}

}  // namespace

Rect RectSet::bounding_rect() const {
  Rect out;
  for (const Rect& r : rects_) out = out.united(r);
  return out;
}

bool RectSet::contains(Point p) const {
  return std::any_of(rects_.begin(), rects_.end(), [p](const Rect& r) { return r.contains(p); });
}

bool RectSet::intersects(const Rect& r) const {
  return std::any_of(rects_.begin(), rects_.end(), [&r](const Rect& e) { return e.intersects(r); });
}

void RectSet::add(const Rect& r) {
  if (r.is_empty()) return;
  // A rectangle inside one already held adds nothing; one that meets none goes in whole. Both
  // are told without splitting it.
  bool meets = false;
  for (const Rect& existing : rects_) {
    if (existing.left <= r.left && existing.top <= r.top && r.right <= existing.right &&
        r.bottom <= existing.bottom)
      return;
    if (existing.intersects(r)) meets = true;
  }
  if (!meets) {
    rects_.push_back(r);
    return;
  }
  std::vector<Rect> pieces{r};
  for (const Rect& existing : rects_) {
    std::vector<Rect> next;
    for (const Rect& piece : pieces) append_difference(piece, existing, next);
    pieces.swap(next);
    if (pieces.empty()) return;
  }
  rects_.insert(rects_.end(), pieces.begin(), pieces.end());
}

void RectSet::add(const RectSet& other) {
  for (const Rect& r : other.rects_) add(r);
}

void RectSet::subtract(const Rect& r) {
  if (r.is_empty() || rects_.empty()) return;
  std::vector<Rect> next;
  for (const Rect& existing : rects_) append_difference(existing, r, next);
  rects_.swap(next);
}

void RectSet::intersect(const Rect& r) {
  // In place: each common part takes the place of a rectangle at or after it.
  size_t kept = 0;
  for (const Rect& existing : rects_) {
    Rect common = existing.intersected(r);
    if (!common.is_empty()) rects_[kept++] = common;
  }
  rects_.resize(kept);
}

void RectSet::translate_by(int32_t dx, int32_t dy) {
  for (Rect& r : rects_) r.translate_by(dx, dy);
}

RectSet RectSet::intersected(const Rect& r) const {
  RectSet out = *this;
  out.intersect(r);
  return out;
}

RectSet RectSet::translated(int32_t dx, int32_t dy) const {
  RectSet out = *this;
  out.translate_by(dx, dy);
  return out;
}

long long RectSet::area() const {
  long long total = 0;
  for (const Rect& r : rects_) total += static_cast<long long>(r.width()) * r.height();
  return total;
}

bool RectSet::operator==(const RectSet& other) const {
  if (area() != other.area()) return false;
  // Equal areas and every rectangle of one inside the other: the same pixels.
  for (const Rect& r : other.rects_) {
    RectSet rest(r);
    for (const Rect& mine : rects_) rest.subtract(mine);
    if (!rest.is_empty()) return false;
  }
  return true;
}

}  // namespace plat::ui
