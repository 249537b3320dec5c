/*
 * Reads a spreadsheet package into worksheets that can be written to, and saves it with the
 * unwritten text kept. load() follows the relationships from the package root to the workbook
 * part, and from there to the shared texts and the worksheet parts. Each worksheet cuts its XML
 * into a head, rows and a tail; set_cell replaces the text of one cell and marks its row, and
 * text() joins the pieces again. save_as puts the changed sheets into a copy of the package, so
 * the package that was loaded stays the base of every later save.
 */
#include "platform/office/XlsxWorkbook.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <map>

#include "platform/office/AutomationError.h"
#include "platform/office/XmlScan.h"

namespace plat::office {

namespace {

using xml::Tag;

// The largest row and column a worksheet of this format can have; column 16384 is XFD. The parsers
// below also use them to stop adding digits before a number can overflow.
constexpr int32_t kMaxRow = 1048576;
constexpr int32_t kMaxColumn = 16384;

// Letters count from 1 with no zero digit, hence the subtraction before each division. For 28, 27
// % 26 is 1 and gives B, then 27 / 26 leaves 1, which gives A: "AB". Column 0 would give an empty
// string, so callers check the range first.
std::string column_letters(int32_t column) {
  std::string letters;
  while (column > 0) {
    int32_t digit = (column - 1) % 26;
    letters.insert(letters.begin(), static_cast<char>('A' + digit));
    column = (column - 1) / 26;
  }
  return letters;
}

std::string cell_name(int32_t row, int32_t column) {
  return column_letters(column) + std::to_string(row);
}

// "B12" into row 12 and column 2; false for anything else.
bool parse_cell_name(std::string_view name, int32_t& row, int32_t& column) {
  size_t i = 0;
  int64_t c = 0;
  // The bound on c ends the loop once the column is past the limit, so a long run of letters
  // cannot overflow. For "AB" c goes from 1 to 1 * 26 + 2 = 28.
  while (i < name.size() && name[i] >= 'A' && name[i] <= 'Z' && c <= kMaxColumn)
    c = c * 26 + (name[i++] - 'A' + 1);
  int64_t r = 0;
  size_t digits = i;
  while (i < name.size() && name[i] >= '0' && name[i] <= '9' && r <= kMaxRow)
    r = r * 10 + (name[i++] - '0');
  // Refuses a name with no letters, no digits, anything after the digits, or a place outside the
  // sheet. The outputs are assigned only after this test, so a refused name leaves the caller's
  // row and column as they were.
  if (i != name.size() || digits == 0 || digits == i || c > kMaxColumn || r < 1 || r > kMaxRow)
    return false;
  row = static_cast<int32_t>(r);
  column = static_cast<int32_t>(c);
  return true;
}

// Succeeds only when the whole text is a number, apart from spaces around it and one leading plus
// sign. An empty text is refused, which is why read_value deals with an empty value before calling
// this.
bool parse_number(std::string_view text, double& value) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

// to_chars writes the shortest digits that read back as the same double, and uses no locale, so
// the decimal separator is a point everywhere. 0.1 becomes "0.1".
std::string number_text(double value) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, ec == std::errc() ? end : buffer);
}

// Text as a workbook may hold it: control characters other than tab and line breaks take the
// format's _xHHHH_ form, and bytes that are not UTF-8 become U+FFFD.
std::string cell_text(std::string_view text) {
  // The bytes are repaired before the loop and the markup characters escaped after it. Character 7
  // becomes _x0007_: the fixed "_x00", then the high and the low half of the byte as hexadecimal
  // digits.
  std::string out;
  for (char ch : xml::repair_utf8(text)) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
      static const char* digits = "0123456789ABCDEF";
      out += "_x00";
      out += digits[c >> 4];
      out += digits[c & 15];
      out += '_';
    } else {
      out += ch;
    }
  }
  return xml::escape(out);
}

// The text of a rich or plain string item (<si> or <is>): every <t> that is not phonetic.
std::string string_item_text(std::string_view item) {
  std::string text;
  size_t pos = 0;
  Tag tag;
  // An item of formatted text is split into several runs, whose texts are joined here: runs "Total
  // " and "cost" give "Total cost". Phonetic elements are skipped whole, because they hold t
  // elements of their own that would otherwise be mixed into the text.
  while (xml::next_tag(item, pos, tag)) {
    if (tag.kind == Tag::Open && (tag.local() == "rPh" || tag.local() == "phoneticPr")) {
      pos = xml::skip_element(item, tag);
    } else if (tag.kind == Tag::Open && tag.local() == "t") {
      size_t end = xml::skip_element(item, tag);
      // The element ends with its closing tag, so the last '<' before its end is where the content
      // stops.
      size_t close = item.rfind('<', end - 1);
      text += xml::decode_text(item.substr(tag.end, close - tag.end));
      pos = end;
    }
  }
  return text;
}

