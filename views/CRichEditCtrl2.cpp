/*
 * Keeps hyperlinks in a rich text control by storing a link's id in the lcid field of its
 * characters' format, so the text itself is the record of where links stand. Nearly every question
 * about links is answered by selecting a range and asking for its format, which is why the
 * operations save the selection, lock redrawing and put both back. Pasting and dragging lead to a
 * new collection of the link runs, which are then marked again, retexted or unlinked. Messages
 * pass through one handler that looks after focus, caret, deletion keys and typing at a link's
 * edge, and newer undo steps are told to a listener once the outermost message is done.
 */
#include "views/CRichEditCtrl2.h"

#include <algorithm>
#include <cctype>

#include "platform/fw/FrameWnd.h"
#include "platform/fw/View.h"
#include "platform/richtext/RichEdit.h"
#include "platform/ui/Caret.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"

using plat::richtext::CharFormat2;
using plat::richtext::CharRange;
namespace cfm = plat::richtext::cfm;
namespace cfe = plat::richtext::cfe;
namespace em = plat::richtext::em;
namespace scf = plat::richtext::scf;
namespace ui = plat::ui;

FW_DEFINE_CLASS(CRichEditCtrl2, plat::fw::Wnd);

namespace {

// Saves the selection and the redraw lock on entry and gives both back on exit.
class SelectionKeeper {
 public:
  // The selection is read before the lock is taken. While the lock is held, OnSelectionChanged
  // returns at once, so the many selections made by queries are not taken for the person's own.
  explicit SelectionKeeper(CRichEditCtrl2& control) : control_(control), saved_(control.GetSel()) {
    control_.LockRedraw();
  }
  ~SelectionKeeper() {
    // The selection goes back while the lock is still held, so that restoring it is not taken for
    // a move by the person either.
    if (restore_) control_.SetSel(saved_.min, saved_.max);
    control_.UnlockRedraw();
  }
  // A copy would release the lock a second time, so copying is ruled out.
  SelectionKeeper(const SelectionKeeper&) = delete;
  SelectionKeeper& operator=(const SelectionKeeper&) = delete;
  const CharRange& saved() const { return saved_; }
  void keep_new_selection() { restore_ = false; }

 private:
  CRichEditCtrl2& control_;
  CharRange saved_;
  bool restore_ = true;
};

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

}  // namespace

CRichEditCtrl2::Services& CRichEditCtrl2::services() {
  // One set of hooks serves all controls in the process. Hooks may be left unset, so callers test
  // one before calling it.
  static Services s;
  return s;
}

CRichEditCtrl2::CRichEditCtrl2() = default;
CRichEditCtrl2::~CRichEditCtrl2() = default;

bool CRichEditCtrl2::Create(uint32_t style, const plat::Rect& rect, plat::Handle parent,
                            uint32_t id) {
  // The window class has to be registered before a window of that class can be made. The text
  // limit is sent last, because it needs the window.
  plat::richtext::register_rich_edit();
  library_loaded_ = true;
  ui::WindowSpec window_spec;
  window_spec.class_name = plat::richtext::kClassName;
  window_spec.style = style;
  window_spec.rect = rect;
  window_spec.parent = parent;
  window_spec.id = id;
  if (!create_window(std::move(window_spec))) return false;
  send(em::kExLimitText, 0, kTextLimit);
  return true;
}

// --- small wrappers ---

CharRange CRichEditCtrl2::GetSel() {
  CharRange r;
  send(em::kExGetSel, 0, reinterpret_cast<ui::LParam>(&r));
  return r;
}

uint32_t CRichEditCtrl2::GetUndoNumber(bool redo) {
  // Without a window there is no undo history to ask, and the answer is 0.
  if (!has_window()) return 0;
  return static_cast<uint32_t>(send(em::kGetUndoNumber, redo ? 1 : 0, 0));
}

void CRichEditCtrl2::SetSel(int32_t start, int32_t end) {
  CharRange r{start, end};
  send(em::kExSetSel, 0, reinterpret_cast<ui::LParam>(&r));
}

CharFormat2 CRichEditCtrl2::GetSelectionCharFormat() {
  CharFormat2 f;
  // The mask that comes back tells which attributes are the same over the whole selection. A range
  // that mixes two ids, or a link and plain text, comes back without the kLcid bit, and the link
  // searches below rest on this.
  send(em::kGetCharFormat, scf::kSelection, reinterpret_cast<ui::LParam>(&f));
  return f;
}

void CRichEditCtrl2::SetSelectionCharFormat(const CharFormat2& format) {
  send(em::kSetCharFormat, scf::kSelection, reinterpret_cast<ui::LParam>(&format));
}

