/*
 * Lists font families by asking fontconfig for the scalable fonts and collecting the first family
 * name of each. Fontconfig is initialised once, on the first call, and later calls reuse that
 * result, even a failed one.
 */
#include "platform/gfx/FontFamilies.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>

namespace plat::gfx {

std::vector<std::string> installed_font_families() {
  std::vector<std::string> families;
  // Fontconfig keeps its configuration until told to let go, once, at exit.
  static const bool ready = [] {
    const bool ok = FcInit() == FcTrue;
    if (ok) std::atexit([] { FcFini(); });
    return ok;
  }();
  if (!ready) return families;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fonts = pattern && objects ? FcFontList(nullptr, pattern, objects) : nullptr;
  if (fonts) {
    for (int i = 0; i < fonts->nfont; ++i) {
      FcChar8* family = nullptr;
      // The name belongs to the font set, so it is copied before the set is destroyed.
      if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch && family)
        families.emplace_back(reinterpret_cast<const char*>(family));
    }
    FcFontSetDestroy(fonts);
  }
  if (objects) FcObjectSetDestroy(objects);
  if (pattern) FcPatternDestroy(pattern);
  std::sort(families.begin(), families.end());
  // unique() removes only neighbours, hence the sort before it; regular and bold files of a family
  // give the same name.
  families.erase(std::unique(families.begin(), families.end()), families.end());
  return families;
}

}  // namespace plat::gfx
