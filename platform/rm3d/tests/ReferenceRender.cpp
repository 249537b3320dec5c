// The reference the drawing is held to: a renderer that works out each pixel of a triangle on its
// own (its weights divided out of the triangle's area, its depth and colour mixed from the
// corners by them) and draws both sides of every face.

#include "platform/rm3d/tests/ReferenceRender.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "platform/gfx/Bitmap.h"

namespace plat::rm3d::reference {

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

// The pixels a triangle's box covers: columns x0 to x1, rows y0 to y1.
struct Box {
  int x0, x1, y0, y1;
};

// What the rasteriser computes of a triangle's pixel, from its projected corners (x[i], y[i])
// and twice its signed area: per row, row0 = ex0 * (sy - y[1]) and row1 = ex1 * (sy - y[2]);
// per pixel the numerators n0 = row0 - (sx - x[1]) * ey0 and n1 = row1 - (sx - x[2]) * ey1,
// the weights w0 = n0 / area, w1 = n1 / area, w2 = 1 - w0 - w1, all in floats. Exactly, the
// weights are linear in the pixel's centre; the floats differ from that by their rounding,
// which the helpers below bound (u = 2^-24 per operation, doubled) from the largest values
// over the triangle's box. Their answers are computed in doubles.
struct Plane {
  double inv_area = 0.0;
  // The largest over the box's corners of |n0| + |n1| and of the sum of the magnitudes the
  // third weight's rounding depends on.
  double numerators = 0.0;
  double third = 0.0;

  Plane() = default;
  Plane(const float (&x)[3], const float (&y)[3], float area, const Box& box) {
    inv_area = 1.0 / area;
    const double ex0 = x[2] - x[1], ey0 = y[2] - y[1];
    const double ex1 = x[0] - x[2], ey1 = y[0] - y[2];
    for (int column : {box.x0, box.x1}) {
      for (int row : {box.y0, box.y1}) {
        const double sx = column + 0.5, sy = row + 0.5;
        const double r0 = ex0 * (sy - y[1]), d0 = (sx - x[1]) * ey0;
        const double r1 = ex1 * (sy - y[2]), d1 = (sx - x[2]) * ey1;
        const double n0 = r0 - d0, n1 = r1 - d1;
        const double w0 = n0 * inv_area, w1 = n1 * inv_area;
        numerators = std::max(numerators, std::fabs(n0) + std::fabs(n1));
        third = std::max(third, std::fabs(1.0 - w0) + std::fabs(1.0 - w0 - w1) + std::fabs(w0) +
                                    std::fabs(w1) +
                                    (std::fabs(n0) + 3.0 * std::fabs(d0) + 2.0 * std::fabs(r0) +
                                     std::fabs(n1) + 3.0 * std::fabs(d1) + 2.0 * std::fabs(r1)) *
                                        std::fabs(inv_area));
      }
    }
  }
};

constexpr double kRounding = 5.9604644775390625e-8;  // 2^-24

// The third weight: the pixels of a row where its exact value is below -e, e bounding the
// floats' rounding, are turned away by the test of w2 too; the span keeps the others and a
// pixel more.
class ThirdWeight {
 public:
  ThirdWeight() = default;
  ThirdWeight(const float (&x)[3], const float (&y)[3], const Plane& plane)
      : xa_(x[1]), xb_(x[2]), ey0_(y[2] - y[1]), ey1_(y[0] - y[2]) {
    inv_area_ = plane.inv_area;
    slope_ = (static_cast<double>(ey0_) + ey1_) * inv_area_;
    e_ = plane.third * 2.0 * kRounding;
    valid_ =
        slope_ != 0.0 && std::isfinite(slope_) && std::isfinite(e_) && std::isfinite(inv_area_);
  }

  // Narrows [first, last] to the pixels whose w2 can be 0 or more.
  void narrow(float row0, float row1, int& first, int& last) const {
    if (!valid_) return;
    // w2 = c + slope * sx exactly.
    const double c = 1.0 - (row0 + static_cast<double>(xa_) * ey0_) * inv_area_ -
                     (row1 + static_cast<double>(xb_) * ey1_) * inv_area_;
    const double edge = (-e_ - c) / slope_ - 0.5;
    if (!(std::fabs(edge) < 1.0e9)) return;
    if (slope_ > 0.0) {
      first = std::max(first, static_cast<int>(std::floor(edge)) - 1);
    } else {
      last = std::min(last, static_cast<int>(std::ceil(edge)) + 1);
    }
  }

