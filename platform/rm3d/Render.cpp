// Drawing and picking of a viewport: every mesh under the camera frame's root is taken into the
// camera's space, clipped at the front distance, projected and filled into the device's pixels
// with a depth test; picking casts the ray through a pixel's centre against the same triangles.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gfx/Bitmap.h"
#include "platform/rm3d/FailureSeam.h"
#include "platform/rm3d/Viewport.h"

namespace plat::rm3d {

namespace {

struct CameraLight {
  LightType type;
  ColorF color;
  Vec3 position;   // point lights
  Vec3 direction;  // directional lights: the way the light travels
};

struct Corner {
  Vec3 p;        // camera space
  ColorF color;  // shaded colour
};

struct Projector {
  float cx, cy, k;
  bool perspective;

  // Screen x, y and the depth key (smaller is nearer; linear in screen space).
  void project(const Vec3& p, float& sx, float& sy, float& key) const {
    const float w = perspective ? p.z : 1.0f;
    sx = cx + p.x * k / w;
    sy = cy - p.y * k / w;
    key = perspective ? -1.0f / p.z : p.z;
  }
  float depth_of(float key) const { return perspective ? -1.0f / key : key; }
};

// A screen coordinate as a pixel index, kept within what an int holds (points near the front
// plane may project far outside the view).
int pixel_index(float v) { return static_cast<int>(std::clamp(std::floor(v), -1.0e9f, 1.0e9f)); }

[[gnu::always_inline]] inline Color to_pixel(const ColorF& c) {
  auto channel = [](float v) {
    const float f = std::clamp(v, 0.0f, 1.0f) * 255.0f;
    if (!(f >= 0.0f)) return static_cast<uint8_t>(std::lround(f));  // not a number
    // Rounds half away from zero as lround does; f minus its whole part is exact here.
    const int whole = static_cast<int>(f);
    return static_cast<uint8_t>(whole + (f - static_cast<float>(whole) >= 0.5f ? 1 : 0));
  };
  return rgb(channel(c.r), channel(c.g), channel(c.b));
}

void collect_lights(const Frame& frame, const Matrix4& to_camera, std::vector<CameraLight>& out) {
  const Matrix4 m = frame.transform().then(to_camera);
  for (const auto& light : frame.lights()) {
    CameraLight l{light->type(), light->color() * (1.0f / light->constant_attenuation()), {}, {}};
    l.position = m.point({0, 0, 0});
    l.direction = normalised(m.direction({0, 0, 1}));
    out.push_back(l);
  }
  for (const auto& child : frame.children()) collect_lights(*child, m, out);
}

// Corners are placed on a grid of 1/256 pixel. A triangle's edges are then exact integer functions
// of a pixel's centre, so two triangles that share an edge agree on every pixel along it: a pixel
// whose centre lies on the edge goes to exactly one of them, never to both or to neither.
constexpr int64_t kSubpixel = 256;
// A triangle reaching farther out than this many pixels is first cut down to a little beyond the
// pane, so that its edge values fit 64 bits.
constexpr float kReach = 262144.0f;

// floor(n / d) for d > 0.
int64_t floor_div(int64_t n, int64_t d) {
  const int64_t q = n / d;
  return (n % d != 0 && n < 0) ? q - 1 : q;
}

// One edge of a convex polygon as a bound on the pixels of each row. With the corners a and b on
// the grid and s the sign of the polygon's area, the edge's value at a pixel centre P is
// E(P) = s * ((b - a) x (P - a)), positive inside; a pixel whose centre lies on the edge belongs to
// the polygon when the edge's inward normal points right, or straight down. Along a row
// E = step * column + n; n grows by `rise` from row to row, and floor(n / |step|) follows it
// with its remainder, without a division.
class EdgeBound {
 public:
  // False for an edge of no length, which bounds nothing.
  bool start(int64_t xa, int64_t ya, int64_t xb, int64_t yb, int64_t s, int row) {
    const int64_t a = -s * (yb - ya), b = s * (xb - xa);
    if (a == 0 && b == 0) return false;
    const bool owner = a > 0 || (a == 0 && b > 0);
    n_ = a * (kSubpixel / 2 - xa) + b * (row * kSubpixel + kSubpixel / 2 - ya) - (owner ? 0 : 1);
    rise_ = b * kSubpixel;
    kind_ = a > 0 ? 1 : a < 0 ? -1 : 0;
    if (kind_ == 0) return true;
    d_ = (a > 0 ? a : -a) * kSubpixel;
    q_ = floor_div(n_, d_);
    r_ = n_ - q_ * d_;
    dq_ = floor_div(rise_, d_);
    dr_ = rise_ - dq_ * d_;
    return true;
  }

