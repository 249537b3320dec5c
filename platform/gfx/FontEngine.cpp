/*
 * Turns a font request into a sized FreeType face and renders its glyphs on demand. The face name
 * goes through the alias table and a fontconfig lookup to a font file; font_instance then works
 * out the pixel size and metrics, and shares one instance among equal requests. The process-wide
 * engine holds the library, the lookup results and the instance table under one mutex, while each
 * instance guards its face and glyphs with its own. Closing a face takes the engine mutex, so the
 * last reference to an instance must not be dropped while that mutex is held.
 */
#include "platform/gfx/FontEngine.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <tuple>

namespace plat::gfx::detail {

namespace {

std::string lower(std::string s) {
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // plain char gives for bytes above 127.
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Faces that reports name, mapped to the metric-compatible families installed on Linux.
std::string alias_family(const std::string& face) {
  // Keys must be written in lower case, since the name is lowered before the lookup: "Tahoma" is
  // sought as "tahoma" and becomes Liberation Sans. A name not listed goes on to fontconfig as it
  // was given.
  static const std::map<std::string, std::string> kAliases = {
      {"", "Liberation Sans"},
      {"arial", "Liberation Sans"},
      {"helvetica", "Liberation Sans"},
      {"tahoma", "Liberation Sans"},
      {"ms sans serif", "Liberation Sans"},
      {"microsoft sans serif", "Liberation Sans"},
      {"ms shell dlg", "Liberation Sans"},
      {"ms shell dlg 2", "Liberation Sans"},
      {"system", "Liberation Sans"},
      {"verdana", "Liberation Sans"},
      {"times new roman", "Liberation Serif"},
      {"times", "Liberation Serif"},
      {"ms serif", "Liberation Serif"},
      {"courier new", "Liberation Mono"},
      {"courier", "Liberation Mono"},
      {"fixedsys", "Liberation Mono"},
      {"terminal", "Liberation Mono"},
  };
  auto it = kAliases.find(lower(face));
  return it == kAliases.end() ? face : it->second;
}

// Result of one fontconfig lookup. `index` selects the face inside a file that holds several, and
// `ok` is set once a path was found.
struct FaceFile {
  std::string path;
  int index = 0;
  std::string family;
  bool ok = false;
};

// State shared by all fonts of the process. Callers take `mutex` before they touch the tables or
// call find_file, which does not lock by itself.
struct Engine {
  std::mutex mutex;
  FT_Library library = nullptr;
  bool fc_ready = false;
  std::map<std::tuple<std::string, bool, bool>, FaceFile> files;
  // Weak references, so the table alone keeps no face open. An entry can be expired and must be
  // locked before use.
  std::map<std::tuple<std::string, int, int, int, int, bool, bool, bool>,
           std::weak_ptr<FontInstance>>
      instances;
  // In order of creation, not of last use: finding an existing instance does not move it to the
  // back.
  std::vector<std::shared_ptr<FontInstance>> recent;  // keeps the last few alive between draws

  Engine() {
    if (FT_Init_FreeType(&library) != 0) library = nullptr;
    fc_ready = FcInit() == FcTrue;
    // Fontconfig keeps its configuration until told to let go; no pattern outlives a lookup.
    if (fc_ready) std::atexit([] { FcFini(); });
  }
  ~Engine() {
    recent.clear();
    instances.clear();
    // Faces are released with their instances; the library stays for the process's life, since
    // instances may outlive this object in static destructors of other modules.
  }

  // Finds the file for a family and style, asking fontconfig once per combination. The caller
  // holds the engine mutex. Fontconfig picks the nearest font, so a family that is not installed
  // normally still gives a file, whose real name is then in `family`.
  FaceFile find_file(const std::string& family, bool bold, bool italic) {
    auto key = std::make_tuple(lower(family), bold, italic);
    auto it = files.find(key);
    if (it != files.end()) return it->second;
    FaceFile out;
    if (fc_ready) {
      FcPattern* pat = FcPatternCreate();
      FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
      FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
      FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
      FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
      // Both substitutions have to run before the match: they apply the configured replacements
      // and fill in the properties the pattern leaves open.
      FcConfigSubstitute(nullptr, pat, FcMatchPattern);
      FcDefaultSubstitute(pat);
      FcResult result = FcResultNoMatch;
      FcPattern* match = FcFontMatch(nullptr, pat, &result);
      if (match) {
        FcChar8* file = nullptr;
        FcChar8* fam = nullptr;
        int index = 0;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
          // The string belongs to the matched pattern, so it is copied before that pattern is
          // destroyed.
          out.path = reinterpret_cast<const char*>(file);
          out.ok = true;
        }
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) out.index = index;
        if (FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch) {
          out.family = reinterpret_cast<const char*>(fam);
        }
        FcPatternDestroy(match);
      }
      FcPatternDestroy(pat);
    }
    // Failed lookups are stored as well, so a missing font is not searched for again.
    files.emplace(key, out);
    return out;
  }
};

Engine& engine() {
  static Engine* e = new Engine();  // never destroyed: instances may be released late
  return *e;
}

// Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
int32_t round_to_int(double v) { return static_cast<int32_t>(std::lround(v)); }

}  // namespace