 private:
  float xa_ = 0, xb_ = 0, ey0_ = 0, ey1_ = 0;
  double inv_area_ = 0.0, slope_ = 0.0, e_ = 0.0;
  bool valid_ = false;
};

// The depth key k = key[0] * w0 + key[1] * w1 + key[2] * w2 is linear in the numerators:
// key[2] + b * n0 + c * n1. A guess taken that way with two products differs from the key
// the floats give by at most e; a pixel whose guess lies beyond the stored depth by more than
// that fails the depth test for certain, and its divisions are saved.
class DepthGuess {
 public:
  // Without a plane, no guess: every pixel goes on to the divisions.
  DepthGuess() = default;
  DepthGuess(const float (&key)[3], float area, const Plane& plane) : a_(key[2]) {
    b_ = (key[0] - key[2]) / area;
    c_ = (key[1] - key[2]) / area;
    const double largest = std::max({std::fabs(key[0]), std::fabs(key[1]), std::fabs(key[2])});
    // 22 roundings' worth is what the weights, the key and the guess can add up to; 32 are
    // allowed, and a little for products that fall below the normal range.
    const double e =
        32.0 * kRounding * largest * (1.0 + plane.numerators * std::fabs(plane.inv_area)) * 1.01 +
        1e-30;
    const bool valid =
        std::isfinite(e) && e < 1e30 && std::isfinite(a_) && std::isfinite(b_) && std::isfinite(c_);
    e_ = valid ? static_cast<float>(e) * (1.0f + 2.0f * static_cast<float>(kRounding))
               : std::numeric_limits<float>::infinity();
  }

  // The pixel's key is not below the stored depth.
  bool behind(float n0, float n1, float stored) const {
    return a_ + b_ * n0 + c_ * n1 - e_ > stored;
  }

 private:
  float a_ = 0.0f, b_ = 0.0f, c_ = 0.0f, e_ = std::numeric_limits<float>::infinity();
};

class Rasteriser {
 public:
  static constexpr int kNarrowFrom = 16;
  static constexpr int kGuessFrom = 16;

  Rasteriser(gfx::Bitmap& bitmap, std::vector<float>& depth, Rect clip, Projector projector,
             float back)
      : bitmap_(bitmap), depth_(depth), clip_(clip), pr_(projector), back_(back) {}

  void triangle(const Corner& a, const Corner& b, const Corner& c) {
    float x[3], y[3], key[3];
    const Corner* v[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) pr_.project(v[i]->p, x[i], y[i], key[i]);
    const float area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
    if (std::fabs(area) < 1e-12f || !std::isfinite(area)) return;
    const int x0 = std::max(clip_.left, pixel_index(std::min({x[0], x[1], x[2]})));
    const int x1 = std::min(clip_.right - 1, pixel_index(std::max({x[0], x[1], x[2]})) + 1);
    const int y0 = std::max(clip_.top, pixel_index(std::min({y[0], y[1], y[2]})));
    const int y1 = std::min(clip_.bottom - 1, pixel_index(std::max({y[0], y[1], y[2]})) + 1);
    if (x0 > x1 || y0 > y1) return;
    // Each pixel's weights are computed exactly as written per pixel (same operations, same
    // order), with the parts that do not change along a row taken out of the row's loop.
    const float ex0 = x[2] - x[1], ey0 = y[2] - y[1];
    const float ex1 = x[0] - x[2], ey1 = y[0] - y[2];
    const size_t width = static_cast<size_t>(bitmap_.width());
    const bool mono = bitmap_.is_monochrome();
    // A weight is negative exactly when its numerator has the sign opposite to the area's (the
    // quotient of these screen-sized numbers never underflows to zero), so pixels outside the
    // triangle are turned away before any division. A numerator that is not a number goes on to
    // the division, as before.
    const bool positive = area > 0.0f;
    const auto outside = [positive](float numerator) {
      return positive ? numerator < 0.0f : numerator > 0.0f;
    };
    // Rows of a few pixels are quicker to test whole than to narrow.
    const bool narrow = x1 - x0 >= kNarrowFrom;
    // Boxes of a few pixels are quicker to test whole than to set the guesses up for.
    const bool large = narrow || (x1 - x0 + 1) * (y1 - y0 + 1) >= kGuessFrom;
    const Plane plane = large ? Plane(x, y, area, {x0, x1, y0, y1}) : Plane();
    const ThirdWeight third = narrow ? ThirdWeight(x, y, plane) : ThirdWeight();
    const DepthGuess guess = large ? DepthGuess(key, area, plane) : DepthGuess();
    for (int py = y0; py <= y1; ++py) {
      const float sy = static_cast<float>(py) + 0.5f;
      const float row0 = ex0 * (sy - y[1]);
      const float row1 = ex1 * (sy - y[2]);
      const auto numerator0 = [&](int px) {
        return row0 - (static_cast<float>(px) + 0.5f - x[1]) * ey0;
      };
      const auto numerator1 = [&](int px) {
        return row1 - (static_cast<float>(px) + 0.5f - x[2]) * ey1;
      };
      // Along a row each numerator is a monotone function of the pixel (every operation in it
      // rounds monotonically), so the pixels that one edge turns away lie at one end of the
      // row: two searches find the span between the first two edges. The third weight is
      // not monotone in general; the span keeps every pixel its rounding could let through.
      // Only the span's pixels are tested, as before.
      int first = x0;
      int last = x1;
      if (narrow) {
        if (!Narrow(numerator0, outside, first, last) || !Narrow(numerator1, outside, first, last))
          continue;
        third.narrow(row0, row1, first, last);
        if (first > last) continue;
      }
      float* depth_row = depth_.data() + static_cast<size_t>(py) * width;
      uint32_t* pixels = bitmap_.scanline(py);
      for (int px = first; px <= last; ++px) {
        const float sx = static_cast<float>(px) + 0.5f;
        const float n0 = row0 - (sx - x[1]) * ey0;
        if (outside(n0)) continue;
        const float n1 = row1 - (sx - x[2]) * ey1;
        if (outside(n1)) continue;
        if (guess.behind(n0, n1, depth_row[px])) continue;
        const float w0 = n0 / area;
        const float w1 = n1 / area;
        if (w0 < 0.0f || w1 < 0.0f) continue;
        const float w2 = 1.0f - w0 - w1;
        if (w2 < 0.0f) continue;
        const float k = key[0] * w0 + key[1] * w1 + key[2] * w2;
        float& d = depth_row[px];
        if (k >= d || pr_.depth_of(k) > back_) continue;
        d = k;
        const Color col = to_pixel(a.color * w0 + b.color * w1 + c.color * w2);
        pixels[px] = mono ? bitmap_.storable(col) : (col & 0xFFFFFFu);
      }
    }
  }

