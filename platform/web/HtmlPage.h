#pragma once
// An HTML page laid out and drawn by the system itself: the markup and style sheets are read
// with litehtml and drawn through a device context (plat::gfx), with the fonts and pictures of
// the drawing module. Nothing is fetched from a network: pictures and style sheets are read
// only from local files, named as relative paths (found beside the page), absolute paths or
// "file:" addresses; any other source is left out and listed in refused_sources().
//
// Scripts are never run. A link is only reported (link_at); what to do with it is the caller's.
//
// Not thread-safe: a page belongs to the thread that draws it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Color.h"
#include "platform/base/Geometry.h"

namespace plat::gfx {
class DeviceContext;
}

namespace plat::web {

class HtmlPage {
 public:
  // A page from its markup (UTF-8); relative sources are found in base_folder.
  static std::unique_ptr<HtmlPage> parse(std::string_view html, const std::string& base_folder);
  // A page from a file; null when the file cannot be read.
  static std::unique_ptr<HtmlPage> load(const std::string& path);

  ~HtmlPage();
  HtmlPage(const HtmlPage&) = delete;
  HtmlPage& operator=(const HtmlPage&) = delete;

  // Lays the page out for a width in pixels; answers the page's height. The work a page may take
  // grows with its size (its markup and the style sheets it reads): a page that asks more is
  // given up (too_complex()), and the work is counted before it is done, so that a page is shown
  // or given up at once whatever its depth. The work is counted by kind (style_work(),
  // layout_work(), line_work()): the styling at parse (and again when a new width or a pointed
  // link restyles the page), and each layout (tables nested in tables lay each level out again
  // for every pass over its parent's cells).
  int32_t layout(int32_t width);
  // Whether the page's styling or its last layout was given up, or the page's elements lie too
  // deep (a thousand levels) for it to be built at all. Such a page has no size and no links, and
  // draws only its background; its viewer says why.
  bool too_complex() const;
  // A kind of work the page took, beside the most it may take.
  struct Work {
    uint64_t spent = 0;
    uint64_t allowance = 0;
  };
  // The styling so far: each element a property was looked up at, each selector tried on an
  // element and each ancestor a selector looked through. Its allowance is that of one styling.
  Work style_work() const;
  // The last layout: each element laid out, with the children each walked.
  Work layout_work() const;
  // The last layout's look-ups of a line's edges and floats: each element they went through.
  Work line_work() const;
  // The laid-out page's size.
  Size size() const;
  // Paints the page, scrolled by `scroll`, into the rectangle `to` of the context: the rectangle
  // is first filled with `background`, then the page is drawn over it.
  void draw(gfx::DeviceContext& dc, const Rect& to, Point scroll, Color background);
  // The address of the link at a point of the laid-out page, as the page writes it; empty when
  // the point is on no link.
  std::string link_at(Point page_point);

  // The page's title (its <title>), empty when it has none.
  const std::string& title() const;
  // The local picture files the page shows, and the sources it asked for and was refused.
  std::vector<std::string> loaded_images() const;
  const std::vector<std::string>& refused_sources() const;

 private:
  struct Impl;
  explicit HtmlPage(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The text with &, <, >, " and ' written as character references, fit for an element's content
// or a quoted attribute value.
std::string escape_html(std::string_view text);

// The local file an address names, resolved against base_folder: a relative or absolute path
// or a "file:" address; a fragment or query is left out and percent escapes are decoded. Empty for
// an address of any other scheme (http:, javascript:, data:, ...) and for a network share
// ("//host/...", "\\host\...").
std::string local_file_of(std::string_view address, const std::string& base_folder);

}  // namespace plat::web