// The FreeType side of an instance. `mutex` guards the face and the glyph table, since each load
// overwrites the face's single glyph slot; the other fields are set before the instance is shared
// and then only read.
struct FontInstance::Impl {
  std::mutex mutex;
  FT_Face face = nullptr;
  FaceMetrics metrics;
  bool mono = false;
  bool embolden = false;
  bool oblique = false;
  bool rotated = false;
  FT_Matrix matrix{};
  // Entries are never erased, and this map keeps references valid when it grows, which is what
  // lets glyph() hand out references.
  std::unordered_map<char32_t, Glyph> glyphs;

  ~Impl() {
    if (face) {
      // FreeType keeps its open faces in a list of the library, so closing one needs the engine's
      // lock. A thread that already holds it would deadlock here.
      std::lock_guard lock(engine().mutex);
      FT_Done_Face(face);
    }
  }

  // Renders one glyph to 8-bit coverage, with the instance's mutex held by the caller. The advance
  // is left at 0 for glyph() to fill in. If nothing can be loaded or rendered, the glyph comes
  // back without coverage.
  Glyph render(char32_t cp) {
    Glyph g;
    FT_Int32 flags = FT_LOAD_DEFAULT | (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
    // Hinting fits stems to an upright pixel grid, which would distort turned outlines.
    if (rotated) flags |= FT_LOAD_NO_HINTING;
    if (FT_Load_Char(face, cp, flags) != 0 && FT_Load_Char(face, 0, flags) != 0) return g;
    FT_GlyphSlot slot = face->glyph;
    // Both synthetic styles change the outline, so they come before rendering; emboldening also
    // widens the slot's advance, which glyph() reads later.
    if (embolden) FT_GlyphSlot_Embolden(slot);
    if (oblique) FT_GlyphSlot_Oblique(slot);
    if (FT_Render_Glyph(slot, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) return g;
    const FT_Bitmap& bm = slot->bitmap;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int32_t>(bm.width);
    g.height = static_cast<int32_t>(bm.rows);
    g.coverage.resize(static_cast<size_t>(g.width) * g.height);
    for (int32_t y = 0; y < g.height; ++y) {
      // The pitch is the signed distance in bytes between rows and can differ from the width
      // because of padding.
      const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
      for (int32_t x = 0; x < g.width; ++x) {
        // Monochrome rows hold eight pixels a byte, leftmost in the highest bit: pixel 10 is in
        // byte 1, shifted down by 5. Set bits become 255, so both modes yield the same coverage
        // format.
        uint8_t v = bm.pixel_mode == FT_PIXEL_MODE_MONO
                        ? ((row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0)
                        : row[x];
        g.coverage[static_cast<size_t>(y) * g.width + x] = v;
      }
    }
    return g;
  }
};

FontInstance::FontInstance(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
  // A negative value tells advance() that the width is not measured yet; 0 would pass for a real
  // advance.
  for (auto& kept : ascii_advances_) kept.store(-1, std::memory_order_relaxed);
}
FontInstance::~FontInstance() = default;
const FaceMetrics& FontInstance::metrics() const { return impl_->metrics; }
bool FontInstance::monochrome() const { return impl_->mono; }

// Looks the glyph up and renders it on first use. The lock is held throughout, so two threads
// cannot load into the same slot or render the same glyph twice.
const Glyph& FontInstance::glyph(char32_t cp) {
  std::lock_guard lock(impl_->mutex);
  auto it = impl_->glyphs.find(cp);
  if (it != impl_->glyphs.end()) return it->second;
  Glyph g = impl_->render(cp);
  if (impl_->rotated) {
    // The advance of a rotated run is the upright one; measured on an unrotated load.
    FT_Set_Transform(impl_->face, nullptr, nullptr);
    FT_Int32 flags = FT_LOAD_DEFAULT | (impl_->mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
    if (FT_Load_Char(impl_->face, cp, flags) == 0) {
      // Rounds from 1/64 pixel to whole pixels: 672 (10.5 pixels) gives 704 >> 6 = 11, and 670
      // gives 10.
      g.advance = static_cast<int32_t>((impl_->face->glyph->advance.x + 32) >> 6);
      // This second load is not emboldened, so the extra width is added by hand as one pixel.
      if (impl_->embolden && g.advance > 0) g.advance += 1;
    }
    // The rotation has to be put back, or the glyphs rendered after this one would come out
    // upright.
    FT_Set_Transform(impl_->face, &impl_->matrix, nullptr);
  } else {
    // Reads the slot that render() has just filled, so no other load may come between the two.
    g.advance = static_cast<int32_t>((impl_->face->glyph->advance.x + 32) >> 6);
  }
  return impl_->glyphs.emplace(cp, std::move(g)).first->second;
}

// Resolves the file, computes the size in pixels, and returns a live instance with the same key or
// builds a new one. The engine lock is held for the whole call, so equal requests from two threads
// end up with one instance.
std::shared_ptr<FontInstance> font_instance(const Font& font, double scale, int32_t angle_tenths) {
  Engine& e = engine();
  // Released after the lock: dropping the last reference closes a face, which takes the lock.
  std::shared_ptr<FontInstance> evicted;
  std::lock_guard lock(e.mutex);
  if (!e.library) return nullptr;
  // 600 and above selects the bold file; a weight of 500 still uses the regular one.
  bool bold = font.weight >= font_weight::SemiBold;
  std::string family = alias_family(font.face);
  FaceFile file = e.find_file(family, bold, font.italic);
  if (!file.ok) file = e.find_file("Liberation Sans", bold, font.italic);
  if (!file.ok) return nullptr;

  int32_t height = font.height == 0 ? 16 : static_cast<int32_t>(std::lround(font.height * scale));
  // A small scale can round the height to 0. Keeping the sign keeps its meaning: -1 at scale 0.3
  // stays an em height of 1 pixel.
  if (height == 0) height = font.height < 0 ? -1 : 1;
  int32_t width = static_cast<int32_t>(std::lround(std::abs(font.width) * scale));
  bool mono = font.quality == font_quality::NonAntialiased;
  // Brings the angle into 0..3599, negative ones included: -900 becomes 2700 and 3600 becomes 0.
  int angle = ((angle_tenths % 3600) + 3600) % 3600;
  // Built from the scaled sizes, so height -10 at scale 1.2 and height -12 at scale 1 share one
  // instance.
  auto key = std::make_tuple(file.path, file.index, height, width, angle, mono, font.italic, bold);
  auto found = e.instances.find(key);
  if (found != e.instances.end()) {
    if (auto live = found->second.lock()) return live;
  }

  auto impl = std::make_unique<FontInstance::Impl>();
  if (FT_New_Face(e.library, file.path.c_str(), file.index, &impl->face) != 0) return nullptr;
  FT_Face face = impl->face;
  // Faces without scalable outlines report 0 units per em, which would make the divisions below
  // fail.
  double upm = face->units_per_EM ? face->units_per_EM : 2048;
  TT_OS2* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  TT_HoriHeader* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  double win_ascent = os2 ? os2->usWinAscent : face->ascender;
  // FreeType gives the descender as a negative number, while the OS/2 value is positive; both end
  // up positive here.
  double win_descent = os2 ? os2->usWinDescent : -face->descender;
  if (win_ascent + win_descent <= 0) {
    win_ascent = upm * 0.9;
    win_descent = upm * 0.2;
  }
  // A positive height is the whole cell, so the em is what remains in proportion: height 22 with
  // 1000 units per em, ascent 900 and descent 200 gives 22 * 1000 / 1100 = 20.
  double em = height < 0 ? -height : height * upm / (win_ascent + win_descent);
  em = std::max(em, 1.0);
  double s = em / upm;
  double natural_ave = os2 ? os2->xAvgCharWidth * s : em * 0.5;
  double em_x = em;
  // Stretches only horizontally: with an em of 20 and a natural average width of 10, a requested
  // width of 5 gives a horizontal em of 10.
  if (width > 0 && natural_ave > 0) em_x = em * width / natural_ave;
  // Sizes are in 1/64 point, and at 72 dpi a point is one pixel.
  FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(std::lround(em_x * 64)),
                   static_cast<FT_F26Dot6>(std::lround(em * 64)), 72, 72);

  FaceMetrics& m = impl->metrics;
  m.em = round_to_int(em);
  m.ascent = round_to_int(win_ascent * s);
  // For a cell height the descent is the remainder, so the two add up exactly. With equal parts
  // and height 15, both would round from 7.5 to 8 and make 16; this gives 8 and 7.
  m.descent = height > 0 ? height - m.ascent : round_to_int(win_descent * s);
  m.internal_leading = m.ascent + m.descent - m.em;
  if (hhea) {
    // The face's own line spacing beyond the cell; when the cell is already taller, the result is
    // held at 0.
    double line = (hhea->Ascender - hhea->Descender + hhea->Line_Gap) - (win_ascent + win_descent);
    m.external_leading = std::max(0, round_to_int(line * s));
  }
  double sx = em_x / upm;
  m.ave_char_width =
      os2 ? std::max(1, round_to_int(os2->xAvgCharWidth * sx)) : round_to_int(em_x / 2);
  m.max_char_width = round_to_int((face->bbox.xMax - face->bbox.xMin) * sx);
  m.underline_offset = std::max(1, round_to_int(-face->underline_position * s));
  m.underline_thickness = std::max(1, round_to_int(face->underline_thickness * s));
  if (os2) {
    m.strike_offset = round_to_int(os2->yStrikeoutPosition * s);
    m.strike_thickness = std::max(1, round_to_int(os2->yStrikeoutSize * s));
  } else {
    m.strike_offset = m.ascent / 3;
  }
  bool face_bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
  bool face_italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
  // Styles are synthesised only where the file found lacks them, so a real bold face is not
  // thickened again.
  impl->embolden = bold && !face_bold;
  impl->oblique = font.italic && !face_italic;
  m.weight = font.weight == 0 ? font_weight::Normal : font.weight;
  m.italic = font.italic;
  m.pitch_and_family = FT_IS_FIXED_WIDTH(face) ? 0x30 : 0x26;  // fixed/modern, or variable/swiss
  impl->mono = mono;
  if (angle != 0) {
    // 1800 tenths are half a turn. The matrix is in 16.16 fixed point with y upwards, so 900 gives
    // xy = -0x10000 and yx = 0x10000, a quarter turn counter-clockwise.
    double rad = angle * M_PI / 1800.0;
    FT_Matrix mat;
    mat.xx = static_cast<FT_Fixed>(std::lround(std::cos(rad) * 0x10000));
    mat.xy = static_cast<FT_Fixed>(std::lround(-std::sin(rad) * 0x10000));
    mat.yx = static_cast<FT_Fixed>(std::lround(std::sin(rad) * 0x10000));
    mat.yy = static_cast<FT_Fixed>(std::lround(std::cos(rad) * 0x10000));
    impl->rotated = true;
    impl->matrix = mat;
    FT_Set_Transform(face, &mat, nullptr);
  }
  auto inst = std::make_shared<FontInstance>(std::move(impl));
  // Drops expired entries only, so the table can grow past 256 while that many instances are in
  // use.
  if (e.instances.size() > 256)
    std::erase_if(e.instances, [](auto& kv) { return kv.second.expired(); });
  e.instances[key] = inst;
  e.recent.push_back(inst);
  if (e.recent.size() > 16) {
    // Moved out rather than erased in place, so that a last reference is dropped after the lock is
    // released.
    evicted = std::move(e.recent.front());
    e.recent.erase(e.recent.begin());
  }
  return inst;
}

}  // namespace plat::gfx::detail

namespace plat::gfx {

// Goes through the same alias and lookup as font_instance but without its second try with
// Liberation Sans; the name is empty when the lookup fails.
std::string resolved_family(const Font& font) {
  auto& e = detail::engine();
  std::lock_guard lock(e.mutex);
  auto f = e.find_file(detail::alias_family(font.face), font.weight >= font_weight::SemiBold,
                       font.italic);
  return f.family;
}

}  // namespace plat::gfx