  // Narrows the row's columns [first, last] to those inside the edge.
  void bound(int64_t& first, int64_t& last) const {
    if (kind_ > 0) {
      first = std::max(first, -q_);
    } else if (kind_ < 0) {
      last = std::min(last, q_);
    } else if (n_ < 0) {
      last = first - 1;
    }
  }

  void next_row() {
    if (kind_ == 0) {
      n_ += rise_;
      return;
    }
    q_ += dq_;
    r_ += dr_;
    if (r_ >= d_) {
      r_ -= d_;
      ++q_;
    }
  }

 private:
  int64_t n_ = 0, rise_ = 0, d_ = 1, q_ = 0, r_ = 0, dq_ = 0, dr_ = 0;
  int kind_ = 0;
};

// A quantity that is linear over the screen within a triangle (the depth key, a colour channel):
// its value at the first corner and its change per pixel across and down.
struct PlaneOf {
  double at = 0.0, dx = 0.0, dy = 0.0;

  PlaneOf() = default;
  // From the triangle's corners (x[i], y[i]), twice its area `twice` and the values v[i].
  PlaneOf(const double (&x)[3], const double (&y)[3], double twice, double v0, double v1, double v2)
      : at(v0) {
    const double e1x = x[1] - x[0], e1y = y[1] - y[0];
    const double e2x = x[2] - x[0], e2y = y[2] - y[0];
    dx = ((v1 - v0) * e2y - (v2 - v0) * e1y) / twice;
    dy = ((v2 - v0) * e1x - (v1 - v0) * e2x) / twice;
  }
  // The value at a point, relative to the first corner.
  double value(double rx, double ry) const { return at + dx * rx + dy * ry; }
};

// Four floats or integers, worked on at once.
using Floats = float __attribute__((vector_size(16)));
using Ints = int32_t __attribute__((vector_size(16)));

class Rasteriser {
 public:
  Rasteriser(gfx::Bitmap& bitmap, std::vector<float>& depth, Rect clip, Projector projector,
             float back)
      : bitmap_(bitmap), depth_(depth), clip_(clip), pr_(projector), back_(back) {
    // A depth key beyond this is behind the back distance (the key grows with the distance).
    back_key_ = !projector.perspective ? back : back <= 0.0f ? -HUGE_VALF : -1.0f / back;
  }

  // Fills the triangle with a depth test, its depth and colours interpolated linearly over the
  // screen. `outside` is the side of the solid's outside as the triangle's corners turn on the
  // screen (+1: the side of a counter-clockwise turn, which faces the viewer); a triangle that
  // turns the other way is hidden by the solid's other faces and is left out. 0 draws both.
  void triangle(const Corner& a, const Corner& b, const Corner& c, int outside) {
    float x[3], y[3], key[3];
    const Corner* v[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) pr_.project(v[i]->p, x[i], y[i], key[i]);
    const float area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
    if (std::fabs(area) < 1e-12f || !std::isfinite(area)) return;
    if (outside != 0 && (area > 0.0f) != (outside > 0)) return;
    const double dxs[3] = {x[0], x[1], x[2]}, dys[3] = {y[0], y[1], y[2]};
    const double twice =
        (dxs[1] - dxs[0]) * (dys[2] - dys[0]) - (dxs[2] - dxs[0]) * (dys[1] - dys[0]);
    if (twice == 0.0 || !std::isfinite(twice)) return;
    Shading shading;
    shading.x0 = dxs[0];
    shading.y0 = dys[0];
    shading.key = PlaneOf(dxs, dys, twice, key[0], key[1], key[2]);
    shading.flat = a.color == b.color && b.color == c.color;
    if (shading.flat) {
      shading.colour = to_pixel(a.color);
    } else {
      const ColorF& ca = a.color;
      const ColorF& cb = b.color;
      const ColorF& cc = c.color;
      shading.r = PlaneOf(dxs, dys, twice, ca.r * 255.0, cb.r * 255.0, cc.r * 255.0);
      shading.g = PlaneOf(dxs, dys, twice, ca.g * 255.0, cb.g * 255.0, cc.g * 255.0);
      shading.b = PlaneOf(dxs, dys, twice, ca.b * 255.0, cb.b * 255.0, cc.b * 255.0);
    }
    const bool near = std::max({std::fabs(x[0]), std::fabs(x[1]), std::fabs(x[2]), std::fabs(y[0]),
                                std::fabs(y[1]), std::fabs(y[2])}) <= kReach;
    if (near) {
      fill(dxs, dys, 3, shading);
      return;
    }
    // Cut down to the pane and two pixels around it: what lies beyond is never drawn.
    double px[3 + 4], py[3 + 4];
    const int count = cut_to_pane(dxs, dys, px, py);
    if (count >= 3) fill(px, py, count, shading);
  }