int32_t CRichEditCtrl2::GetTextLength() { return static_cast<int32_t>(send(em::kGetTextLengthEx)); }

std::string CRichEditCtrl2::GetSelText() {
  std::string text;
  send(em::kGetSelText, 0, reinterpret_cast<ui::LParam>(&text));
  return text;
}

bool CRichEditCtrl2::GetModify() { return send(em::kGetModify) != 0; }
void CRichEditCtrl2::SetModify(bool modified) { send(em::kSetModify, modified ? 1 : 0); }

void CRichEditCtrl2::LockRedraw() {
  // The window's redraw switch is turned off once, by the outermost lock.
  if (redraw_lock_++ == 0) send(ui::msg::kSetRedraw, 0);
}

void CRichEditCtrl2::UnlockRedraw() {
  // An unlock without a matching lock is ignored, so the count never falls below zero. With two
  // locks held the count goes from 2 to 1 silently, and only the step from 1 to 0 turns redrawing
  // on again.
  if (redraw_lock_ <= 0) return;
  if (redraw_lock_-- == 1) send(ui::msg::kSetRedraw, 1);
}

void CRichEditCtrl2::Invalidate() {
  if (has_window()) ui::invalidate_rect(handle(), nullptr, false);
}

CharFormat2 CRichEditCtrl2::Query(int32_t a, int32_t b) {
  // The selection stays on the range asked about, so a caller that must not move it needs a
  // SelectionKeeper around the call.
  SetSel(a, b);
  return GetSelectionCharFormat();
}

bool CRichEditCtrl2::UniformNonZero(int32_t a, int32_t b) {
  CharFormat2 f = Query(a, b);
  // True when one id other than 0 covers the whole range. The id itself is not compared: a caller
  // that grows a range from a link's character knows that a uniform wider range still has the same
  // id.
  return (f.mask & cfm::kLcid) && f.lcid != 0;
}

CharFormat2 CRichEditCtrl2::LinkFormat(int32_t kind) {
  CharFormat2 f;
  // A link_format hook replaces the built-in looks entirely. Otherwise a text field is protected
  // and coloured, and other kinds are underlined links. The id is left for the caller to fill in,
  // although the mask already names it.
  if (services().link_format) {
    services().link_format(kind, f);
    return f;
  }
  if (kind == kKindTextField) {
    f.mask = cfm::kColor | cfm::kLcid | cfm::kProtected;
    f.effects = cfe::kProtected;
  } else {
    f.mask = cfm::kColor | cfm::kLcid | cfm::kLink | cfm::kUnderline;
    f.effects = cfe::kLink | cfe::kUnderline;
  }
  f.text_color = link_color;
  return f;
}

// --- caret ---

void CRichEditCtrl2::ShowTextCaret() {
  ui::show_caret(handle());
  // The flag outlives this call: the focus and cursor messages read it to decide whether the caret
  // has to be hidden again after the default handling.
  caret_shown_ = true;
}

void CRichEditCtrl2::HideTextCaret() {
  ui::hide_caret(handle());
  caret_shown_ = false;
}

void CRichEditCtrl2::RefreshSelection() {
  CharRange r = GetSel();
  SetSel(r.min, r.max);
}

// --- links ---

bool CRichEditCtrl2::CanInsertHyperlink() {
  // With a range selected, all of it must be free of links, since a mixed range has no kLcid bit
  // and gives false. With a bare caret, the character after it decides.
  SelectionKeeper keep(*this);
  CharRange sel = keep.saved();
  bool answer = false;
  if (sel.min == sel.max) {
    int32_t p = sel.min;
    // The control clamps a position past the end. In a text of 5 characters with the caret at 5,
    // asking for 6 gives 5 back, which shows that nothing follows the caret and a link may go
    // there.
    SetSel(p + 1, p + 1);
    if (GetSel().min == p) {
      answer = true;  // the end of the text
    } else {
      SetSel(p, p + 1);
    }
  }
  CharFormat2 f = GetSelectionCharFormat();
  if ((f.mask & cfm::kLcid) && f.lcid == 0) answer = true;
  return answer;
}