// The result keeps its trailing slash, so a file name can be appended directly: "xl/workbook.xml"
// gives "xl/". A part at the root gives an empty string.
std::string folder_of(const std::string& part) {
  size_t slash = part.rfind('/');
  return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

std::string file_of(const std::string& part) {
  size_t slash = part.rfind('/');
  return slash == std::string::npos ? part : part.substr(slash + 1);
}

// A relationship's target as a part name: relative to the source's folder unless absolute.
std::string resolve(const std::string& folder, const std::string& target) {
  std::string joined =
      !target.empty() && target.front() == '/' ? target.substr(1) : folder + target;
  // The path is taken apart at the slashes so that "." and empty pieces drop out and ".." removes
  // the piece before it. Folder "xl/" with target "../xl/styles.xml" gives "xl/styles.xml"; a ".."
  // at the root has nothing to remove and is ignored.
  std::vector<std::string> pieces;
  size_t start = 0;
  while (start <= joined.size()) {
    size_t slash = joined.find('/', start);
    if (slash == std::string::npos) slash = joined.size();
    std::string piece = joined.substr(start, slash - start);
    if (piece == "..") {
      if (!pieces.empty()) pieces.pop_back();
    } else if (!piece.empty() && piece != ".") {
      pieces.push_back(piece);
    }
    start = slash + 1;
  }
  std::string result;
  for (const auto& piece : pieces) result += (result.empty() ? "" : "/") + piece;
  return result;
}

struct Relationship {
  std::string id;
  std::string type;
  std::string target;  // resolved part name
};

std::vector<Relationship> read_relationships(const Package& package, const std::string& source) {
  std::vector<Relationship> result;
  // The relationships of a part lie in a _rels folder beside it: "xl/workbook.xml" has
  // "xl/_rels/workbook.xml.rels". An empty source gives "_rels/.rels", the package's own list. A
  // part without such a file has no relationships, which is not an error.
  std::string rels = folder_of(source) + "_rels/" + file_of(source) + ".rels";
  const std::string* text = package.find(rels);
  if (text == nullptr) return result;
  size_t pos = 0;
  Tag tag;
  while (xml::next_tag(*text, pos, tag)) {
    if ((tag.kind != Tag::Empty && tag.kind != Tag::Open) || tag.local() != "Relationship")
      continue;
    // An external target is an address outside the package and must not be resolved as a part
    // name.
    if (xml::attribute(tag.attrs, "TargetMode").value_or("") == "External") continue;
    result.push_back(
        {xml::attribute(tag.attrs, "Id").value_or(""),
         xml::attribute(tag.attrs, "Type").value_or(""),
         resolve(folder_of(source), xml::attribute(tag.attrs, "Target").value_or(""))});
  }
  return result;
}

// Compares only the last piece of the type's address, so the part before it may differ between
// variants of the format. The slash in front is required so that a longer word with the same
// ending does not match; the size test keeps the index of that slash inside the string.
bool type_is(const Relationship& relationship, std::string_view kind) {
  std::string_view type = relationship.type;
  return type.size() > kind.size() && type.ends_with(kind) &&
         type[type.size() - kind.size() - 1] == '/';
}

}  // namespace

// One worksheet part, kept as the text it was read from: rows that are not written keep their
// text; a written row is put together again from its cells' texts.
class XlsxWorksheet final : public Worksheet {
 public:
  // The text and the shared strings are needed only while parsing: the sheet copies what it keeps,
  // so both may go away afterwards. Damaged cell data throws from here.
  XlsxWorksheet(std::string name, std::string part, std::string_view text,
                const std::vector<std::string>& shared_strings)
      : name_(std::move(name)), part_(std::move(part)) {
    parse(text, shared_strings);
  }

  std::string name() const override { return name_; }
  const std::string& part() const { return part_; }
  bool modified() const { return modified_; }
  bool formula_overwritten() const { return formula_overwritten_; }

  Variant cell(int32_t row, int32_t column) const override {
    check(row, column);
    const Row* r = find_row(row);
    if (r == nullptr) return {};
    for (const Cell& c : r->cells)
      if (c.column == column) return c.value;
    return {};
  }

  void set_cell(int32_t row, int32_t column, Variant value) override {
    check(row, column);
    // An empty value asks for an existing row only, so that clearing a cell that was never there
    // does not add a row to the file.
    Row& r = row_for(row, is_empty(value));
    if (&r == &no_row_) return;  // clearing a cell of a row that does not exist
    // Finds the cell itself or the first one to its right. Inserting at that place keeps the cells
    // in ascending column order, which parse_cells demands when the saved file is read again.
    auto it = std::find_if(r.cells.begin(), r.cells.end(),
                           [column](const Cell& c) { return c.column >= column; });
    std::string style;
    if (it != r.cells.end() && it->column == column) {
      // The formula stands in this cell but gives its results to a whole range, so overwriting it
      // would take the formula from the other cells too.
      if (it->range_formula)
        throw AutomationError("cell " + cell_name(row, column) +
                              " holds the formula of a range of cells and cannot be written");
      // Remembered for save_as, which then has to drop the calculation chain; clearing a formula
      // cell counts as well.
      if (it->has_formula) formula_overwritten_ = true;
      style = it->style;
    } else {
      // Nothing to clear, and an empty cell without a style need not be stored.
      if (is_empty(value)) return;
      it = r.cells.insert(it, Cell{column, {}, {}, {}, {}, false, false});
    }
    // The element is built before the value is moved away. An existing cell keeps its style even
    // when it is cleared, so the template's formatting stays; its leading text is left alone too.
    // The row is marked dirty so that text() builds it from its cells rather than from the text
    // read.
    it->style = style;
    it->raw = cell_xml(row, column, style, value);
    it->value = std::move(value);
    it->has_formula = false;
    r.dirty = true;
    modified_ = true;
  }