  void line(const Corner& a, const Corner& b) {
    float xa, ya, ka, xb, yb, kb;
    pr_.project(a.p, xa, ya, ka);
    pr_.project(b.p, xb, yb, kb);
    const float steps = std::ceil(std::max(std::fabs(xb - xa), std::fabs(yb - ya)));
    if (!std::isfinite(steps)) return;
    const int n = static_cast<int>(std::min(steps, 65536.0f));
    for (int i = 0; i <= n; ++i) {
      const float t = n ? static_cast<float>(i) / static_cast<float>(n) : 0.0f;
      plot(pixel_index(xa + (xb - xa) * t), pixel_index(ya + (yb - ya) * t), ka + (kb - ka) * t,
           a.color * (1.0f - t) + b.color * t);
    }
  }

  void point(const Corner& a) {
    float x, y, k;
    pr_.project(a.p, x, y, k);
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    plot(pixel_index(x), pixel_index(y), k, a.color);
  }

 private:
  // What a triangle paints: its depth key, and its colour, one for all pixels or per channel
  // (scaled to 0 to 255); the planes are relative to the first corner (x0, y0).
  struct Shading {
    double x0 = 0.0, y0 = 0.0;
    PlaneOf key, r, g, b;
    bool flat = false;
    Color colour = 0;
  };

  // The convex polygon (x[i], y[i]) on the sub-pixel grid, filled row by row between its edges.
  void fill(const double* x, const double* y, int count, const Shading& s) {
    int64_t gx[3 + 4], gy[3 + 4];
    int64_t top = INT64_MAX, bottom = INT64_MIN;
    for (int i = 0; i < count; ++i) {
      gx[i] = std::llround(x[i] * static_cast<double>(kSubpixel));
      gy[i] = std::llround(y[i] * static_cast<double>(kSubpixel));
      top = std::min(top, gy[i]);
      bottom = std::max(bottom, gy[i]);
    }
    // Twice the area on the grid: its sign says which way the corners turn.
    int64_t twice = 0;
    for (int i = 1; i + 1 < count; ++i) {
      twice += (gx[i] - gx[0]) * (gy[i + 1] - gy[0]) - (gx[i + 1] - gx[0]) * (gy[i] - gy[0]);
    }
    if (twice == 0) return;
    const int64_t sign = twice > 0 ? 1 : -1;
    // The rows whose centres lie within the polygon's height, inside the pane.
    const int64_t first_row =
        std::max<int64_t>(clip_.top, floor_div(top - kSubpixel / 2 + kSubpixel - 1, kSubpixel));
    const int64_t last_row =
        std::min<int64_t>(clip_.bottom - 1, floor_div(bottom - kSubpixel / 2, kSubpixel));
    if (first_row > last_row) return;
    EdgeBound edges[3 + 4];
    int bounds = 0;
    for (int i = 0; i < count; ++i) {
      const int j = i + 1 < count ? i + 1 : 0;
      if (edges[bounds].start(gx[i], gy[i], gx[j], gy[j], sign, static_cast<int>(first_row))) {
        ++bounds;
      }
    }
    for (int64_t row = first_row; row <= last_row; ++row) {
      int64_t first = clip_.left, last = clip_.right - 1;
      for (int e = 0; e < bounds; ++e) edges[e].bound(first, last);
      if (first <= last)
        span(static_cast<int>(row), static_cast<int>(first), static_cast<int>(last), s);
      for (int e = 0; e < bounds; ++e) edges[e].next_row();
    }
  }