bool CRichEditCtrl2::LeaveHyperlinkAtCaret() {
  const CharRange caret = GetSel();
  // Only a bare caret with a character before it can stand right after a link.
  if (caret.min != caret.max || caret.min <= 0) return false;
  // Typing goes on with the look it has unless that look is a link's; the common case moves no
  // selection, so that a run of typing stays one step.
  const CharFormat2 typing = GetSelectionCharFormat();
  if ((typing.mask & cfm::kLcid) && typing.lcid == 0) return false;
  const int32_t p = caret.min;
  CharFormat2 plain;
  {
    // The keeper lives in its own block so that the caret is back in place before the new typing
    // format is set below. Set earlier, the format would change existing characters.
    SelectionKeeper keep(*this);
    const CharFormat2 before = Query(p - 1, p);
    if (!(before.mask & cfm::kLcid) || before.lcid == 0) return false;
    const uint32_t id = before.lcid;
    if (p < GetTextLength()) {
      const CharFormat2 after = Query(p, p + 1);
      if ((after.mask & cfm::kLcid) && after.lcid == id) return false;  // inside the link
    }
    // Walks back to the link's first character to find the text before it. With a link on 2 to 5
    // and the caret at 5, first goes from 4 to 2, and the look is taken from the character at 1.
    int32_t first = p - 1;
    while (first > 0) {
      const CharFormat2 f = Query(first - 1, first);
      if (!(f.mask & cfm::kLcid) || f.lcid != id) break;
      --first;
    }
    plain = first > 0 ? Query(first - 1, first) : CharFormat2{};
    if (first == 0 || !(plain.mask & cfm::kLcid) || plain.lcid != 0) {
      // Nothing plain stands before the link: the text's default look.
      send(em::kGetCharFormat, 0, reinterpret_cast<ui::LParam>(&plain));
    }
  }
  // The borrowed look may come with link attributes, so they are named in the mask and cleared in
  // the effects. A bit left out of the mask would leave the link's own value in force.
  plain.mask |= cfm::kLcid | cfm::kLink | cfm::kUnderline | cfm::kProtected;
  plain.effects &= ~(cfe::kLink | cfe::kUnderline | cfe::kProtected);
  plain.lcid = 0;
  // With nothing selected this changes only the format of the characters typed next.
  SetSelectionCharFormat(plain);
  return true;
}

bool CRichEditCtrl2::SelectionSplitsHyperlink() {
  bool answer = false;
  {
    // A link is split where the characters on both sides of a selection edge have the same id
    // other than 0. With a link on 2 to 6, the selection 4 to 8 splits it at 4, while 2 to 6 does
    // not, because the ids differ at both edges. With a bare caret both tests look at the same
    // place.
    SelectionKeeper keep(*this);
    int32_t s = keep.saved().min;
    int32_t e = keep.saved().max;
    int32_t length = GetTextLength();
    // A start at the end of the text has no character after it: a link that ends the text ends
    // there, and the selection splits nothing (a query there tells the link's own format).
    if (s > 0 && s < length) {
      uint32_t before = Query(s - 1, s).lcid;
      uint32_t after = Query(s, s + 1).lcid;
      if (before == after && before != 0) answer = true;
    }
    if (!answer && e < length - 1) {
      uint32_t before = Query(e - 1, e).lcid;
      uint32_t after = Query(e, e + 1).lcid;
      if (before == after && before != 0) answer = true;
    }
  }
  Invalidate();
  return answer;
}

void CRichEditCtrl2::MarkHyperlink(int32_t start, int32_t end, uint32_t id, int32_t kind) {
  SelectionKeeper keep(*this);
  CharFormat2 f;
  // A kind other than 0 gives the range a fresh link look. Kind 0 keeps the look it has and only
  // renews the marks, as ApplyHyperlinkFormats does for links that are already in the text.
  if (kind != 0) {
    f = LinkFormat(kind);
    if (kind == kKindTextField) {
      // A text field is never drawn, nor later taken, as a link.
      f.mask |= cfm::kLink | cfm::kUnderline;
      f.effects &= ~(cfe::kLink | cfe::kUnderline);
    }
  } else {
    // Attributes that vary within the range are missing from the mask, so words that are partly
    // bold stay so. The underline tells a link from a text field here, and only an underlined
    // range gets the link effect and colour.
    f = Query(start, end);
    if (f.effects & cfe::kUnderline) {
      f.mask |= cfm::kColor | cfm::kLink;
      f.effects |= cfe::kLink;
      f.text_color = link_color;
    }
  }
  f.mask |= cfm::kLcid;
  f.lcid = id;
  SetSel(start, end);
  SetSelectionCharFormat(f);
}