  std::optional<CellRef> find(std::string_view what, SearchOrder order) const override {
    std::optional<CellRef> best;
    std::optional<CellRef> top_left;
    auto before = [order](const CellRef& a, const CellRef& b) {
      return order == SearchOrder::ByRows ? std::pair(a.row, a.column) < std::pair(b.row, b.column)
                                          : std::pair(a.column, a.row) < std::pair(b.column, b.row);
    };
    // Cells without a value are passed over here because, unlike the sheets kept in memory, this
    // one also stores cells that carry only a style. Without that test a search for an empty text
    // would stop at them.
    for (const Row& r : rows_) {
      for (const Cell& c : r.cells) {
        if (is_empty(c.value) || to_text(c.value) != what) continue;
        CellRef ref{r.index, c.column};
        if (ref.row == 1 && ref.column == 1) {
          top_left = ref;
          continue;
        }
        if (!best || before(ref, *best)) best = ref;
      }
    }
    return best ? best : top_left;
  }

  // save_as asks this of unmodified sheets as well, since their formulas may use values from a
  // sheet that was written. A formula replaced by set_cell no longer counts.
  bool has_formulas() const {
    for (const Row& r : rows_)
      for (const Cell& c : r.cells)
        if (c.has_formula) return true;
    return false;
  }

  // The sheet's text; without the results its formulas held when read, when asked, so that a
  // spreadsheet program that keeps stored results computes them from the values written.
  std::string text(bool drop_formula_results = false) const {
    // The pieces follow each other in file order: head, rows, the text after the last row, tail.
    // For a sheet that was not written, and with results kept, they add up to exactly the text
    // that was read.
    std::string out = head_;
    if (modified_) update_dimension(out);
    // The head stops before an empty sheetData element, so the element is written here: closed at
    // once when there are still no rows, otherwise opened and closed after them. In the other case
    // the head ends with the opening tag and the tail starts with the closing one.
    if (data_was_empty_) out += "<" + prefix_ + (rows_.empty() ? "sheetData/>" : "sheetData>");
    for (const Row& r : rows_) {
      if (r.dirty) {
        out += row_xml(r, drop_formula_results);
        continue;
      }
      if (!drop_formula_results) {
        out += r.raw;
        continue;
      }
      // An untouched row keeps its text but for its formulas' results.
      std::string text = r.raw;
      // The search goes on behind the cell just handled, so a cell whose text equals an earlier
      // one's is matched at its own place and no result is removed twice.
      size_t at = 0;
      for (const Cell& c : r.cells) {
        size_t found = text.find(c.raw, at);
        if (found == std::string::npos) continue;
        std::string cell = c.has_formula ? without_result(c.raw) : c.raw;
        text.replace(found, c.raw.size(), cell);
        at = found + cell.size();
      }
      out += text;
    }
    out += rows_tail_;
    if (data_was_empty_ && !rows_.empty()) out += "</" + prefix_ + "sheetData>";
    out += tail_;
    return out;
  }

 private:
  struct Cell {
    int32_t column;
    std::string lead;   // text between the previous cell (or the row's tag) and this cell
    std::string raw;    // the cell's element as it stands
    std::string style;  // the cell's style index, kept when it is written
    Variant value;
    // Set by read_value when the cell has an f element; set_cell resets it.
    bool has_formula;
    // True when the f element has a ref attribute, naming the range the formula serves; set_cell
    // refuses such a cell.
    bool range_formula;
  };
  struct Row {
    int32_t index = 0;
    std::string raw;         // the row's text as read, with the text before it
    std::string lead;        // text before the row's tag
    std::string attrs;       // the row tag's attributes
    std::string inner_tail;  // text between the last cell and the row's end
    std::vector<Cell> cells;
    bool dirty = false;
  };

  // Checked against the format's limits as well as 1, because a file with a cell beyond them could
  // not be read back by parse().
  static void check(int32_t row, int32_t column) {
    if (row < 1 || column < 1 || row > kMaxRow || column > kMaxColumn)
      throw AutomationError("cell out of range");
  }

  [[noreturn]] void damaged(const std::string& what) const {
    throw AutomationError("worksheet \"" + name_ + "\" is damaged: " + what);
  }

  // The binary search needs the rows in ascending order without duplicates. parse() refuses a
  // sheet that breaks this, and row_for() inserts at the right place.
  const Row* find_row(int32_t index) const {
    auto it = std::lower_bound(rows_.begin(), rows_.end(), index,
                               [](const Row& r, int32_t i) { return r.index < i; });
    return it != rows_.end() && it->index == index ? &*it : nullptr;
  }