  // The pixels first to last of a row, each taken when it is nearer than what the row holds and
  // not behind the back distance.
  void span(int row, int first, int last, const Shading& s) {
    const double rx = static_cast<double>(first) + 0.5 - s.x0;
    const double ry = static_cast<double>(row) + 0.5 - s.y0;
    const float k0 = static_cast<float>(s.key.value(rx, ry));
    const float kx = static_cast<float>(s.key.dx);
    const float back = back_key_;
    float* depth =
        depth_.data() + static_cast<size_t>(row) * static_cast<size_t>(bitmap_.width()) + first;
    uint32_t* pixels = bitmap_.scanline(row) + first;
    const int count = last - first + 1;
    const bool mono = bitmap_.is_monochrome();
    if (s.flat) {
      const uint32_t colour = mono ? bitmap_.storable(s.colour) : s.colour;
      const Ints colours = Ints{} + static_cast<int32_t>(colour);
      int i = 0;
      for (; i + 4 <= count; i += 4) {
        const Floats k = k0 + kx * (Floats{0.0f, 1.0f, 2.0f, 3.0f} + static_cast<float>(i));
        Floats held;
        std::memcpy(&held, depth + i, sizeof held);
        const Ints nearer = (k < held) & (k <= back);
        const Floats kept = nearer ? k : held;
        std::memcpy(depth + i, &kept, sizeof kept);
        Ints old;
        std::memcpy(&old, pixels + i, sizeof old);
        const Ints now = (colours & nearer) | (old & ~nearer);
        std::memcpy(pixels + i, &now, sizeof now);
      }
      for (; i < count; ++i) {
        const float k = k0 + kx * static_cast<float>(i);
        if (!(k < depth[i]) || !(k <= back)) continue;
        depth[i] = k;
        pixels[i] = colour;
      }
      return;
    }
    const float r0 = static_cast<float>(s.r.value(rx, ry)), rdx = static_cast<float>(s.r.dx);
    const float g0 = static_cast<float>(s.g.value(rx, ry)), gdx = static_cast<float>(s.g.dx);
    const float b0 = static_cast<float>(s.b.value(rx, ry)), bdx = static_cast<float>(s.b.dx);
    if (mono) {
      for (int i = 0; i < count; ++i) {
        const float t = static_cast<float>(i);
        const float k = k0 + kx * t;
        if (!(k < depth[i]) || !(k <= back)) continue;
        depth[i] = k;
        pixels[i] = bitmap_.storable(
            rgb(channel(r0 + rdx * t), channel(g0 + gdx * t), channel(b0 + bdx * t)));
      }
      return;
    }
    // Along the row a channel runs from its value at the first pixel to its value at the last,
    // the floats' rounding keeping that order: where both ends of every channel lie within 0 to
    // 255, so does every pixel, and the limits are left out.
    const float end = static_cast<float>(count - 1);
    const auto within = [end](float v, float dv) {
      const float w = v + dv * end;
      return v >= 0.0f && v <= 255.0f && w >= 0.0f && w <= 255.0f;
    };
    const Ramps ramps{k0, kx, r0, rdx, g0, gdx, b0, bdx};
    if (within(r0, rdx) && within(g0, gdx) && within(b0, bdx)) {
      blend<false>(depth, pixels, count, back, ramps);
    } else {
      blend<true>(depth, pixels, count, back, ramps);
    }
  }

  // The depth key and the three channels along a row: each at its first pixel and its step.
  struct Ramps {
    float k, dk, r, dr, g, dg, b, db;
  };

  // The pixels of a row with their colours ramped, four at a time, each worked out and written
  // back whether it changes or not; the last few one by one, with the same operations.
  template <bool Limit>
  static void blend(float* depth, uint32_t* pixels, int count, float back, const Ramps& c) {
    int i = 0;
    for (; i + 4 <= count; i += 4) {
      const Floats t = Floats{0.0f, 1.0f, 2.0f, 3.0f} + static_cast<float>(i);
      const Floats k = c.k + c.dk * t;
      Floats held;
      std::memcpy(&held, depth + i, sizeof held);
      const Ints nearer = (k < held) & (k <= back);
      const Floats kept = nearer ? k : held;
      std::memcpy(depth + i, &kept, sizeof kept);
      const Ints colour = levels<Limit>(c.r + c.dr * t) | (levels<Limit>(c.g + c.dg * t) << 8) |
                          (levels<Limit>(c.b + c.db * t) << 16);
      Ints old;
      std::memcpy(&old, pixels + i, sizeof old);
      const Ints now = (colour & nearer) | (old & ~nearer);
      std::memcpy(pixels + i, &now, sizeof now);
    }
    for (; i < count; ++i) {
      const float t = static_cast<float>(i);
      const float k = c.k + c.dk * t;
      if (!(k < depth[i]) || !(k <= back)) continue;
      depth[i] = k;
      pixels[i] = static_cast<uint32_t>(level(c.r + c.dr * t)) |
                  (static_cast<uint32_t>(level(c.g + c.dg * t)) << 8) |
                  (static_cast<uint32_t>(level(c.b + c.db * t)) << 16);
    }
  }