// The range passed in is only a hint of where the link was last seen. The search starts there,
// spreads to both sides, and then grows the hit to the whole link. An id that is not found gives
// the empty range 0 to 0 and leaves the selection alone.
CharRange CRichEditCtrl2::GetHyperlinkRange(uint32_t id, int32_t start, int32_t end, bool select) {
  CharRange found{0, 0};
  {
    SelectionKeeper keep(*this);
    int32_t length = GetTextLength();
    // A stale hint may reach past the text. The end is clamped against the already clamped start,
    // so the range cannot turn round.
    start = std::clamp(start, 0, length);
    end = std::clamp(end, start, length);
    auto carries = [&](int32_t a, int32_t b) {
      CharFormat2 f = Query(a, b);
      return (f.mask & cfm::kLcid) && f.lcid == id;
    };
    bool hit = false;
    if (start < end && carries(start, end)) {
      found = {start, end};
      hit = true;
    }
    // Outwards one character at a time, nearest first, until neither side can move.
    int32_t l = start, r = end;
    // With a hint of 10 to 10 and a link on 6 to 8, the characters at 9, 10, 8 and 11 are tried in
    // turn before the one at 7 hits. Growing that hit then gives 6 to 8.
    while (!hit && (l > 0 || r < length)) {
      if (l > 0) {
        if (carries(l - 1, l)) {
          found = {l - 1, l};
          hit = true;
          break;
        }
        --l;
      }
      if (r < length) {
        if (carries(r, r + 1)) {
          found = {r, r + 1};
          hit = true;
          break;
        }
        ++r;
      }
    }
    if (hit) {
      while (found.min - 1 >= 0 && UniformNonZero(found.min - 1, found.max)) --found.min;
      while (found.max + 1 <= length && UniformNonZero(found.min, found.max + 1)) ++found.max;
    }
  }
  // This waits until the keeper has gone, which would otherwise put the old selection back over
  // the link.
  if (select && found.max > found.min) SetSel(found.min, found.max);
  Invalidate();
  return found;
}

uint32_t CRichEditCtrl2::GetHyperlinkIdAt(const CharRange& range) {
  SelectionKeeper keep(*this);
  // The middle is asked because the edges touch neighbouring text. For 6 to 9 the caret goes to 7.
  // A format without one clear id counts as no link.
  int32_t middle = (range.min + range.max) / 2;
  CharFormat2 f = Query(middle, middle);
  return (f.mask & cfm::kLcid) ? f.lcid : 0;
}

// Finds the link around a bare caret, gives it the visited colour and returns its id, or 0 when
// there is none. A selected range counts as no click on a link. The colour change should not look
// like an edit, so the modified flag is read first and set back last.
uint32_t CRichEditCtrl2::GetClickedHyperlink() {
  bool modified = GetModify();
  uint32_t answer = 0;
  {
    SelectionKeeper keep(*this);
    CharFormat2 insertion = GetSelectionCharFormat();
    int32_t p = keep.saved().min;
    if (keep.saved().min == keep.saved().max) {
      int32_t length = GetTextLength();
      // The run grows to the left first and then to the right from there. For a link on 2 to 6
      // clicked at 4, n becomes 2 and e becomes 6. Between two links that touch, the left one is
      // therefore taken.
      int32_t n = p;
      while (n - 1 >= 0 && UniformNonZero(n - 1, p)) --n;
      int32_t e = p;
      while (e + 1 <= length && UniformNonZero(n, e + 1)) ++e;
      if (e > n) {
        CharFormat2 f = Query(n, e);
        if ((f.mask & cfm::kLcid) && (f.mask & cfm::kLink) && f.lcid != 0) {
          answer = f.lcid;
          CharFormat2 visited;
          // The id is left out of the mask, so the link keeps it and only its look changes.
          visited.mask = cfm::kColor | cfm::kLink | cfm::kUnderline;
          visited.effects = cfe::kLink | cfe::kUnderline;
          visited.text_color = visited_link_color;
          SetSelectionCharFormat(visited);
        }
      }
    }
    // The caret must be back before the insertion format is set again, or that format would be
    // laid over the link still selected.
    SetSel(keep.saved().min, keep.saved().max);
    SetSelectionCharFormat(insertion);
  }
  SetModify(modified);
  Invalidate();
  return answer;
}

// Unlike GetHyperlinkIdAt, this moves the selection on purpose: when a link is found it ends up
// selected, and CollectDeletedHyperlinks reads the link's extent from there. Without a link the
// range has not grown, so the selection is the same as before.
uint32_t CRichEditCtrl2::GetHyperlinkIdAtSelection() {
  CharRange sel = GetSel();
  int32_t s = sel.min, e = sel.max;
  LockRedraw();
  int32_t length = GetTextLength();
  while (s - 1 >= 0 && UniformNonZero(s - 1, e)) --s;
  while (e + 1 <= length && UniformNonZero(s, e + 1)) ++e;
  UnlockRedraw();
  CharFormat2 f = Query(s, e);
  const uint32_t id = (f.mask & cfm::kLcid) ? f.lcid : 0;
  // The selection takes in the whole link.
  if (id != 0) SetSel(s, e);
  return id;
}