  // Returns the row, adding it in its place when it is missing. With existing_only a missing row
  // gives no_row_ instead, which the caller recognises by its address and must not change. The
  // reference holds only until another row is inserted.
  Row& row_for(int32_t index, bool existing_only) {
    auto it = std::lower_bound(rows_.begin(), rows_.end(), index,
                               [](const Row& r, int32_t i) { return r.index < i; });
    if (it != rows_.end() && it->index == index) return *it;
    if (existing_only) return no_row_;
    Row row;
    row.index = index;
    row.attrs = " r=\"" + std::to_string(index) + "\"";
    // A new row has no text as read, so it must be dirty from the start or text() would write
    // nothing for it.
    row.dirty = true;
    return *rows_.insert(it, std::move(row));
  }

  // Builds the whole element anew, with the sheet's own namespace prefix. Text is written inside
  // the cell, so the shared text table never has to change. Row 2, column 2, style "3" and the
  // value 7 give a c element with r "B2", s "3" and a v holding 7.
  std::string cell_xml(int32_t row, int32_t column, const std::string& style,
                       const Variant& value) const {
    std::string out = "<" + prefix_ + "c r=\"" + cell_name(row, column) + "\"";
    if (!style.empty()) out += " s=\"" + xml::escape(style) + "\"";
    if (is_empty(value)) return out + "/>";
    if (const auto* s = std::get_if<std::string>(&value)) {
      std::string body = cell_text(*s);
      // XML readers may drop spaces at either end of a text unless the element asks for them to be
      // kept.
      bool keep_spaces = !s->empty() && (std::isspace(static_cast<unsigned char>(s->front())) ||
                                         std::isspace(static_cast<unsigned char>(s->back())));
      return out + " t=\"inlineStr\"><" + prefix_ + "is><" + prefix_ + "t" +
             (keep_spaces ? " xml:space=\"preserve\"" : "") + ">" + body + "</" + prefix_ + "t></" +
             prefix_ + "is></" + prefix_ + "c>";
    }
    double number =
        std::holds_alternative<int32_t>(value) ? std::get<int32_t>(value) : std::get<double>(value);
    if (!std::isfinite(number))  // a workbook holds no infinities: the cell shows #NUM!
      return out + " t=\"e\"><" + prefix_ + "v>#NUM!</" + prefix_ + "v></" + prefix_ + "c>";
    return out + "><" + prefix_ + "v>" + number_text(number) + "</" + prefix_ + "v></" + prefix_ +
           "c>";
  }

  // Joins the row from its cells, each with the text that stood before it, so elements between
  // cells survive. The formula results are left out on request, cell by cell, as in text().
  std::string row_xml(const Row& r, bool drop_formula_results = false) const {
    // The row's span of columns is only a hint for readers; a written row drops it.
    std::string out = r.lead + "<" + prefix_ + "row" + xml::without_attribute(r.attrs, "spans");
    if (r.cells.empty() && r.inner_tail.empty()) return out + "/>";
    out += ">";
    for (const Cell& c : r.cells)
      out += c.lead + (drop_formula_results && c.has_formula ? without_result(c.raw) : c.raw);
    return out + r.inner_tail + "</" + prefix_ + "row>";
  }

  // A formula cell's element without its stored result (its value element).
  static std::string without_result(const std::string& cell) {
    // Only the v element is cut out; the formula, the style and the type stay. A cell with formula
    // B1*2 and result 4 keeps the formula alone. A cell without a v element is returned as it is.
    size_t pos = 0;
    Tag tag;
    while (xml::next_tag(cell, pos, tag)) {
      if (tag.local() != "v" || (tag.kind != Tag::Open && tag.kind != Tag::Empty)) continue;
      size_t end = tag.kind == Tag::Open ? xml::skip_element(cell, tag) : tag.end;
      return cell.substr(0, tag.begin) + cell.substr(end);
    }
    return cell;
  }

  // Rewrites the used range stated in the head so that it covers cells written outside the old
  // one. Cells at B2 and D5 give "B2:D5", a single cell gives "B2", and a sheet without cells
  // gives "A1". Cells that hold only a style count too. A head without a dimension element is left
  // alone.
  void update_dimension(std::string& head) const {
    size_t pos = 0;
    Tag tag;
    while (xml::next_tag(head, pos, tag)) {
      if (tag.kind != Tag::Empty || tag.local() != "dimension") continue;
      // The limits start reversed, so the first cell sets all four; bottom stays 0 when there is
      // no cell.
      int32_t top = kMaxRow, left = kMaxColumn, bottom = 0, right = 0;
      for (const Row& r : rows_) {
        for (const Cell& c : r.cells) {
          top = std::min(top, r.index);
          bottom = std::max(bottom, r.index);
          left = std::min(left, c.column);
          right = std::max(right, c.column);
        }
      }
      std::string ref = bottom == 0 ? "A1"
                        : top == bottom && left == right
                            ? cell_name(top, left)
                            : cell_name(top, left) + ":" + cell_name(bottom, right);
      head.replace(tag.begin, tag.end - tag.begin,
                   "<" + std::string(tag.name) + " ref=\"" + ref + "\"/>");
      return;
    }
  }