  // A channel scaled to 0 to 255, limited to that range and rounded; not a number gives 0.
  static int level(float v) {
    v = v > 0.0f ? v : 0.0f;
    v = v < 255.0f ? v : 255.0f;
    return static_cast<int>(v + 0.5f);
  }
  template <bool Limit>
  static Ints levels(Floats v) {
    if constexpr (Limit) {
      v = v > 0.0f ? v : Floats{};
      v = v < 255.0f ? v : Floats{} + 255.0f;
    }
    return __builtin_convertvector(v + 0.5f, Ints);
  }

  static uint8_t channel(float v) { return static_cast<uint8_t>(level(v)); }

  // The triangle (x[i], y[i]) cut to the pane and two pixels around it, into (px, py); the
  // number of corners left. The polygon stays convex and turns the same way.
  int cut_to_pane(const double (&x)[3], const double (&y)[3], double* px, double* py) const {
    const double limits[4] = {clip_.left - 2.0, clip_.right + 2.0, clip_.top - 2.0,
                              clip_.bottom + 2.0};
    double ax[3 + 4], ay[3 + 4];
    int count = 3;
    std::copy(x, x + 3, px);
    std::copy(y, y + 3, py);
    for (int side = 0; side < 4; ++side) {
      const bool vertical = side < 2;
      const bool low = side % 2 == 0;
      const double limit = limits[side];
      auto inside = [&](double u, double w) {
        const double c = vertical ? u : w;
        return low ? c >= limit : c <= limit;
      };
      int out = 0;
      for (int i = 0; i < count; ++i) {
        const int j = i + 1 < count ? i + 1 : 0;
        const bool in_i = inside(px[i], py[i]), in_j = inside(px[j], py[j]);
        if (in_i) {
          ax[out] = px[i];
          ay[out] = py[i];
          ++out;
        }
        if (in_i != in_j && out < 3 + 4) {
          const double ci = vertical ? px[i] : py[i], cj = vertical ? px[j] : py[j];
          const double t = (limit - ci) / (cj - ci);
          ax[out] = vertical ? limit : px[i] + (px[j] - px[i]) * t;
          ay[out] = vertical ? py[i] + (py[j] - py[i]) * t : limit;
          ++out;
        }
      }
      count = std::min(out, 3 + 4);
      std::copy(ax, ax + count, px);
      std::copy(ay, ay + count, py);
      if (count < 3) return count;
    }
    return count;
  }
  void plot(int x, int y, float key, const ColorF& color) {
    if (x < clip_.left || x >= clip_.right || y < clip_.top || y >= clip_.bottom) return;
    float& d = depth_[static_cast<size_t>(y) * static_cast<size_t>(bitmap_.width()) +
                      static_cast<size_t>(x)];
    // The depth test first: it turns away most points of lines drawn twice, without a division.
    if (key >= d || pr_.depth_of(key) > back_) return;
    d = key;
    bitmap_.set_pixel(x, y, to_pixel(color));
  }