// Fills the map with one run for each id met and returns the position where the scan stopped. That
// can lie past the end asked for, since a run is followed to its own end. It also changes the
// text's marks: a link's first character may lose its id, and a run of white space loses it
// altogether.
int32_t CRichEditCtrl2::CollectHyperlinkRanges(HyperlinkRangeMap& map, int32_t start, int32_t end,
                                               bool progress) {
  SelectionKeeper keep(*this);
  int32_t length = GetTextLength();
  std::function<int32_t(int32_t, int32_t)> scan = [&](int32_t from, int32_t to) -> int32_t {
    if (from >= to) return from;
    if (progress && services().progress_step && length > 0) {
      // The product is worked out in 64 bits, because a position above 21474836 times 100 no
      // longer fits in 32.
      services().progress_step(static_cast<int32_t>(int64_t{from} * 100 / length));
    }
    CharFormat2 f = Query(from, to);
    if (f.mask & cfm::kLcid) {
      // Plain text is skipped, and so is an id already in the map. If a link stands in the text
      // twice, only its first run is recorded, and PasteWithoutHyperlinks makes several passes for
      // this reason.
      if (f.lcid == 0 || map.count(f.lcid)) return to;
      uint32_t id = f.lcid;
      // The run grows to either side while it stays of one id. A wider range of one id holds
      // every narrower one, so the ends are found by doubling steps and then halving them: a
      // step of one character at a time asked the text about the whole run at every step, and a
      // link over a long passage took minutes.
      const auto uniform = [&](int32_t a, int32_t b) {
        return (Query(a, b).mask & cfm::kLcid) != 0;
      };
      // For a link on 10 to 30 found from 16, the left side tries 15, 13 and 9. The last fails, so
      // the start lies above 9 and at most at 13, and halving tries 11 and then 10. The right side
      // works in the same way.
      int32_t s = from, e = to;
      {
        int32_t good = s, step = 1;
        while (good - step >= 0 && uniform(good - step, e)) {
          good -= step;
          step *= 2;
        }
        // The failed position may lie before the text, so it is held at -1, one below the lowest
        // valid start. The right side uses length + 1 likewise.
        int32_t bad = std::max(good - step, -1);
        while (good - bad > 1) {
          const int32_t middle = bad + (good - bad) / 2;
          (uniform(middle, e) ? good : bad) = middle;
        }
        s = good;
      }
      {
        int32_t good = e, step = 1;
        while (good + step <= length && uniform(s, good + step)) {
          good += step;
          step *= 2;
        }
        int32_t bad = std::min(good + step, length + 1);
        while (bad - good > 1) {
          const int32_t middle = good + (bad - good) / 2;
          (uniform(s, middle) ? good : bad) = middle;
        }
        e = good;
      }
      SetSel(s, e);
      std::string text = GetSelText();
      if (!text.empty() && (text[0] == '\r' || s == 0)) {
        // A link never starts the text nor a paragraph: its first character loses the mark.
        CharFormat2 unmark;
        unmark.mask = cfm::kLcid;
        unmark.lcid = 0;
        SetSel(s, s + 1);
        SetSelectionCharFormat(unmark);
        ++s;
        text.erase(0, 1);
        // The first character may be several bytes long.
        while (!text.empty() && (static_cast<unsigned char>(text[0]) & 0xC0) == 0x80)
          text.erase(0, 1);
      }
      // White space is trimmed from the recorded words only; the range still takes it in.
      size_t lead = 0;
      while (lead < text.size() && is_space(text[lead])) ++lead;
      text.erase(0, lead);
      if (!text.empty()) {
        map[id] = {s, e, text};
      } else if (e > s) {
        // Only white space: the run is no link at all.
        CharFormat2 unmark;
        unmark.mask = cfm::kLcid;
        unmark.lcid = 0;
        SetSel(s, e);
        SetSelectionCharFormat(unmark);
      }
      // The end of the run can lie past the part being scanned. The test at the top of the scan
      // then ends the rest at once.
      return e;
    }
    int32_t middle = from + (to - from) / 2;
    // A part of one character cannot be halved, so it is stepped over. Otherwise the left half is
    // scanned first, and the scan goes on from where that half stopped.
    int32_t next = middle == from ? from + 1 : scan(from, middle);
    if (next != from) return scan(next, to);
    return to;
  };
  // An end of -1 stands for the end of the text.
  if (end == -1) end = length;
  return scan(std::clamp(start, 0, length), std::clamp(end, 0, length));
}