  // Cuts the sheet's text into head, rows and tail without losing a byte. Text between rows goes
  // to the row that follows, or to rows_tail_ after the last one.
  void parse(std::string_view text, const std::vector<std::string>& shared_strings) {
    size_t pos = 0;
    Tag tag;
    bool found = false;
    while (xml::next_tag(text, pos, tag)) {
      if ((tag.kind == Tag::Open || tag.kind == Tag::Empty) && tag.local() == "sheetData") {
        found = true;
        break;
      }
    }
    if (!found) damaged("no cell data");
    // Remembered so that new cells and rows use the same namespace prefix as the sheet; it is put
    // directly before a local name when elements are written.
    prefix_ = std::string(tag.prefix());
    if (tag.kind == Tag::Empty) {
      data_was_empty_ = true;
      head_ = std::string(text.substr(0, tag.begin));
      tail_ = std::string(text.substr(tag.end));
      return;
    }
    head_ = std::string(text.substr(0, tag.end));
    size_t last = tag.end;  // end of what has been taken into rows
    int32_t previous_row = 0;
    while (true) {
      if (!xml::next_tag(text, pos, tag)) damaged("cell data not closed");
      if (tag.kind == Tag::Close && tag.local() == "sheetData") {
        rows_tail_ = std::string(text.substr(last, tag.begin - last));
        tail_ = std::string(text.substr(tag.begin));
        return;
      }
      if ((tag.kind != Tag::Open && tag.kind != Tag::Empty) || tag.local() != "row") {
        // A foreign element is jumped over whole so that a row inside it is not taken for one of
        // the sheet's. As last does not move, its text ends up in the lead of the next row.
        if (tag.kind == Tag::Open) pos = xml::skip_element(text, tag);
        continue;  // kept with the next row's text
      }
      Row row;
      row.lead = std::string(text.substr(last, tag.begin - last));
      row.attrs = std::string(tag.attrs);
      auto r = xml::attribute(tag.attrs, "r");
      if (r) {
        int64_t index = 0;
        for (char d : *r) {
          // Testing the index before each further digit keeps it from overflowing on a long
          // number. An empty attribute leaves 0 and is refused below.
          if (d < '0' || d > '9' || index > kMaxRow) damaged("row number " + *r);
          index = index * 10 + (d - '0');
        }
        if (index < 1 || index > kMaxRow) damaged("row number " + *r);
        row.index = static_cast<int32_t>(index);
      } else {
        // The row number is optional in the file; a row without one follows its predecessor, so
        // after row 3 it is row 4.
        row.index = previous_row + 1;
      }
      // Duplicates are refused too; the binary searches over the rows depend on this order.
      if (row.index <= previous_row) damaged("rows out of order");
      previous_row = row.index;
      if (tag.kind == Tag::Open) parse_cells(text, pos, row, shared_strings);
      // Starts at last rather than at the tag, so the raw text already contains the lead; text()
      // must not add it again.
      row.raw = std::string(text.substr(last, pos - last));
      last = pos;
      rows_.push_back(std::move(row));
    }
  }

  // Expects pos just behind the row's opening tag and leaves it behind the closing one, where
  // parse() goes on.
  void parse_cells(std::string_view text, size_t& pos, Row& row,
                   const std::vector<std::string>& shared_strings) {
    size_t last = pos;
    int32_t previous_column = 0;
    Tag tag;
    while (true) {
      if (!xml::next_tag(text, pos, tag)) damaged("row not closed");
      if (tag.kind == Tag::Close && tag.local() == "row") {
        row.inner_tail = std::string(text.substr(last, tag.begin - last));
        return;
      }
      if ((tag.kind != Tag::Open && tag.kind != Tag::Empty) || tag.local() != "c") {
        // Passed over whole, as between rows: its text goes to the lead of the next cell or, after
        // the last one, to inner_tail.
        if (tag.kind == Tag::Open) pos = xml::skip_element(text, tag);
        continue;
      }
      size_t end = tag.kind == Tag::Open ? xml::skip_element(text, tag) : tag.end;
      Cell cell{0,
                std::string(text.substr(last, tag.begin - last)),
                std::string(text.substr(tag.begin, end - tag.begin)),
                xml::attribute(tag.attrs, "s").value_or(""),
                {},
                false,
                false};
      auto ref = xml::attribute(tag.attrs, "r");
      int32_t cell_row = row.index;
      if (ref) {
        // The reference must name the row the cell stands in: "B7" inside row 6 is damage. A cell
        // without a reference takes the column after the one before it.
        if (!parse_cell_name(*ref, cell_row, cell.column) || cell_row != row.index)
          damaged("cell reference " + *ref);
      } else {
        cell.column = previous_column + 1;
      }
      if (cell.column <= previous_column || cell.column > kMaxColumn) damaged("cells out of order");
      previous_column = cell.column;
      read_value(text.substr(tag.end, end - tag.end), xml::attribute(tag.attrs, "t").value_or("n"),
                 cell, shared_strings);
      pos = end;
      last = end;
      row.cells.push_back(std::move(cell));
    }
  }