  gfx::Bitmap& bitmap_;
  std::vector<float>& depth_;
  Rect clip_;
  Projector pr_;
  float back_;
  float back_key_;
};

// The part of a polygon in front of the plane z = front, into `out`.
void clip_near(const std::vector<Corner>& polygon, float front, std::vector<Corner>& out) {
  out.clear();
  const size_t n = polygon.size();
  for (size_t i = 0; i < n; ++i) {
    const Corner& a = polygon[i];
    const Corner& b = polygon[i + 1 < n ? i + 1 : 0];
    const bool ina = a.p.z >= front, inb = b.p.z >= front;
    if (ina) out.push_back(a);
    if (ina != inb) {
      const float t = (front - a.p.z) / (b.p.z - a.p.z);
      out.push_back({a.p + (b.p - a.p) * t, a.color * (1.0f - t) + b.color * t});
    }
  }
}

ColorF shade(const Vec3& p, const Vec3& n, const ColorF& base, const Material* material,
             const std::vector<CameraLight>& lights, bool perspective) {
  ColorF light;
  ColorF specular;
  const Vec3 eye = perspective ? normalised(p * -1.0f) : Vec3{0, 0, -1};
  for (const CameraLight& l : lights) {
    if (l.type == LightType::kAmbient) {
      light = light + l.color;
      continue;
    }
    const Vec3 to_light =
        l.type == LightType::kPoint ? normalised(l.position - p) : l.direction * -1.0f;
    const float diffuse = dot(n, to_light);
    if (diffuse <= 0.0f) continue;
    light = light + l.color * diffuse;
    if (material && material->power() > 0.0f) {
      const float h = dot(n, normalised(to_light + eye));
      if (h > 0.0f) specular = specular + l.color * std::pow(h, material->power());
    }
  }
  ColorF out = base * light;
  if (material) out = out + material->emissive() + specular * material->specular();
  return out;
}

struct Walker {
  const Viewport& viewport;
  Projector projector;
  std::vector<CameraLight> lights;
  uint32_t device_quality;
  // Room reused from mesh to mesh and face to face.
  mutable std::vector<Vec3> camera_points;
  mutable std::vector<Vec3> camera_normals;
  mutable std::vector<Corner> polygon_buffer;
  mutable std::vector<Corner> clip_buffer;

  static uint32_t capped(uint32_t mesh, uint32_t device) {
    using namespace quality;
    const uint32_t fill = std::min(mesh & kFillMask, device & kFillMask);
    const uint32_t shade_mode = std::min(mesh & kShadeMask, device & kShadeMask);
    const uint32_t light = (mesh & kLightMask) && (device & kLightMask) ? kLightOn : kLightOff;
    return fill | shade_mode | light;
  }

  // Whether the mesh's closed surfaces may leave out the faces turned away from the viewer: only
  // when they are filled (lines and points show what lies behind) and the whole mesh lies beyond
  // the front distance, so that the viewer is outside every solid and no cut opens one up.
  bool solid_seen_from_outside(uint32_t q) const {
    if ((q & quality::kFillMask) != quality::kFillSolid) return false;
    if (projector.perspective && !(viewport.front() > 0.0f)) return false;
    for (const Vec3& p : camera_points) {
      if (!(p.z >= viewport.front())) return false;
    }
    return true;
  }

  // +1 when the transform keeps the mesh's turning sense, -1 when it mirrors it, 0 when it
  // flattens it.
  static int turn_of(const Matrix4& t) {
    const auto& m = t.m;
    const float det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                      m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                      m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    return det > 0.0f ? 1 : det < 0.0f ? -1 : 0;
  }

  // Every triangle of the face's fan shows the viewer the side opposite its solid's outside.
  bool turned_away(const std::vector<Corner>& polygon, int outside) const {
    if (polygon.size() < 3) return false;
    const Vec3& a = polygon[0].p;
    const Vec3 towards_eye = projector.perspective ? a * -1.0f : Vec3{0, 0, -1};
    for (size_t i = 1; i + 1 < polygon.size(); ++i) {
      const float facing = dot(cross(polygon[i].p - a, polygon[i + 1].p - a), towards_eye);
      if (!(facing * static_cast<float>(outside) < 0.0f)) return false;
    }
    return true;
  }