void CRichEditCtrl2::CollectHyperlinkIds(std::set<uint32_t>& ids, int32_t start, int32_t end) {
  SelectionKeeper keep(*this);
  // Halves until each part reports one id: as many queries as the text has runs of links,
  // times the depth, however long the runs are.
  std::function<void(int32_t, int32_t)> scan = [&](int32_t from, int32_t to) {
    // Unlike CollectHyperlinkRanges, this scan neither grows runs nor changes marks, so it only
    // reports ids found inside the range.
    if (from >= to) return;
    const CharFormat2 f = Query(from, to);
    if (f.mask & cfm::kLcid) {
      if (f.lcid != 0) ids.insert(f.lcid);
      return;
    }
    // One character without a clear id cannot be divided further.
    if (to - from < 2) return;
    const int32_t middle = from + (to - from) / 2;
    scan(from, middle);
    scan(middle, to);
  };
  const int32_t length = GetTextLength();
  scan(std::clamp(start, 0, length), end == -1 ? length : std::clamp(end, 0, length));
}

// Works out which links a deletion would remove completely, so it has to run while the characters
// are still there. It returns true only when an id is new to the set; one that was in it before
// does not count.
bool CRichEditCtrl2::CollectDeletedHyperlinks(std::set<uint32_t>& ids, bool forward_delete,
                                              bool backspace) {
  size_t before = ids.size();
  {
    SelectionKeeper keep(*this);
    int32_t s = keep.saved().min, e = keep.saved().max;
    int32_t length = GetTextLength();
    if (s == e) {
      // With a bare caret one character goes: the one after it for a forward delete, or the one
      // before it for a backspace. At the matching end of the text a stays -1 and nothing is
      // reported.
      int32_t a = -1;
      if (forward_delete && s < length) a = s;
      if (!forward_delete && backspace && s > 0) a = s - 1;
      if (a >= 0) {
        CharFormat2 f = Query(a, a + 1);
        if (!(f.mask & cfm::kLcid) || f.lcid != 0) {
          SetSel(a, a + 1);
          // If neither edge of this character cuts through a link, no more of the link stands
          // beside it, and deleting the character removes the link.
          if (!SelectionSplitsHyperlink()) {
            SetSel(a, a + 1);
            uint32_t id = GetHyperlinkIdAtSelection();
            if (id != 0) ids.insert(id);
          }
        }
      }
    } else {
      // A caret that splits a link stands inside one. For the selection 3 to 10 and a link on 4 to
      // 8, the caret at 5 finds it, the link lies within the selection and is reported, and the
      // walk goes on at 8. A link that is only partly selected is not reported.
      for (int32_t c = s; c < e; ++c) {
        SetSel(c, c);
        if (!SelectionSplitsHyperlink()) continue;
        SetSel(c, c);
        uint32_t id = GetHyperlinkIdAtSelection();
        CharRange link = GetSel();
        if (id != 0 && link.min >= s && link.max <= e) ids.insert(id);
        // The rest of that link is the same link: one look at it is enough.
        if (id != 0 && link.max > c + 1) c = link.max - 1;
      }
    }
  }
  return ids.size() > before;
}

void CRichEditCtrl2::ApplyHyperlinkFormats(const std::set<uint32_t>* keep_ids, int32_t start,
                                           int32_t end,
                                           const std::map<uint32_t, std::string>* texts) {
  {
    SelectionKeeper keep(*this);
    if (services().progress_begin) services().progress_begin(kUpdatingHyperlinksId);
    if (services().progress_step) services().progress_step(0);
    if (end == -1) end = GetTextLength();
    HyperlinkRangeMap links;
    CollectHyperlinkRanges(links, start, end, true);
    // The control's own listener comes before the shared register hook, and only one of the two is
    // called. Either hears of the links before any of them is unlinked or given new words.
    if (on_links_collected) {
      on_links_collected(links);
    } else if (services().update_register) {
      services().update_register(links);
    }
    for (auto it = links.begin(); it != links.end(); ++it) {
      uint32_t id = it->first;
      SHyperlinkRange& link = it->second;
      // A null keep_ids keeps all links, while an empty set unlinks all of them.
      if (keep_ids && !keep_ids->count(id)) {
        const CharFormat2 unmark = UnlinkedFormat();
        SetSel(link.start, link.end);
        SetSelectionCharFormat(unmark);
        continue;
      }
      MarkHyperlink(link.start, link.end, id, 0);
      if (!texts) continue;
      auto text = texts->find(id);
      // An id without a new text, or with an empty one, keeps its present words.
      if (text == texts->end() || text->second.empty()) continue;
      int32_t old_length = link.end - link.start;
      SetSel(link.start, link.end);
      send(em::kReplaceSel, 0, reinterpret_cast<ui::LParam>(text->second.c_str()));
      // The change in length is measured from the caret after the replacement, since positions
      // count characters while the string's size counts bytes. A link on 10 to 14 given six
      // characters leaves the caret at 16, so d is 2 and a link that began at 14 now begins at 16.
      const int32_t d = GetSel().max - link.start - old_length;
      const int32_t this_end = link.end;
      link.end += d;
      // The links after this one move with its new length, also one that follows it directly.
      for (auto& [other_id, other] : links) {
        if (other_id == id || other.start < this_end) continue;
        other.start += d;
        other.end += d;
      }
    }
    if (services().progress_end) services().progress_end();
  }
  Invalidate();
}