  // Takes the content of a cell element and sets the value according to the cell's type. The
  // formula marks are set whatever the type, while a cell with neither v nor inline text stays
  // empty.
  void read_value(std::string_view inner, const std::string& type, Cell& cell,
                  const std::vector<std::string>& shared_strings) {
    std::optional<std::string> v;
    std::optional<std::string> inline_text;
    size_t pos = 0;
    Tag tag;
    while (xml::next_tag(inner, pos, tag)) {
      if (tag.kind != Tag::Open && tag.kind != Tag::Empty) continue;
      size_t end = tag.kind == Tag::Open ? xml::skip_element(inner, tag) : tag.end;
      std::string_view content = tag.kind == Tag::Open
                                     ? inner.substr(tag.end, inner.rfind('<', end - 1) - tag.end)
                                     : std::string_view();
      if (tag.local() == "f") {
        cell.has_formula = true;
        cell.range_formula = xml::attribute(tag.attrs, "ref").has_value();
      } else if (tag.local() == "v") {
        v = xml::decode_text(content);
      } else if (tag.local() == "is") {
        inline_text = string_item_text(content);
      }
      pos = end;
    }
    if (type == "inlineStr") {
      if (inline_text) cell.value = *inline_text;
      return;
    }
    if (!v) return;
    // The value is a position in the shared text table, counted from 0; one outside the table is
    // damage, since there is no text to show for it.
    if (type == "s") {
      double index = 0;
      if (!parse_number(*v, index) || index < 0 ||
          index >= static_cast<double>(shared_strings.size()))
        damaged("shared text " + *v);
      cell.value = shared_strings[static_cast<size_t>(index)];
    } else if (type == "b") {
      cell.value = std::string(*v == "1" ? "TRUE" : "FALSE");
    } else if (type == "n") {
      // Numbers are kept as double even when whole, so a 5 from a file is a double that to_text
      // still writes as "5".
      double number = 0;
      if (v->empty()) return;
      if (!parse_number(*v, number)) damaged("number " + *v);
      cell.value = number;
    } else {  // "str", "e", "d": their text
      cell.value = *v;
    }
  }

  std::string name_;
  std::string part_;
  std::string prefix_;
  // Everything up to and including the opening sheetData tag, or up to the element when it was
  // empty.
  std::string head_;
  // Text between the last row and the closing sheetData tag.
  std::string rows_tail_;
  std::string tail_;
  // The sheet was read with an empty sheetData element, so text() has to supply its tags.
  bool data_was_empty_ = false;
  std::vector<Row> rows_;
  // Stands for "no such row" in row_for(); never written to.
  Row no_row_;
  // Set by the first write and never reset, not even by saving, because later saves start from the
  // package as loaded and need the changes again.
  bool modified_ = false;
  bool formula_overwritten_ = false;
};

// Package::read reports its own failures with the path; load() adds the path to those found in the
// content.
std::unique_ptr<XlsxWorkbook> XlsxWorkbook::open(const std::string& path) {
  std::unique_ptr<XlsxWorkbook> book(new XlsxWorkbook);
  book->path_ = path;
  book->package_ = Package::read(path);
  book->load();
  return book;
}