  void draw_mesh(const MeshBuilder& mesh, const Matrix4& to_camera, Rasteriser& r) const {
    const uint32_t q = capped(mesh.quality(), device_quality);
    const bool lit = (q & quality::kLightMask) != 0;
    const bool smooth = (q & quality::kShadeMask) != quality::kShadeFlat;
    const auto& vertices = mesh.vertices();
    const auto& normals = mesh.normals();
    // Each vertex is taken into the camera's space once, and each normal once when the faces
    // are shaded per corner; the faces share them.
    camera_points.resize(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) camera_points[i] = to_camera.point(vertices[i]);
    if (lit && smooth) {
      camera_normals.resize(normals.size());
      for (size_t i = 0; i < normals.size(); ++i)
        camera_normals[i] = normalised(to_camera.direction(normals[i]));
    }
    const int turn = solid_seen_from_outside(q) ? turn_of(to_camera) : 0;
    const std::vector<int8_t>* outsides = turn != 0 ? &mesh.face_outsides() : nullptr;
    std::vector<Corner>& polygon = polygon_buffer;
    for (int32_t f = 0; f < mesh.face_count(); ++f) {
      const Face& face = *mesh.face(f);
      const auto& corners = face.corners();
      if (corners.empty()) continue;
      const ColorF base = ColorF::of(face.color());
      polygon.clear();
      bool crosses_front = false;
      for (const auto& c : corners) {
        polygon.push_back({camera_points[static_cast<size_t>(c.vertex)], base});
        crosses_front = crosses_front || !(polygon.back().p.z >= viewport.front());
      }
      const int outside = outsides ? (*outsides)[static_cast<size_t>(f)] * turn : 0;
      if (outside != 0 && turned_away(polygon, outside)) continue;
      Vec3 geometric{};
      if (polygon.size() >= 3)
        geometric = normalised(cross(polygon[1].p - polygon[0].p, polygon[2].p - polygon[0].p));
      // Lit on the side facing the viewer.
      const Vec3 towards_eye = projector.perspective ? polygon[0].p * -1.0f : Vec3{0, 0, -1};
      const float side = dot(geometric, towards_eye) < 0.0f ? -1.0f : 1.0f;
      if (lit) {
        if (smooth) {
          for (size_t i = 0; i < polygon.size(); ++i) {
            const Vec3& n = camera_normals[static_cast<size_t>(corners[i].normal)];
            polygon[i].color =
                shade(polygon[i].p, n * side, base, mesh.material(), lights, projector.perspective);
          }
        } else {
          Vec3 centre{};
          for (const auto& c : polygon) centre = centre + c.p;
          centre = centre * (1.0f / static_cast<float>(polygon.size()));
          const ColorF flat =
              shade(centre, geometric * side, base, mesh.material(), lights, projector.perspective);
          for (auto& c : polygon) c.color = flat;
        }
      }
      // A polygon wholly in front of the front plane is drawn as it is.
      if (crosses_front) clip_near(polygon, viewport.front(), clip_buffer);
      const std::vector<Corner>& clipped = crosses_front ? clip_buffer : polygon;
      if (clipped.empty()) continue;
      switch (q & quality::kFillMask) {
        case quality::kFillSolid:
          for (size_t i = 1; i + 1 < clipped.size(); ++i)
            r.triangle(clipped[0], clipped[i], clipped[i + 1], outside);
          break;
        case quality::kFillWireframe:
          for (size_t i = 0; i < clipped.size(); ++i)
            r.line(clipped[i], clipped[i + 1 < clipped.size() ? i + 1 : 0]);
          break;
        default:
          for (const auto& c : clipped) r.point(c);
          break;
      }
    }
  }

  void draw(const Frame& frame, const Matrix4& parent_to_camera, Rasteriser& r) const {
    const Matrix4 m = frame.transform().then(parent_to_camera);
    for (const auto& mesh : frame.visuals()) draw_mesh(*mesh, m, r);
    for (const auto& child : frame.children()) draw(*child, m, r);
  }
};

Projector projector_of(const Viewport& v) {
  const Rect a = v.area();
  const float larger = static_cast<float>(std::max(a.width(), a.height()));
  return {static_cast<float>(a.left) + static_cast<float>(a.width()) * 0.5f,
          static_cast<float>(a.top) + static_cast<float>(a.height()) * 0.5f,
          larger * v.front() / v.field(), v.projection() == Projection::kPerspective};
}

// Nearest hit of the ray origin + t * direction (t > 0) with the triangle; t or -1.
float intersect(const Vec3& origin, const Vec3& dir, const Vec3& a, const Vec3& b, const Vec3& c) {
  const Vec3 e1 = b - a, e2 = c - a;
  const Vec3 h = cross(dir, e2);
  const float det = dot(e1, h);
  if (std::fabs(det) < 1e-12f) return -1.0f;
  const float inv = 1.0f / det;
  const Vec3 s = origin - a;
  const float u = dot(s, h) * inv;
  if (u < 0.0f || u > 1.0f) return -1.0f;
  const Vec3 q = cross(s, e1);
  const float w = dot(dir, q) * inv;
  if (w < 0.0f || u + w > 1.0f) return -1.0f;
  return dot(e2, q) * inv;
}

struct PickWalker {
  Vec3 origin, dir;
  float front, back;
  Matrix4 camera_to_root;
  std::vector<Ref<Frame>> path;
  std::vector<Pick>& out;