// Handles a paste that consists of one link with the clipboard's id. It returns false when there
// is no such id or when the pasted range is not all of that id. The selection is left on the
// range, so both callers set it again.
bool CRichEditCtrl2::MarkPastedClipboardLink(int32_t from, int32_t to, uint32_t clipboard_link_id) {
  if (clipboard_link_id == 0) return false;
  const CharFormat2 f = Query(from, to);
  if (!(f.mask & cfm::kLcid) || f.lcid != clipboard_link_id) return false;
  CharFormat2 link;
  link.mask = cfm::kLcid | cfm::kLink;
  link.effects = cfe::kLink;
  link.lcid = clipboard_link_id;
  SetSelectionCharFormat(link);
  return true;
}

void CRichEditCtrl2::PasteKeepingHyperlinks(const std::set<uint32_t>* keep_ids,
                                            uint32_t clipboard_link_id) {
  // The paste replaces the selection and leaves the caret behind the new text, so the start has to
  // be noted beforehand. The two positions together give the pasted range.
  int32_t s0 = GetSel().min;
  send(ui::msg::kPaste);
  CharRange pasted = GetSel();
  LockRedraw();
  if (MarkPastedClipboardLink(s0, pasted.max, clipboard_link_id)) {
    SetSel(pasted.min, pasted.max);
    UnlockRedraw();
    return;
  }
  SetSel(pasted.min, pasted.max);
  UnlockRedraw();
  // This comes after the selection has been put back, because it saves and restores the selection
  // itself.
  ApplyHyperlinkFormats(keep_ids, s0, pasted.max, nullptr);
}

CharFormat2 CRichEditCtrl2::UnlinkedFormat() {
  CharFormat2 plain;
  send(em::kGetCharFormat, scf::kDefault, reinterpret_cast<ui::LParam>(&plain));
  CharFormat2 unmark;
  // Underline and link are named in the mask but not set in the effects, which switches them off.
  // The colour goes back to the text's default, including its automatic colour bit, while
  // attributes outside the mask, such as bold, stay.
  unmark.mask = cfm::kLcid | cfm::kUnderline | cfm::kLink | cfm::kColor;
  unmark.effects = plain.effects & cfe::kAutoColor;
  unmark.text_color = plain.text_color;
  unmark.lcid = 0;
  return unmark;
}

void CRichEditCtrl2::PasteWithoutHyperlinks(uint32_t clipboard_link_id) {
  const int32_t s0 = GetSel().min;
  send(ui::msg::kPaste);
  const CharRange pasted = GetSel();
  LockRedraw();
  if (!MarkPastedClipboardLink(s0, pasted.max, clipboard_link_id)) {
    const CharFormat2 unmark = UnlinkedFormat();
    // Each pass unmarks at least one run; a run reaching out of the pasted text is a link that
    // stood there before, and keeps its characters outside.
    for (int32_t pass = 0; pass <= pasted.max - s0; ++pass) {
      // The map is new in each pass. Two pasted copies of one link share an id, so the first pass
      // unmarks one copy and the next finds the other.
      HyperlinkRangeMap runs;
      CollectHyperlinkRanges(runs, s0, pasted.max, false);
      bool unmarked = false;
      for (const auto& [id, run] : runs) {
        // Only the part inside the paste is unmarked. For a paste on 10 to 20 and a run on 5 to
        // 12, that is 10 to 12.
        const int32_t a = std::max(run.start, s0);
        const int32_t b = std::min(run.end, pasted.max);
        if (a >= b) continue;
        SetSel(a, b);
        SetSelectionCharFormat(unmark);
        unmarked = true;
      }
      if (!unmarked) break;
    }
  }
  SetSel(pasted.min, pasted.max);
  UnlockRedraw();
  Invalidate();
}

void CRichEditCtrl2::OnSelectionChanged(const plat::richtext::SelChange& notification) {
  if (redraw_lock_ > 0) return;  // the control's own operations move the selection
  int32_t a = notification.range.min, b = notification.range.max;
  // A dragged selection keeps its width and changes its place. When 5 to 9 becomes 12 to 16, the
  // width is 4 both times and the end differs, so the links in the moved text are collected again.
  // An empty selection never counts.
  if (a < b && b - a == last_sel_end_ - last_sel_start_ && b != last_sel_end_) {
    ApplyHyperlinkFormats(nullptr, a, b, nullptr);  // links moved by dragging
  }
  last_sel_start_ = a;
  last_sel_end_ = b;
}