  // Narrows [first, last] to the pixels whose numerator the test does not turn away, the
  // numerator being monotone over the row; false when none is left. A numerator that is not a
  // number at an end leaves the span as it is (such pixels go on to the division).
  template <typename Numerator, typename Outside>
  static bool Narrow(const Numerator& numerator, const Outside& outside, int& first, int& last) {
    const float at_first = numerator(first);
    const float at_last = numerator(last);
    if (std::isnan(at_first) || std::isnan(at_last)) return true;
    const bool keep_first = !outside(at_first);
    const bool keep_last = !outside(at_last);
    if (keep_first && keep_last) return true;
    if (!keep_first && !keep_last) return false;
    // The kept pixels are those past the boundary on the side of the kept end.
    int lo = first;
    int hi = last;
    while (hi - lo > 1) {
      const int mid = lo + (hi - lo) / 2;
      const bool kept = !outside(numerator(mid));
      if (kept == keep_last) {
        hi = mid;
      } else {
        lo = mid;
      }
    }
    if (keep_last) {
      first = hi;
    } else {
      last = lo;
    }
    return true;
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
            r.triangle(clipped[0], clipped[i], clipped[i + 1]);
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

}  // namespace

void render(const Viewport& viewport, gfx::Bitmap& bitmap) {
  Frame* camera = viewport.camera();
  if (!viewport.device() || !camera) return;
  const Rect clip = viewport.area().intersected(bitmap.rect());
  if (clip.width() <= 0 || clip.height() <= 0) return;
  std::vector<float> depth(static_cast<size_t>(bitmap.width()) *
                           static_cast<size_t>(bitmap.height()));
  Frame* root = camera->root();
  const Argb bg = root->scene_background();
  const Color background =
      rgb(static_cast<uint8_t>(bg >> 16), static_cast<uint8_t>(bg >> 8), static_cast<uint8_t>(bg));
  const uint32_t stored = bitmap.storable(background);
  for (int32_t y = clip.top; y < clip.bottom; ++y) {
    uint32_t* row = bitmap.scanline(y);
    std::fill(row + clip.left, row + clip.right, stored);
    float* depth_row = depth.data() + static_cast<size_t>(y) * static_cast<size_t>(bitmap.width());
    std::fill(depth_row + clip.left, depth_row + clip.right, FLT_MAX);
  }
  const Matrix4 root_to_camera = camera->world_transform().inverted_affine();
  Walker walker{viewport, projector_of(viewport), {}, viewport.device()->quality(), {}, {}, {}, {}};
  collect_lights(*root, root_to_camera, walker.lights);
  Rasteriser r(bitmap, depth, clip, walker.projector, viewport.back());
  walker.draw(*root, root_to_camera, r);
}

}  // namespace plat::rm3d::reference