// Puts together the smallest set of parts in memory and runs them through load(), so a new
// workbook goes through the same parsing as an opened one. Its single sheet starts with an empty
// sheetData element. Nothing reaches the disk, and path_ stays empty, until save_as.
std::unique_ptr<XlsxWorkbook> XlsxWorkbook::create(const std::string& sheet_name) {
  const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
  const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string relations =
      "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  const std::string office = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
  std::unique_ptr<XlsxWorkbook> book(new XlsxWorkbook);
  Package& package = book->package_;
  package.put("[Content_Types].xml",
              declaration +
                  "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                  "<Default Extension=\"rels\" ContentType=\"application/"
                  "vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
                  "ContentType=\"application/xml\"/><Override PartName=\"/xl/workbook.xml\" "
                  "ContentType=\"" +
                  office +
                  "sheet.main+xml\"/><Override PartName=\"/xl/worksheets/sheet1.xml\" "
                  "ContentType=\"" +
                  office + "worksheet+xml\"/><Override PartName=\"/xl/styles.xml\" ContentType=\"" +
                  office + "styles+xml\"/></Types>");
  package.put("_rels/.rels", declaration +
                                 "<Relationships xmlns=\"http://schemas.openxmlformats.org/"
                                 "package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"" +
                                 relations +
                                 "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
  package.put("xl/workbook.xml", declaration + "<workbook xmlns=\"" + main + "\" xmlns:r=\"" +
                                     relations + "\"><sheets><sheet name=\"" +
                                     xml::escape(xml::repair_utf8(sheet_name)) +
                                     "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
  package.put("xl/_rels/workbook.xml.rels",
              declaration +
                  "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                  "relationships\"><Relationship Id=\"rId1\" Type=\"" +
                  relations +
                  "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" "
                  "Type=\"" +
                  relations + "/styles\" Target=\"styles.xml\"/></Relationships>");
  package.put("xl/styles.xml",
              declaration + "<styleSheet xmlns=\"" + main +
                  "\"><fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Liberation "
                  "Sans\"/></font></fonts><fills count=\"2\"><fill><patternFill "
                  "patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/>"
                  "</fill></fills><borders count=\"1\"><border><left/><right/><top/><bottom/>"
                  "<diagonal/></border></borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" "
                  "fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs><cellXfs "
                  "count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" "
                  "xfId=\"0\"/></cellXfs></styleSheet>");
  package.put("xl/worksheets/sheet1.xml", declaration + "<worksheet xmlns=\"" + main +
                                              "\" xmlns:r=\"" + relations +
                                              "\"><sheetData/></worksheet>");
  book->load();
  return book;
}

// Fills sheets_ from package_, for both open and create. The shared texts have to be read before
// the sheets, whose cells refer to them by position. The texts are copied into the cells, so the
// table ends with this function.
void XlsxWorkbook::load() {
  XlsxWorkbook* book = this;
  const std::string& path = path_;
  try {
    const Package& package = book->package_;
    // The usual name serves when the package's relationships do not name the workbook part.
    std::string workbook_part = "xl/workbook.xml";
    for (const auto& r : read_relationships(package, ""))
      if (type_is(r, "officeDocument")) workbook_part = r.target;
    const std::string* workbook = package.find(workbook_part);
    if (workbook == nullptr) throw AutomationError("it holds no workbook");
    auto relationships = read_relationships(package, workbook_part);

    std::vector<std::string> shared_strings;
    for (const auto& r : relationships) {
      if (!type_is(r, "sharedStrings")) continue;
      const std::string* text = package.find(r.target);
      if (text == nullptr) throw AutomationError("its shared text table is missing");
      size_t pos = 0;
      Tag tag;
      while (xml::next_tag(*text, pos, tag)) {
        if (tag.local() != "si") continue;
        if (tag.kind == Tag::Empty) {
          // An empty item still takes a place in the table; leaving it out would shift every later
          // position by one.
          shared_strings.emplace_back();
        } else if (tag.kind == Tag::Open) {
          size_t end = xml::skip_element(*text, tag);
          shared_strings.push_back(
              string_item_text(std::string_view(*text).substr(tag.end, end - tag.end)));
          pos = end;
        }
      }
    }

    size_t pos = 0;
    Tag tag;
    while (xml::next_tag(*workbook, pos, tag)) {
      if ((tag.kind != Tag::Empty && tag.kind != Tag::Open) || tag.local() != "sheet") continue;
      auto name = xml::attribute(tag.attrs, "name");
      // The sheet's part is named by the relationship id (r:id), which is not the same as the
      // sheetId attribute.
      auto id = xml::prefixed_attribute(tag.attrs, "id");
      if (!name || !id) throw AutomationError("a sheet has no name or no part");
      auto r = std::find_if(relationships.begin(), relationships.end(),
                            [&](const Relationship& x) { return x.id == *id; });
      if (r == relationships.end()) throw AutomationError("sheet \"" + *name + "\" has no part");
      // Passed over before its part is looked up, so sheet numbers count worksheets only: with a
      // chart between two worksheets, the second worksheet is number 2.
      if (!type_is(*r, "worksheet")) continue;  // chart and dialog sheets hold no cells
      const std::string* text = package.find(r->target);
      if (text == nullptr) throw AutomationError("sheet \"" + *name + "\" is missing");
      book->sheets_.push_back(
          std::make_unique<XlsxWorksheet>(*name, r->target, *text, shared_strings));
    }
    if (book->sheets_.empty()) throw AutomationError("it holds no worksheet");
  } catch (const AutomationError& error) {
    // Adds the path in one place, so the messages thrown inside only need to name the cause.
    throw AutomationError("Cannot read the workbook \"" + path + "\": " + error.what());
  }
}

// Defined here, where XlsxWorksheet is a complete type, as the unique pointers in sheets_ need in
// order to delete their sheets.
XlsxWorkbook::~XlsxWorkbook() = default;

int32_t XlsxWorkbook::sheet_count() const { return static_cast<int32_t>(sheets_.size()); }

// The workbook keeps ownership; the pointer is valid as long as the workbook lives.
Worksheet* XlsxWorkbook::sheet(int32_t index) {
  if (index < 1 || index > sheet_count()) return nullptr;
  return sheets_[static_cast<size_t>(index - 1)].get();
}

bool XlsxWorkbook::modified() const {
  return std::any_of(sheets_.begin(), sheets_.end(), [](const auto& s) { return s->modified(); });
}

namespace {

// Removes every element `<local .../>` of `text` whose attribute `name` satisfies `match`.
template <typename Match>
std::string remove_empty_elements(const std::string& text, std::string_view local,
                                  std::string_view name, Match match) {
  // Text is copied in stretches: copied marks the end of what has been dealt with, and each match
  // adds the stretch before it and jumps over the element. Without a match the text comes back
  // unchanged.
  std::string out;
  size_t pos = 0;
  size_t copied = 0;
  Tag tag;
  while (xml::next_tag(text, pos, tag)) {
    if (tag.kind != Tag::Empty || tag.local() != local) continue;
    auto value = xml::attribute(tag.attrs, name);
    if (!value || !match(*value)) continue;
    out.append(text, copied, tag.begin - copied);
    copied = tag.end;
  }
  return out + text.substr(copied);
}

// The workbook part with its calculation properties asking for a full recalculation on opening.
std::string with_full_calculation(const std::string& workbook) {
  size_t pos = 0;
  size_t insert_at = std::string::npos;
  std::string prefix;
  Tag tag;
  while (xml::next_tag(workbook, pos, tag)) {
    std::string_view local = tag.local();
    if (local == "calcPr" && (tag.kind == Tag::Empty || tag.kind == Tag::Open)) {
      // An old setting is taken out first, because an attribute given twice would make the XML
      // invalid; the other properties stay.
      std::string attrs = xml::without_attribute(tag.attrs, "fullCalcOnLoad");
      std::string replaced = "<" + std::string(tag.name) + attrs + " fullCalcOnLoad=\"1\"" +
                             (tag.kind == Tag::Empty ? "/>" : ">");
      return workbook.substr(0, tag.begin) + replaced + workbook.substr(tag.end);
    }
    // Calculation properties follow these in a workbook part.
    bool before = local == "sheets" || local == "functionGroups" || local == "externalReferences" ||
                  local == "definedNames";
    // Each later section overwrites the place, so the new element goes behind the last one
    // present: with sheets and definedNames it follows definedNames. The prefix is taken along to
    // keep it in the same namespace.
    if (before && (tag.kind == Tag::Close || tag.kind == Tag::Empty)) {
      insert_at = tag.end;
      prefix = std::string(tag.prefix());
    }
  }
  // With none of these sections there is no known place for the element, and the part is left as
  // it is.
  if (insert_at == std::string::npos) return workbook;
  return workbook.substr(0, insert_at) + "<" + prefix + "calcPr fullCalcOnLoad=\"1\"/>" +
         workbook.substr(insert_at);
}

}  // namespace

// Writes the loaded package with the changed sheets in it. When no cell was written, the parts go
// out as they were read, formula results included, except for the template type handled at the
// end.
void XlsxWorkbook::save_as(const std::string& path, Package::Replace replace) {
  // Work is done on a copy, so a failed save leaves the workbook as it was and can be tried again.
  Package out = package_;
  bool written = false;
  bool formula_overwritten = false;
  for (const auto& sheet : sheets_) {
    if (!sheet->modified()) continue;
    written = true;
    formula_overwritten = formula_overwritten || sheet->formula_overwritten();
  }
  if (written) {
    // The formulas' stored results were computed from the template's values: each sheet is
    // written without them, so that every spreadsheet program computes them from the values
    // written (some keep stored results whatever the workbook asks).
    for (const auto& sheet : sheets_)
      if (sheet->modified() || sheet->has_formulas()) out.put(sheet->part(), sheet->text(true));
    std::string workbook_part = "xl/workbook.xml";
    for (const auto& r : read_relationships(out, ""))
      if (type_is(r, "officeDocument")) workbook_part = r.target;
    if (const std::string* workbook = out.find(workbook_part))
      out.put(workbook_part, with_full_calculation(*workbook));
    if (formula_overwritten) {
      // The calculation chain lists the formula cells; a stale one makes the file look damaged.
      for (const auto& r : read_relationships(out, workbook_part)) {
        if (!type_is(r, "calcChain")) continue;
        // The part, its relationship and its content type entry have to go together, or the
        // package would refer to a part it does not have.
        out.remove(r.target);
        std::string rels = folder_of(workbook_part) + "_rels/" + file_of(workbook_part) + ".rels";
        // The relationships part exists here, since r was read from it. The loop runs over a list
        // made beforehand, so changing the part does not disturb it.
        out.put(rels, remove_empty_elements(*out.find(rels), "Relationship", "Id",
                                            [&](const std::string& id) { return id == r.id; }));
        if (const std::string* types = out.find("[Content_Types].xml")) {
          // Content types name parts with a leading slash, which resolved targets do not have.
          std::string target = "/" + r.target;
          out.put("[Content_Types].xml",
                  remove_empty_elements(*types, "Override", "PartName",
                                        [&](const std::string& name) { return name == target; }));
        }
      }
    }
  }
  // A workbook made from a template (.xltx) and saved as a workbook must say it is one, or
  // spreadsheet programs refuse the file.
  std::string extension = path.size() >= 5 ? path.substr(path.size() - 5) : std::string();
  // Lower case makes ".XLSX" count as well.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // Looked up afresh, because the changes above may have moved the parts in memory and left an
  // older pointer invalid.
  const std::string* types = out.find("[Content_Types].xml");
  const std::string kTemplateType = "spreadsheetml.template.main+xml";
  if (extension == ".xlsx" && types != nullptr && types->find(kTemplateType) != std::string::npos) {
    std::string changed = *types;
    changed.replace(changed.find(kTemplateType), kTemplateType.size(),
                    "spreadsheetml.sheet.main+xml");
    out.put("[Content_Types].xml", std::move(changed));
  }
  out.write(path, replace);
  // Reached only when the write succeeded; after a failure the workbook keeps its former path.
  path_ = path;
}

}  // namespace plat::office