// --- messages ---

ui::LResult CRichEditCtrl2::window_proc(uint32_t message, ui::WParam wparam, ui::LParam lparam) {
  // NoticeUndoStep asks for the undo number with a message of its own, which must pass straight
  // through here or it would start another notice without end.
  if (!on_undo_step || message == em::kGetUndoNumber) return HandleMessage(message, wparam, lparam);
  ++message_depth_;
  const ui::LResult result = HandleMessage(message, wparam, lparam);
  --message_depth_;
  // Handling one message may send others to the same control. Only the outermost one reports, and
  // only if the window still exists after it.
  if (message_depth_ == 0 && has_window()) NoticeUndoStep();
  return result;
}

void CRichEditCtrl2::NoticeUndoStep() {
  // Undo and Redo only move steps that were told already; only a change makes a newer one.
  const uint32_t number = GetUndoNumber(false);
  if (number <= newest_undo_number_) return;
  // The number is stored before the listener runs, so messages the listener sends to the control
  // do not report the same step again.
  newest_undo_number_ = number;
  on_undo_step(number);
}

ui::LResult CRichEditCtrl2::HandleMessage(uint32_t message, ui::WParam wparam, ui::LParam lparam) {
  switch (message) {
    case ui::msg::kSetFocus: {
      if (has_window()) {
        // When the control's parent is a view, that view becomes its frame's active one, so that
        // commands go to the pane being typed in.
        auto* view =
            dynamic_cast<plat::fw::View*>(plat::fw::Wnd::from_handle(ui::parent_of(handle())));
        if (view && view->parent_frame()) view->parent_frame()->set_active_view(view, false);
      }
      ui::LResult r = default_proc(message, wparam, lparam);
      // The default handling may bring the caret up, so it is hidden again unless ShowTextCaret
      // has asked for it.
      if (!caret_shown_) ui::hide_caret(handle());
      if (on_focus) on_focus();
      return r;
    }
    case ui::msg::kKillFocus: {
      // A run of typing ends when the text loses the keyboard: what the person does elsewhere
      // (an event added, data displayed) comes between it and the next typing, so that is a
      // step of its own. Setting the selection again ends the run.
      const ui::LResult r = default_proc(message, wparam, lparam);
      if (has_window()) {
        const CharRange selection = GetSel();
        SetSel(selection.min, selection.max);
      }
      return r;
    }
    case ui::msg::kSetCursor:
      default_proc(message, wparam, lparam);
      if (!caret_shown_) ui::hide_caret(handle());
      return 1;
    case ui::msg::kRButtonDown: {
      CharRange sel = GetSel();
      // With nothing selected the caret moves to the place clicked. An existing selection is left
      // alone.
      if (sel.min == sel.max) {
        plat::Point p = ui::point_of(lparam);
        int32_t at =
            static_cast<int32_t>(send(em::kCharFromPos, 0, reinterpret_cast<ui::LParam>(&p)));
        SetSel(at, at);
      }
      return default_proc(message, wparam, lparam);
    }
    case ui::msg::kKeyDown:
      // These are the key codes for Delete and Backspace. The listener is called before the
      // default handling, while the characters about to go can still be examined.
      if ((wparam == 0x2E || wparam == 0x08) && on_deletion_key) {
        on_deletion_key(static_cast<uint32_t>(wparam));
      }
      return default_proc(message, wparam, lparam);
    case ui::msg::kChar:
      // Text typed after a link is plain; typed inside a link it joins the link.
      if (wparam != 8 && LeaveHyperlinkAtCaret()) return default_proc(message, wparam, lparam);
      // Character 8 is a backspace, which adds no text. It and the full stop get no link format
      // here and go straight to the default handling.
      if (wparam != 8 && wparam != '.') {
        // Characters typed inside a link join the link.
        CharFormat2 f = GetSelectionCharFormat();
        // A format without a clear id is let through as well as one with a link's id; only text
        // that is plainly free of links is left alone. The link effect is added just where there
        // is an underline, which keeps text fields out.
        if (!(f.mask & cfm::kLcid) || f.lcid != 0) {
          if (f.effects & cfe::kUnderline) {
            f.mask |= cfm::kLink;
            f.effects |= cfe::kLink;
          }
          SetSelectionCharFormat(f);
        }
      }
      return default_proc(message, wparam, lparam);
    default:
      return plat::fw::Wnd::window_proc(message, wparam, lparam);
  }
}
