#include "platform/web/HtmlPage.h"

#include <litehtml/litehtml.h>

// The library's element headers need its main header first.
#include <litehtml/el_anchor.h>
#include <litehtml/el_base.h>
#include <litehtml/el_body.h>
#include <litehtml/el_break.h>
#include <litehtml/el_div.h>
#include <litehtml/el_font.h>
#include <litehtml/el_image.h>
#include <litehtml/el_link.h>
#include <litehtml/el_para.h>
#include <litehtml/el_script.h>
#include <litehtml/el_style.h>
#include <litehtml/el_table.h>
#include <litehtml/el_td.h>
#include <litehtml/el_title.h>
#include <litehtml/el_tr.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <type_traits>
#include <unordered_map>

#include "platform/files/WholeFile.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/ImageFile.h"
#include "platform/gfx/RasterOp.h"

namespace plat::web {

namespace {

namespace fs = std::filesystem;

// What every page starts from: the display kinds and spacing of the elements a browser gives
// them without a style sheet.
constexpr const char* kMasterCss = R"css(
html, address, blockquote, body, dd, div, dl, dt, fieldset, form, frame, frameset, h1, h2, h3,
h4, h5, h6, noframes, ol, p, ul, center, dir, hr, menu, pre, header, footer, section, article,
nav, aside, main, figure, figcaption { display: block; }
li { display: list-item; }
head, script, style, title, link, meta, noscript, template { display: none; }
table { display: table; border-spacing: 2px; }
tr { display: table-row; }
thead { display: table-header-group; }
tbody { display: table-row-group; }
tfoot { display: table-footer-group; }
col { display: table-column; }
colgroup { display: table-column-group; }
td, th { display: table-cell; padding: 1px; vertical-align: inherit; }
caption { display: table-caption; text-align: center; }
th { font-weight: bold; text-align: center; }
body { margin: 8px; }
h1 { font-size: 2em; margin: .67em 0; font-weight: bold; }
h2 { font-size: 1.5em; margin: .75em 0; font-weight: bold; }
h3 { font-size: 1.17em; margin: .83em 0; font-weight: bold; }
h4, p, blockquote, ul, fieldset, form, ol, dl, dir, menu { margin: 1.12em 0; }
h4 { font-weight: bold; }
h5 { font-size: .83em; margin: 1.5em 0; font-weight: bold; }
h6 { font-size: .75em; margin: 1.67em 0; font-weight: bold; }
b, strong { font-weight: bold; }
i, em, cite, var, address { font-style: italic; }
pre, tt, code, kbd, samp { font-family: monospace; }
pre { white-space: pre; }
big { font-size: 1.17em; }
small, sub, sup { font-size: .83em; }
sub { vertical-align: sub; }
sup { vertical-align: super; }
s, strike, del { text-decoration: line-through; }
u, ins { text-decoration: underline; }
ol, ul, dir, menu, dd { margin-left: 40px; }
ol { list-style-type: decimal; }
ul { list-style-type: disc; }
center { text-align: center; }
a:link, a:visited { color: #0000EE; text-decoration: underline; cursor: pointer; }
hr { border: 1px inset; margin: .5em 0; }
img { display: inline-block; }
br { display: block; }
)css";

Color color_of(const litehtml::web_color& c) { return rgb(c.red, c.green, c.blue); }

// A page's numbers (sizes, margins, spans) may be anything its markup says, and the library adds
// them up in plain ints: a box is taken in 64 bits and kept within what a context draws, so that
// no edge, width or height is computed past the ends of an int.
constexpr int64_t kFarthestEdge = int64_t{1} << 28;

int32_t edge_of(int64_t value) {
  return static_cast<int32_t>(std::clamp(value, -kFarthestEdge, kFarthestEdge));
}

Rect rect_of(int64_t x, int64_t y, int64_t width, int64_t height) {
  return {edge_of(x), edge_of(y), edge_of(x + width), edge_of(y + height)};
}

Rect rect_of(const litehtml::position& p) { return rect_of(p.x, p.y, p.width, p.height); }

bool has_scheme(std::string_view address, std::string* scheme) {
  // A scheme is letters, digits, '+', '-' or '.' before a ':', starting with a letter; a
  // single letter is a drive ("C:\...").
  const size_t colon = address.find(':');
  if (colon == std::string_view::npos || colon < 2) return false;
  if (!std::isalpha(static_cast<unsigned char>(address[0]))) return false;
  for (size_t i = 0; i < colon; ++i) {
    const char c = address[i];
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') {
      return false;
    }
  }
  if (scheme) {
    scheme->assign(address.substr(0, colon));
    for (char& c : *scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return true;
}

std::string percent_decoded(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() &&
        std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out.push_back(static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// A page or style sheet: a plain file of a page's size, else nothing (*ok false).
std::string read_text(const std::string& path, bool* ok) {
  std::optional<std::string> text = files::read_whole_file(path, files::whole_file_limit::kPage);
  *ok = text.has_value();
  return text ? std::move(*text) : std::string();
}

// How deep the elements of a page may lie. The library builds, lays out and draws the element
// tree by recursion, one call (or several) per level, so a page nested many thousand levels deep
// (a damaged file, a generator gone wrong) would overflow the stack. No page a person reads comes
// near this depth.
constexpr size_t kDeepestNesting = 1000;

// Whether the elements of a markup may lie deeper than kDeepestNesting. The depth is counted from
// the tags as written: each start tag opens a level and each end tag closes one, except the tags
// that are never containers (<br>, <img>, ...) and those whose end may be left out (<p>, <li>,
// <td>, ...), which a following sibling closes without a tag. Comments, declarations and the text
// of scripts, styles and titles hold no elements. The parser's tree may lie deeper than the
// count: those left open hold what follows them (a table whose cell is never closed holds the
// next table four levels down, with its body, row and cell), up to eight levels for one counted,
// which the library's recursion still takes.
bool nested_too_deeply(std::string_view html) {
  static constexpr std::string_view kLeaves[] = {
      "area", "base",  "br",     "col",   "embed", "hr",     "img",      "input",   "link",
      "meta", "param", "source", "track", "wbr",   "p",      "li",       "dt",      "dd",
      "td",   "th",    "tr",     "tbody", "thead", "tfoot",  "colgroup", "option",  "optgroup",
      "rb",   "rt",    "rp",     "image", "frame", "keygen", "basefont", "bgsound", "isindex"};
  static constexpr std::string_view kRawText[] = {
      "script", "style", "title", "textarea", "xmp", "iframe", "noembed", "noframes", "plaintext"};
  const auto lowered = [](std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
  };
  size_t depth = 0;
  size_t at = 0;
  while ((at = html.find('<', at)) != std::string_view::npos) {
    ++at;
    if (at >= html.size()) break;
    if (html.compare(at, 3, "!--") == 0) {
      const size_t end = html.find("-->", at + 3);
      if (end == std::string_view::npos) break;
      at = end + 3;
      continue;
    }
    const bool closing = html[at] == '/';
    const size_t name_at = closing ? at + 1 : at;
    if (name_at >= html.size() || !std::isalpha(static_cast<unsigned char>(html[name_at]))) {
      continue;
    }
    size_t name_end = name_at;
    while (name_end < html.size() && std::isalnum(static_cast<unsigned char>(html[name_end]))) {
      ++name_end;
    }
    const std::string name = lowered(html.substr(name_at, name_end - name_at));
    // The end of the tag, past quoted attribute values.
    size_t end = name_end;
    char quote = 0;
    for (; end < html.size(); ++end) {
      const char c = html[end];
      if (quote != 0) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        break;
      }
    }
    if (end >= html.size()) break;
    at = end + 1;
    if (std::find(std::begin(kLeaves), std::end(kLeaves), name) != std::end(kLeaves)) continue;
    if (closing) {
      depth -= depth > 0 ? 1 : 0;
      continue;
    }
    if (html[end - 1] == '/') continue;
    if (std::find(std::begin(kRawText), std::end(kRawText), name) != std::end(kRawText)) {
      // Up to the element's own end tag, found ignoring case.
      const std::string closer = "</" + name;
      size_t found = at;
      for (; found + closer.size() <= html.size(); ++found) {
        if (html[found] == '<' && lowered(html.substr(found, closer.size())) == closer) break;
      }
      at = found;
      continue;
    }
    if (++depth > kDeepestNesting) return true;
  }
  return false;
}

// What a piece of work on a page may spend: the styling of its elements, or one layout. Both
// grow with the page's depth as well as its size. An element that does not set a property the
// library looks up (its colour, font, spacing, ...) takes its parent's, which asks its own parent
// in turn, up to the root; a selector naming an ancestor looks through the ancestors. And the
// library lays a table's cells out several times (for their narrowest width, their widest, then
// the width they get), and a table inside a cell again each time, so tables nested in tables
// multiply the work by each level. The work is counted before each step is taken; the allowance
// grows with the page's size, and once it is spent the work under way ends after a walk of the
// elements it has started, long before the person notices.
class WorkBudget {
 public:
  // Every page may take `floor` units of work, and `per_byte` more for each byte of its markup
  // and style sheets.
  WorkBudget(uint64_t floor, uint64_t per_byte) : floor_(floor), per_byte_(per_byte) {}

  void set_page_size(uint64_t bytes) { allowance_ = floor_ + per_byte_ * bytes; }
  void start() {
    spent_ = 0;
    exhausted_ = false;
  }
  // Takes `units` of work; false once the allowance is spent.
  bool spend(uint64_t units) {
    if (exhausted_ || spent_ >= allowance_) {
      exhausted_ = true;
      return false;
    }
    spent_ += units;
    return true;
  }
  uint64_t spent() const { return spent_; }
  uint64_t allowance() const { return allowance_; }
  bool exhausted() const { return exhausted_; }

 private:
  uint64_t floor_;
  uint64_t per_byte_;
  uint64_t allowance_ = floor_;
  uint64_t spent_ = 0;
  bool exhausted_ = false;
};

// The styling of a page: its budget, counted as a unit for each element a property is looked up
// at, each selector tried on an element and each ancestor a selector looks through; and the
// inherited values kept while a pass over the page runs.
//
// Without them a look-up at an element n levels deep asks its n ancestors, for every element and
// property: a page nested a few thousand levels deep takes seconds. So a look-up that had to go
// far (kFarLookUp ancestors or more) keeps its answer at the element it started from, for the
// rest of the pass: the next look-up of the property below that element stops there, and each
// goes up a few levels at most, whatever the page's depth.
//
// The answers are kept only while a pass runs, over which nothing they were taken from changes.
// A styling pass styles an element before its children, and reads the element's own style
// (which it may change) first. A reading pass (a layout, a drawing) changes no style; a styling
// that starts within it forgets what the reading kept, and so does whatever else sets a style.
class StyleWork {
 public:
  static constexpr uint64_t kFloor = 1000000;
  static constexpr uint64_t kPerByte = 64;
  static constexpr uint64_t kFarLookUp = 8;
  // The property names whose answers are kept, at most; past them a look-up goes all the way.
  static constexpr size_t kMostNames = 512;

  WorkBudget budget{kFloor, kPerByte};
  // Set once a styling ran out of its allowance: the page's styles are not all known.
  bool incomplete = false;

  // A new styling (the page's first, or a restyling), with an allowance of its own.
  void start() {
    earlier_ += budget.spent();
    budget.start();
  }
  bool spend(uint64_t units) {
    if (budget.spend(units)) return true;
    incomplete = true;
    return false;
  }
  // The work of every styling so far.
  uint64_t work() const { return earlier_ + budget.spent(); }

  enum class Pass { kNone, kStyling, kReading };

  // A styling pass, unless one runs; answers the pass it runs within, to be given back to
  // end_styling.
  Pass begin_styling() {
    const Pass outer = pass_;
    if (outer != Pass::kStyling) {
      kept_.clear();
      pass_ = Pass::kStyling;
    }
    return outer;
  }
  void end_styling(Pass outer) {
    if (outer == Pass::kStyling) return;
    kept_.clear();
    pass_ = outer;
  }
  // A reading pass, unless a pass runs; whether it began one.
  bool begin_reading() {
    if (pass_ != Pass::kNone) return false;
    pass_ = Pass::kReading;
    return true;
  }
  void end_reading() {
    kept_.clear();
    pass_ = Pass::kNone;
  }
  void styles_changed() {
    if (!kept_.empty()) kept_.clear();
  }

  // The value of a property that `asking` does not set itself, as its parent gives it: null when
  // no ancestor sets it.
  const char* from_parent(const litehtml::element& asking, const litehtml::element& parent,
                          const char* name, bool inherited) {
    // Only an element with children is asked again for the same property.
    const std::optional<uint16_t> id =
        pass_ != Pass::kNone && asking.get_children_count() > 0 ? name_id(name) : std::nullopt;
    if (id) {
      auto found = kept_.find(&asking);
      if (found != kept_.end()) {
        for (const Kept& kept : found->second) {
          if (kept.name == *id && kept.inherited == inherited) return kept.value;
        }
      }
    }
    const uint64_t before = budget.spent();
    const char* value = parent.get_style_property(name, inherited, nullptr);
    if (id && !budget.exhausted() && budget.spent() - before >= kFarLookUp) {
      kept_[&asking].push_back({*id, inherited, value});
    }
    return value;
  }

 private:
  struct Kept {
    uint16_t name;
    bool inherited;
    const char* value;
  };

  std::optional<uint16_t> name_id(const char* name) {
    const std::string_view text(name);
    auto found = name_ids_.find(text);
    if (found != name_ids_.end()) return found->second;
    if (names_.size() >= kMostNames) return std::nullopt;
    const auto id = static_cast<uint16_t>(names_.size());
    name_ids_.emplace(names_.emplace_back(text), id);
    return id;
  }

  uint64_t earlier_ = 0;
  Pass pass_ = Pass::kNone;
  std::unordered_map<const litehtml::element*, std::vector<Kept>> kept_;
  std::deque<std::string> names_;  // a deque keeps each name where the ids' keys point
  std::unordered_map<std::string_view, uint16_t> name_ids_;
};

// A reading pass over a page while it lives (a layout, a drawing).
class ReadingPass {
 public:
  explicit ReadingPass(StyleWork& styles) : styles_(styles), began_(styles.begin_reading()) {}
  ~ReadingPass() {
    if (began_) styles_.end_reading();
  }
  ReadingPass(const ReadingPass&) = delete;
  ReadingPass& operator=(const ReadingPass&) = delete;

 private:
  StyleWork& styles_;
  bool began_;
};

// The work of one page: its styling; and its layout, counted as the elements laid out with the
// children each of them walks, and apart from them (a step costs far less) as the elements gone
// through by the look-ups of a line's edges and floats, which go up to the element holding the
// floats (a table cell, the body): in a page many levels deep, up to the depth for every line.
struct PageWork {
  StyleWork styles;
  WorkBudget layout{1000000, 8};
  WorkBudget lines{8000000, 64};

  void set_page_size(uint64_t bytes) {
    styles.budget.set_page_size(bytes);
    layout.set_page_size(bytes);
    lines.set_page_size(bytes);
  }
  void start_layout() {
    layout.start();
    lines.start();
  }
  bool layout_given_up() const { return layout.exhausted() || lines.exhausted(); }
};

// An element of the library whose styling and layouts are paid from the page's work. A property
// is looked up as the library does it (the element's own value, else, when it is inherited or
// set to "inherit", its parent's), through the answers kept by the styling under way. Once the
// allowance is spent an element looks nothing up (each property takes its default), matches no
// selector and lays out nothing.
template <class Element>
class Budgeted final : public Element {
 public:
  Budgeted(const std::shared_ptr<litehtml::document>& document, PageWork& work)
      : Element(document), work_(work) {}

  const char* get_style_property(const char* name, bool inherited, const char* def) const override {
    if (!work_.styles.spend(1)) return def;
    // A script's or style's element holds no style of its own.
    if constexpr (!std::is_base_of_v<litehtml::html_tag, Element>) {
      return Element::get_style_property(name, inherited, def);
    } else {
      const char* own = this->m_style.get_property(name);
      const bool inherits = own != nullptr && litehtml::t_strcasecmp(own, "inherit") == 0;
      if (own != nullptr && !inherits) return own;
      const litehtml::element::ptr parent = this->parent();
      if (!parent) return own != nullptr ? own : def;
      if (own == nullptr && !inherited) return def;
      const char* value = work_.styles.from_parent(*this, *parent, name, inherited);
      return value != nullptr ? value : def;
    }
  }

  int select(const litehtml::css_selector& selector, bool apply_pseudo) override {
    if (!work_.styles.spend(1)) return litehtml::select_no_match;
    return Element::select(selector, apply_pseudo);
  }

  litehtml::element::ptr find_ancestor(const litehtml::css_selector& selector, bool apply_pseudo,
                                       bool* is_pseudo) override {
    if (!work_.styles.spend(1)) return nullptr;
    return Element::find_ancestor(selector, apply_pseudo, is_pseudo);
  }

  void parse_styles(bool is_reparse) override {
    const StyleWork::Pass outer = work_.styles.begin_styling();
    Element::parse_styles(is_reparse);
    work_.styles.end_styling(outer);
  }

  // What sets an element's own style outside a pass.
  void apply_stylesheet(const litehtml::css& stylesheet) override {
    work_.styles.styles_changed();
    Element::apply_stylesheet(stylesheet);
    work_.styles.styles_changed();
  }
  void refresh_styles() override {
    work_.styles.styles_changed();
    Element::refresh_styles();
    work_.styles.styles_changed();
  }
  void parse_attributes() override {
    work_.styles.styles_changed();
    Element::parse_attributes();
    work_.styles.styles_changed();
  }
  void add_style(const litehtml::tstring& style, const litehtml::tstring& baseurl) override {
    work_.styles.styles_changed();
    Element::add_style(style, baseurl);
    work_.styles.styles_changed();
  }
  bool find_styles_changes(litehtml::position::vector& redraw_boxes, int x, int y) override {
    work_.styles.styles_changed();
    const bool changed = Element::find_styles_changes(redraw_boxes, x, y);
    work_.styles.styles_changed();
    return changed;
  }

  // The look-ups of a line's edges and floats, each level of their way up paid; once the
  // allowance is spent a line has no floats beside it.
  int get_floats_height(litehtml::element_float el_float) const override {
    if (!work_.lines.spend(1)) return 0;
    return Element::get_floats_height(el_float);
  }
  int get_left_floats_height() const override {
    if (!work_.lines.spend(1)) return 0;
    return Element::get_left_floats_height();
  }
  int get_right_floats_height() const override {
    if (!work_.lines.spend(1)) return 0;
    return Element::get_right_floats_height();
  }
  int get_line_left(int y) override {
    if (!work_.lines.spend(1)) return 0;
    return Element::get_line_left(y);
  }
  int get_line_right(int y, int def_right) override {
    if (!work_.lines.spend(1)) return def_right;
    return Element::get_line_right(y, def_right);
  }
  void get_line_left_right(int y, int def_right, int& ln_left, int& ln_right) override {
    if (!work_.lines.spend(1)) {
      ln_left = 0;
      ln_right = def_right;
      return;
    }
    Element::get_line_left_right(y, def_right, ln_left, ln_right);
  }
  void add_float(const litehtml::element::ptr& el, int x, int y) override {
    if (!work_.lines.spend(1)) return;
    Element::add_float(el, x, y);
  }
  void update_floats(int dy, const litehtml::element::ptr& parent) override {
    if (!work_.lines.spend(1)) return;
    Element::update_floats(dy, parent);
  }
  int find_next_line_top(int top, int width, int def_right) override {
    if (!work_.lines.spend(1)) return top;
    return Element::find_next_line_top(top, width, def_right);
  }

  int render(int x, int y, int max_width, bool second_pass) override {
    if (!work_.layout.spend(1 + this->get_children_count())) return 0;
    return Element::render(x, y, max_width, second_pass);
  }

  int render_inline(const litehtml::element::ptr& container, int max_width) override {
    if (!work_.layout.spend(1 + this->get_children_count())) return 0;
    return Element::render_inline(container, max_width);
  }

 private:
  PageWork& work_;
};

template <class Element>
std::shared_ptr<litehtml::element> budgeted(const std::shared_ptr<litehtml::document>& document,
                                            PageWork& work) {
  return std::make_shared<Budgeted<Element>>(document, work);
}

// The fonts, pictures and drawing of one page.
class Container final : public litehtml::document_container {
 public:
  explicit Container(std::string base_folder) : base_folder_(std::move(base_folder)) {
    measure_.select_bitmap(gfx::Bitmap::create({1, 1}));
  }

  std::string base_folder_;
  std::string title_;
  std::string clicked_;
  std::vector<std::string> refused_;
  std::set<std::string> refused_set_;
  // Pictures by file, and by the source and base folder a page names them with.
  std::map<std::string, std::shared_ptr<gfx::Bitmap>> images_;
  using SourceMap = std::map<std::string, std::shared_ptr<gfx::Bitmap>, std::less<>>;
  std::map<std::string, SourceMap, std::less<>> sources_;
  // The work the page may take grows with its markup and the style sheets it reads.
  PageWork work_;
  uint64_t page_bytes_ = 0;
  // The style sheets a page reads, with their imports, and their bytes together.
  static constexpr size_t kMostStyleSheets = 64;
  size_t sheets_read_ = 0;
  uint64_t sheet_bytes_read_ = 0;
  std::map<litehtml::uint_ptr, gfx::Font> fonts_;
  litehtml::uint_ptr next_font_ = 1;
  gfx::DeviceContext measure_;
  gfx::DeviceContext* dc_ = nullptr;  // while the page draws
  Rect client_{0, 0, 800, 600};
  std::vector<int32_t> clip_saves_;

  // The picture a source names, read once: a layout asks for each picture at every pass over
  // it, so a source is resolved, refused or read only the first time, and found again by its
  // text after that.
  std::shared_ptr<gfx::Bitmap> image(const char* src, const char* baseurl) {
    const std::string_view source = src ? src : "";
    const std::string_view base =
        baseurl && *baseurl ? std::string_view(baseurl) : std::string_view(base_folder_);
    auto folder = sources_.find(base);
    if (folder == sources_.end()) folder = sources_.emplace(base, SourceMap()).first;
    auto known = folder->second.find(source);
    if (known != folder->second.end()) return known->second;
    known = folder->second.emplace(source, nullptr).first;
    const std::string path = local_file_of(source, std::string(base));
    if (path.empty()) {
      if (!source.empty() && refused_set_.emplace(source).second) refused_.emplace_back(source);
      return nullptr;
    }
    auto found = images_.find(path);
    if (found == images_.end()) found = images_.emplace(path, gfx::load_picture(path)).first;
    known->second = found->second;
    return found->second;
  }

  // --- fonts and text
  litehtml::uint_ptr create_font(const char* face_names, int size, int weight,
                                 litehtml::font_style italic, unsigned int decoration,
                                 litehtml::font_metrics* fm) override {
    gfx::Font font;
    font.face = first_face(face_names ? face_names : "");
    font.height = -std::max(size, 1);
    font.weight = weight;
    font.italic = italic == litehtml::fontStyleItalic;
    font.underline = (decoration & litehtml::font_decoration_underline) != 0;
    font.strike_out = (decoration & litehtml::font_decoration_linethrough) != 0;
    const litehtml::uint_ptr id = next_font_++;
    fonts_[id] = font;
    if (fm) {
      measure_.select_font(font);
      const gfx::TextMetrics tm = measure_.text_metrics();
      fm->ascent = tm.ascent;
      fm->descent = tm.descent;
      fm->height = tm.height;
      fm->x_height = measure_.text_extent("x").cy / 2;
      fm->draw_spaces = font.underline || font.strike_out;
    }
    return id;
  }

  static std::string first_face(std::string_view names) {
    std::string face(names.substr(0, names.find(',')));
    face.erase(std::remove(face.begin(), face.end(), '"'), face.end());
    face.erase(std::remove(face.begin(), face.end(), '\''), face.end());
    while (!face.empty() && std::isspace(static_cast<unsigned char>(face.front())))
      face.erase(0, 1);
    while (!face.empty() && std::isspace(static_cast<unsigned char>(face.back()))) face.pop_back();
    std::string lower = face;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.empty() || lower == "sans-serif") return "Arial";
    if (lower == "serif") return "Times New Roman";
    if (lower == "monospace") return "Courier New";
    return face;
  }

  void delete_font(litehtml::uint_ptr font) override { fonts_.erase(font); }

  int text_width(const char* text, litehtml::uint_ptr font) override {
    auto found = fonts_.find(font);
    if (found == fonts_.end() || text == nullptr) return 0;
    measure_.select_font(found->second);
    return measure_.text_extent(text).cx;
  }

  void draw_text(litehtml::uint_ptr hdc, const char* text, litehtml::uint_ptr font,
                 litehtml::web_color color, const litehtml::position& pos) override {
    auto* dc = reinterpret_cast<gfx::DeviceContext*>(hdc);
    auto found = fonts_.find(font);
    if (dc == nullptr || text == nullptr || found == fonts_.end()) return;
    dc->select_font(found->second);
    dc->set_bk_mode(gfx::BkMode::Transparent);
    dc->set_text_color(color_of(color));
    dc->text_out({pos.x, pos.y}, text);
  }

  int pt_to_px(int pt) const override { return pt * 96 / 72; }
  int get_default_font_size() const override { return 16; }
  const char* get_default_font_name() const override { return "Times New Roman"; }

  void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override {
    auto* dc = reinterpret_cast<gfx::DeviceContext*>(hdc);
    if (dc == nullptr) return;
    const Rect box = rect_of(marker.pos);
    const Color c = color_of(marker.color);
    switch (marker.marker_type) {
      case litehtml::list_style_type_disc:
      case litehtml::list_style_type_circle:
        dc->select_brush(marker.marker_type == litehtml::list_style_type_disc ? gfx::Brush::solid(c)
                                                                              : gfx::Brush::null());
        dc->select_pen(gfx::Pen::solid(c));
        dc->ellipse(box);
        break;
      case litehtml::list_style_type_square:
        dc->fill_solid_rect(box, c);
        break;
      default: {
        auto found = fonts_.find(marker.font);
        if (found == fonts_.end()) break;
        const std::string text = std::to_string(marker.index) + ".";
        dc->select_font(found->second);
        const Size extent = dc->text_extent(text);
        dc->set_bk_mode(gfx::BkMode::Transparent);
        dc->set_text_color(c);
        dc->text_out({box.right - extent.cx, box.bottom - extent.cy}, text);
        break;
      }
    }
  }

  // --- pictures and boxes
  void load_image(const char* src, const char* baseurl, bool) override { image(src, baseurl); }

  void get_image_size(const char* src, const char* baseurl, litehtml::size& sz) override {
    auto picture = image(src, baseurl);
    sz.width = picture ? picture->width() : 0;
    sz.height = picture ? picture->height() : 0;
  }

  void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override {
    auto* dc = reinterpret_cast<gfx::DeviceContext*>(hdc);
    if (dc == nullptr) return;
    const Rect clip = rect_of(bg.clip_box);
    if (bg.color.alpha != 0) dc->fill_solid_rect(clip, color_of(bg.color));
    if (bg.image.empty()) return;
    auto picture = image(bg.image.c_str(), bg.baseurl.c_str());
    if (!picture || bg.image_size.width <= 0 || bg.image_size.height <= 0) return;
    const Rect at =
        rect_of(bg.position_x, bg.position_y, bg.image_size.width, bg.image_size.height);
    dc->save();
    dc->intersect_clip_rect(clip);
    if (picture->has_alpha()) {
      dc->alpha_blend(at, *picture, picture->rect(), 255);
    } else {
      dc->set_stretch_blt_mode(gfx::StretchMode::Halftone);
      dc->stretch_blt(at, *picture, picture->rect(), gfx::rop::SrcCopy);
    }
    dc->restore();
  }

  void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders,
                    const litehtml::position& p, bool) override {
    auto* dc = reinterpret_cast<gfx::DeviceContext*>(hdc);
    if (dc == nullptr) return;
    const auto shown = [](const litehtml::border& b) {
      return b.width > 0 && b.style != litehtml::border_style_none &&
             b.style != litehtml::border_style_hidden;
    };
    const Rect box = rect_of(p);
    if (shown(borders.top)) {
      dc->fill_solid_rect(
          {box.left, box.top, box.right, edge_of(int64_t{box.top} + borders.top.width)},
          color_of(borders.top.color));
    }
    if (shown(borders.bottom)) {
      dc->fill_solid_rect(
          {box.left, edge_of(int64_t{box.bottom} - borders.bottom.width), box.right, box.bottom},
          color_of(borders.bottom.color));
    }
    if (shown(borders.left)) {
      dc->fill_solid_rect(
          {box.left, box.top, edge_of(int64_t{box.left} + borders.left.width), box.bottom},
          color_of(borders.left.color));
    }
    if (shown(borders.right)) {
      dc->fill_solid_rect(
          {edge_of(int64_t{box.right} - borders.right.width), box.top, box.right, box.bottom},
          color_of(borders.right.color));
    }
  }

  // --- the page
  void set_caption(const char* caption) override { title_ = caption ? caption : ""; }
  void set_base_url(const char* base) override {
    // A <base> may only point into the local file system.
    const std::string folder = local_file_of(base ? base : "", base_folder_);
    if (!folder.empty()) base_folder_ = folder;
  }
  void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
  void on_anchor_click(const char* url, const litehtml::element::ptr&) override {
    clicked_ = url ? url : "";
  }
  void set_cursor(const char*) override {}
  void transform_text(std::string& text, litehtml::text_transform tt) override {
    if (tt == litehtml::text_transform_uppercase) {
      for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    } else if (tt == litehtml::text_transform_lowercase) {
      for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  void import_css(std::string& text, const std::string& url, std::string& baseurl) override {
    const std::string path = local_file_of(url, baseurl.empty() ? base_folder_ : baseurl);
    if (path.empty()) {
      refused_.push_back(url);
      return;
    }
    // The library reads an imported sheet's own imports before it returns, so a sheet that
    // imports itself (or two that import each other) would be read without end: a page reads a
    // bounded number of sheets and bytes of them, and refuses those past the bound.
    if (sheets_read_ >= kMostStyleSheets || sheet_bytes_read_ >= files::whole_file_limit::kPage) {
      refused_.push_back(url);
      return;
    }
    ++sheets_read_;
    bool ok = false;
    text = read_text(path, &ok);
    if (text.size() > files::whole_file_limit::kPage - sheet_bytes_read_) {
      text.clear();
      refused_.push_back(url);
    }
    sheet_bytes_read_ += text.size();
    work_.set_page_size(page_bytes_ + sheet_bytes_read_);
    baseurl = fs::path(path).parent_path().string();
  }
  void set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool,
                bool) override {
    if (dc_ == nullptr) return;
    clip_saves_.push_back(dc_->save());
    dc_->intersect_clip_rect(rect_of(pos));
  }
  void del_clip() override {
    if (dc_ == nullptr || clip_saves_.empty()) return;
    dc_->restore(clip_saves_.back());
    clip_saves_.pop_back();
  }
  void get_client_rect(litehtml::position& client) const override {
    client = litehtml::position(0, 0, client_.width(), client_.height());
  }
  // The elements the library would make for each tag, paid from the layout budget. A list item
  // keeps the library's own element (it numbers its marker); its children are paid for.
  std::shared_ptr<litehtml::element> create_element(
      const char* tag, const litehtml::string_map&,
      const std::shared_ptr<litehtml::document>& document) override {
    const std::string_view name = tag ? tag : "";
    if (name == "li") return nullptr;
    if (name == "br") return budgeted<litehtml::el_break>(document, work_);
    if (name == "p") return budgeted<litehtml::el_para>(document, work_);
    if (name == "img") return budgeted<litehtml::el_image>(document, work_);
    if (name == "table") return budgeted<litehtml::el_table>(document, work_);
    if (name == "td" || name == "th") return budgeted<litehtml::el_td>(document, work_);
    if (name == "link") return budgeted<litehtml::el_link>(document, work_);
    if (name == "title") return budgeted<litehtml::el_title>(document, work_);
    if (name == "a") return budgeted<litehtml::el_anchor>(document, work_);
    if (name == "tr") return budgeted<litehtml::el_tr>(document, work_);
    if (name == "style") return budgeted<litehtml::el_style>(document, work_);
    if (name == "base") return budgeted<litehtml::el_base>(document, work_);
    if (name == "body") return budgeted<litehtml::el_body>(document, work_);
    if (name == "div") return budgeted<litehtml::el_div>(document, work_);
    if (name == "script") return budgeted<litehtml::el_script>(document, work_);
    if (name == "font") return budgeted<litehtml::el_font>(document, work_);
    return budgeted<litehtml::html_tag>(document, work_);
  }
  void get_media_features(litehtml::media_features& media) const override {
    media.type = litehtml::media_type_screen;
    media.width = media.device_width = client_.width();
    media.height = media.device_height = client_.height();
    media.color = 8;
    media.monochrome = 0;
    media.color_index = 256;
    media.resolution = 96;
  }
  void get_language(std::string& language, std::string& culture) const override {
    language = "en";
    culture.clear();
  }
};

litehtml::context& shared_context() {
  static litehtml::context* context = [] {
    auto* made = new litehtml::context;
    made->load_master_stylesheet(kMasterCss);
    return made;
  }();
  return *context;
}

}  // namespace

struct HtmlPage::Impl {
  Container container;
  litehtml::document::ptr document;
  bool too_deep = false;  // the page was nested too deeply to be built at all
  explicit Impl(std::string base) : container(std::move(base)) {}
};

HtmlPage::HtmlPage(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
HtmlPage::~HtmlPage() = default;

std::unique_ptr<HtmlPage> HtmlPage::parse(std::string_view html, const std::string& base_folder) {
  auto impl = std::make_unique<Impl>(base_folder);
  Container& container = impl->container;
  container.page_bytes_ = html.size();
  container.work_.set_page_size(html.size());
  container.work_.styles.start();
  // A page nested too deeply is not built: it stands as an empty page that is too complex to
  // show, which its viewer says.
  impl->too_deep = nested_too_deeply(html);
  const std::string text(impl->too_deep ? std::string_view() : html);
  impl->document =
      litehtml::document::createFromUTF8(text.c_str(), &impl->container, &shared_context());
  if (!impl->document) return nullptr;
  return std::unique_ptr<HtmlPage>(new HtmlPage(std::move(impl)));
}

std::unique_ptr<HtmlPage> HtmlPage::load(const std::string& path) {
  bool ok = false;
  const std::string text = read_text(path, &ok);
  if (!ok) return nullptr;
  return parse(text, fs::path(path).parent_path().string());
}

int32_t HtmlPage::layout(int32_t width) {
  Container& container = impl_->container;
  container.client_ = {0, 0, std::max(width, 1), container.client_.height()};
  // A new width may style the page again (its media queries), then lays it out.
  container.work_.styles.start();
  container.work_.start_layout();
  // A page whose styles are not all known is not laid out.
  if (too_complex()) return 0;
  const ReadingPass reading(container.work_.styles);
  impl_->document->media_changed();
  if (too_complex()) return 0;
  impl_->document->render(std::max(width, 1));
  return size().cy;
}

bool HtmlPage::too_complex() const {
  const PageWork& work = impl_->container.work_;
  return impl_->too_deep || work.styles.incomplete || work.layout_given_up();
}

HtmlPage::Work HtmlPage::style_work() const {
  const StyleWork& styles = impl_->container.work_.styles;
  return {styles.work(), styles.budget.allowance()};
}

HtmlPage::Work HtmlPage::layout_work() const {
  const WorkBudget& layout = impl_->container.work_.layout;
  return {layout.spent(), layout.allowance()};
}

HtmlPage::Work HtmlPage::line_work() const {
  const WorkBudget& lines = impl_->container.work_.lines;
  return {lines.spent(), lines.allowance()};
}

Size HtmlPage::size() const {
  if (too_complex()) return {0, 0};
  return {impl_->document->width(), impl_->document->height()};
}

void HtmlPage::draw(gfx::DeviceContext& dc, const Rect& to, Point scroll, Color background) {
  dc.fill_solid_rect(to, background);
  if (too_complex()) return;
  const int32_t saved = dc.save();
  dc.intersect_clip_rect(to);
  impl_->container.dc_ = &dc;
  impl_->container.client_ = {0, 0, to.width(), to.height()};
  const litehtml::position clip(scroll.x, scroll.y, to.width(), to.height());
  const ReadingPass reading(impl_->container.work_.styles);
  impl_->document->draw(reinterpret_cast<litehtml::uint_ptr>(&dc), to.left - scroll.x,
                        to.top - scroll.y, &clip);
  impl_->container.dc_ = nullptr;
  impl_->container.clip_saves_.clear();
  dc.restore(saved);
}

std::string HtmlPage::link_at(Point p) {
  if (too_complex()) return {};
  litehtml::position::vector boxes;
  impl_->container.clicked_.clear();
  // Pointing at a link may style it again (its :hover and :active rules).
  impl_->container.work_.styles.start();
  impl_->document->on_mouse_over(p.x, p.y, p.x, p.y, boxes);
  impl_->document->on_lbutton_down(p.x, p.y, p.x, p.y, boxes);
  impl_->document->on_lbutton_up(p.x, p.y, p.x, p.y, boxes);
  impl_->document->on_mouse_leave(boxes);
  return impl_->container.clicked_;
}

const std::string& HtmlPage::title() const { return impl_->container.title_; }

std::vector<std::string> HtmlPage::loaded_images() const {
  std::vector<std::string> loaded;
  for (const auto& [path, picture] : impl_->container.images_) {
    if (picture) loaded.push_back(path);
  }
  return loaded;
}

const std::vector<std::string>& HtmlPage::refused_sources() const {
  return impl_->container.refused_;
}

std::string escape_html(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

std::string local_file_of(std::string_view address, const std::string& base_folder) {
  std::string text(address);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.erase(0, 1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  if (text.empty()) return {};
  std::string scheme;
  if (has_scheme(text, &scheme)) {
    if (scheme != "file") return {};
    text = text.substr(5);
    // "file:///path" and "file:/path" name local paths; "file://host/path" a network share.
    if (text.rfind("///", 0) == 0) {
      text = text.substr(2);
    } else if (text.rfind("//localhost/", 0) == 0) {
      text = text.substr(11);
    } else if (text.rfind("//", 0) == 0) {
      return {};
    }
  }
  // A fragment or query names no other file; escapes are decoded after they are cut off.
  text = percent_decoded(text.substr(0, text.find_first_of("#?")));
  std::replace(text.begin(), text.end(), '\\', '/');
  if (text.rfind("//", 0) == 0 || text.empty()) return {};
  fs::path path(text);
  if (path.is_relative()) path = fs::path(base_folder) / path;
  return path.lexically_normal().string();
}

}  // namespace plat::web