  void walk(Frame& frame, const Matrix4& parent_to_camera) {
    const Matrix4 m = frame.transform().then(parent_to_camera);
    path.emplace_back(&frame);
    for (const auto& mesh : frame.visuals()) {
      Pick best;
      best.distance = FLT_MAX;
      const auto& vertices = mesh->vertices();
      for (int32_t f = 0; f < mesh->face_count(); ++f) {
        const auto& corners = mesh->face(f)->corners();
        if (corners.size() < 3) continue;
        const Vec3 a = m.point(vertices[static_cast<size_t>(corners[0].vertex)]);
        for (size_t i = 1; i + 1 < corners.size(); ++i) {
          const Vec3 b = m.point(vertices[static_cast<size_t>(corners[i].vertex)]);
          const Vec3 c = m.point(vertices[static_cast<size_t>(corners[i + 1].vertex)]);
          const float t = intersect(origin, dir, a, b, c);
          if (t < 0.0f) continue;
          const Vec3 hit = origin + dir * t;
          if (hit.z < front || hit.z > back || hit.z >= best.distance) continue;
          best.distance = hit.z;
          best.face = f;
          best.position = camera_to_root.point(hit);
        }
      }
      if (best.face < 0) continue;
      best.visual = mesh;
      best.frames = path;
      out.push_back(std::move(best));
    }
    for (const auto& child : frame.children()) walk(*child, m);
    path.pop_back();
  }
};

}  // namespace

void Viewport::render() {
  if (!device_ || !camera_) return;
  gfx::Bitmap* bitmap = device_->surface()->bitmap().get();
  if (!bitmap) return;
  const Rect clip = area_.intersected(bitmap->rect());
  if (clip.width() <= 0 || clip.height() <= 0) return;
  auto& depth = device_->depth_buffer();
  depth.resize(static_cast<size_t>(bitmap->width()) * static_cast<size_t>(bitmap->height()));
  Frame* root = camera_->root();
  const Argb bg = root->scene_background();
  const Color background =
      rgb(static_cast<uint8_t>(bg >> 16), static_cast<uint8_t>(bg >> 8), static_cast<uint8_t>(bg));
  const uint32_t stored = bitmap->storable(background);
  for (int32_t y = clip.top; y < clip.bottom; ++y) {
    uint32_t* row = bitmap->scanline(y);
    std::fill(row + clip.left, row + clip.right, stored);
    float* depth_row = depth.data() + static_cast<size_t>(y) * static_cast<size_t>(bitmap->width());
    std::fill(depth_row + clip.left, depth_row + clip.right, FLT_MAX);
  }
  // From the root's space into the camera's: the inverse of the camera's place in the root.
  const Matrix4 root_to_camera = camera_->world_transform().inverted_affine();
  Walker walker{*this, projector_of(*this), {}, device_->quality(), {}, {}, {}, {}};
  collect_lights(*root, root_to_camera, walker.lights);
  Rasteriser r(*bitmap, depth, clip, walker.projector, back_);
  walker.draw(*root, root_to_camera, r);
}

Ref<PickedArray> Viewport::pick(int32_t x, int32_t y) const {
  if (seam::should_fail(Call::kPick) || !camera_) return nullptr;
  Ref<PickedArray> result = make_ref<PickedArray>();
  const Projector pr = projector_of(*this);
  const float sx = (static_cast<float>(x) + 0.5f - pr.cx) / pr.k;
  const float sy = -(static_cast<float>(y) + 0.5f - pr.cy) / pr.k;
  const Matrix4 camera_to_root = camera_->world_transform();
  PickWalker walker{pr.perspective ? Vec3{} : Vec3{sx, sy, 0.0f},
                    pr.perspective ? Vec3{sx, sy, 1.0f} : Vec3{0.0f, 0.0f, 1.0f},
                    front_,
                    back_,
                    camera_to_root,
                    {},
                    result->picks()};
  Frame* root = camera_->root();
  walker.walk(*root, camera_to_root.inverted_affine());
  auto& picks = result->picks();
  std::stable_sort(picks.begin(), picks.end(),
                   [](const Pick& a, const Pick& b) { return a.distance < b.distance; });
  return result;
}

}  // namespace plat::rm3d
