#include "platform/present/DesktopClipboard.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/base/Cp1252.h"
#include "platform/base/Utf8.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/ImageFile.h"
#include "platform/gfx/Metafile.h"
#include "platform/present/XErrors.h"

// Last: the X headers define short macros (None, Bool, Status) that clash with other headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace plat::present {

namespace {

// How long the program waits for another program to answer, or to send the next piece of data
// handed over in pieces.
constexpr auto kPatience = std::chrono::seconds(3);
// The longest a transfer in pieces may take, however steadily the pieces come.
constexpr auto kMostPatience = std::chrono::seconds(60);
// How often a wait for another program looks at the machine's load.
constexpr auto kLook = std::chrono::milliseconds(250);
// The least share of a processor the waits count with: a silence is given up after at most five
// times the patience.
constexpr double kLeastShare = 0.2;

// The machine's own share: its cores over the threads runnable now (the fourth field of
// /proc/loadavg, "runnable/all", counts this reader too).
double machine_share_from_load() {
  static const double cores = [] {
    const unsigned n = std::thread::hardware_concurrency();
    return n ? static_cast<double>(n) : 1.0;
  }();
  double runnable = 0;
  if (FILE* f = std::fopen("/proc/loadavg", "r")) {
    double a = 0, b = 0, c = 0;
    int running = 0;
    if (std::fscanf(f, "%lf %lf %lf %d/", &a, &b, &c, &running) == 4) runnable = running - 1;
    std::fclose(f);
  }
  return runnable <= cores ? 1.0 : std::max(kLeastShare, cores / runnable);
}

std::atomic<double (*)()> machine_share{&machine_share_from_load};

double share_now() { return std::clamp(machine_share.load()(), kLeastShare, 1.0); }

// A silence long enough to give up on: its length counted at the machine's share.
bool silent_too_long(std::chrono::steady_clock::duration silence) {
  return std::chrono::duration<double>(silence).count() * share_now() >
         std::chrono::duration<double>(kPatience).count();
}
// Properties of the program's window that other programs put their answers into: each question
// takes the next one free, so that a late answer to a question given up, or the next piece of a
// transfer given up, never lands where a later question's answer is awaited.
constexpr int kAnswerProperties = 4;
// More than any picture or text the program takes from another program.
constexpr size_t kMostBytes = size_t{256} << 20;
// The largest recorded picture played into a bitmap for the desktop, per side.
constexpr int32_t kMostPictureSide = 8192;

const std::vector<std::string> kTextTargets = {"UTF8_STRING", "text/plain;charset=utf-8", "TEXT",
                                               "text/plain", "STRING"};
const std::vector<std::string> kRichTextTargets = {"text/rtf", "application/rtf"};
const std::vector<std::string> kPictureTargets = {"image/png"};

using Served = std::map<std::string, std::vector<uint8_t>>;

std::string latin1_to_utf8(const std::vector<uint8_t>& bytes) {
  std::string out;
  for (uint8_t b : bytes) {
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
    } else {
      out.push_back(static_cast<char>(0xC0 | (b >> 6)));
      out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
    }
  }
  return out;
}

std::vector<uint8_t> utf8_to_latin1(const std::string& text) {
  std::vector<uint8_t> out;
  for (char16_t c : utf8_to_utf16(text)) out.push_back(c < 0x100 ? static_cast<uint8_t>(c) : '?');
  return out;
}

std::string text_of_utf16le(const std::vector<uint8_t>& bytes) {
  std::u16string wide;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    auto c = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    if (c == 0) break;
    wide.push_back(c);
  }
  return utf16_to_utf8(wide);
}

std::vector<uint8_t> without_trailing_zeros(std::vector<uint8_t> bytes) {
  while (!bytes.empty() && bytes.back() == 0) bytes.pop_back();
  return bytes;
}

// A packed bitmap (header, colours, bits) as the file it would be, for the bitmap reader.
std::shared_ptr<gfx::Bitmap> bitmap_of_dib(const std::vector<uint8_t>& dib) {
  if (dib.size() < 40) return nullptr;
  auto u32 = [&](size_t at) {
    return static_cast<uint32_t>(dib[at] | (dib[at + 1] << 8) | (dib[at + 2] << 16) |
                                 (static_cast<uint32_t>(dib[at + 3]) << 24));
  };
  uint32_t header = u32(0);
  if (header < 40 || header > dib.size()) return nullptr;
  uint32_t bits = static_cast<uint32_t>(dib[14] | (dib[15] << 8));
  uint32_t compression = u32(16);
  uint64_t colours = u32(32);
  if (colours == 0 && bits <= 8) colours = uint64_t{1} << bits;
  uint64_t masks = (header == 40 && compression == 3) ? 12 : 0;
  uint64_t offset = 14 + header + masks + colours * 4;
  uint64_t size = 14 + dib.size();
  if (offset > size) return nullptr;
  std::vector<uint8_t> file = {'B',
                               'M',
                               static_cast<uint8_t>(size),
                               static_cast<uint8_t>(size >> 8),
                               static_cast<uint8_t>(size >> 16),
                               static_cast<uint8_t>(size >> 24),
                               0,
                               0,
                               0,
                               0,
                               static_cast<uint8_t>(offset),
                               static_cast<uint8_t>(offset >> 8),
                               static_cast<uint8_t>(offset >> 16),
                               static_cast<uint8_t>(offset >> 24)};
  file.insert(file.end(), dib.begin(), dib.end());
  return gfx::decode_bmp(file);
}

std::shared_ptr<gfx::Bitmap> bitmap_of_metafile(const gfx::Metafile& picture) {
  Rect frame = picture.frame_pixels();
  int32_t width = std::clamp(frame.width(), 1, kMostPictureSide);
  int32_t height = std::clamp(frame.height(), 1, kMostPictureSide);
  auto bitmap = gfx::Bitmap::create_filled({width, height}, 0x00FFFFFF);
  gfx::DeviceContext dc(bitmap);
  picture.play(dc, Rect{0, 0, width, height});
  return bitmap;
}

// What the desktop is offered for the program's clipboard, by target name.
Served served_for(const std::vector<std::pair<uint32_t, ui::ClipboardData>>& formats) {
  std::optional<std::string> text, narrow_text;
  std::optional<std::vector<uint8_t>> rich_text;
  std::shared_ptr<gfx::Bitmap> bitmap, dib, recorded;
  for (const auto& [format, data] : formats) {
    const auto* bytes = std::get_if<std::vector<uint8_t>>(&data);
    if (format == ui::cf::kUnicodeText && bytes) {
      text = text_of_utf16le(*bytes);
    } else if (format == ui::cf::kText && bytes) {
      std::string narrow(bytes->begin(), std::find(bytes->begin(), bytes->end(), uint8_t{0}));
      narrow_text = cp1252_to_utf8(narrow);
    } else if (format == rich_text_format() && bytes) {
      rich_text = without_trailing_zeros(*bytes);
    } else if (format == ui::cf::kBitmap) {
      if (const auto* b = std::get_if<std::shared_ptr<gfx::Bitmap>>(&data)) bitmap = *b;
    } else if (format == ui::cf::kDib && bytes) {
      dib = bitmap_of_dib(*bytes);
    } else if (format == ui::cf::kEnhMetafile || format == ui::cf::kMetafilePict) {
      const auto* m = std::get_if<std::shared_ptr<gfx::Metafile>>(&data);
      if (m && *m) recorded = bitmap_of_metafile(**m);
    }
  }
  Served served;
  if (!text) text = narrow_text;
  if (text) {
    std::vector<uint8_t> utf8(text->begin(), text->end());
    for (const std::string& target : kTextTargets) served[target] = utf8;
    served["STRING"] = utf8_to_latin1(*text);
  }
  if (rich_text) {
    for (const std::string& target : kRichTextTargets) served[target] = *rich_text;
  }
  std::shared_ptr<gfx::Bitmap> picture = bitmap ? bitmap : dib ? dib : recorded;
  if (picture) {
    std::vector<uint8_t> png = gfx::encode_png(*picture);
    if (!png.empty()) served["image/png"] = std::move(png);
  }
  return served;
}

}  // namespace

uint32_t rich_text_format() {
  static const uint32_t format = ui::register_clipboard_format("Rich Text Format");
  return format;
}

// The connection and its thread. Xlib calls happen on the thread only (and in open/close).
struct DesktopClipboard::Link {
  Display* x = nullptr;
  Window window = 0;
  int fixes_event = 0;
  int wake_fd = -1;
  std::thread thread;
  Atom clipboard = 0, targets = 0, timestamp = 0, incr = 0, stamp = 0, utf8 = 0;
  Atom answer_properties[kAnswerProperties] = {};
  int next_answer_property = 0;
  Atom manager = 0, save_targets = 0;

  // Shared with the program's threads.
  std::mutex mutex;
  std::condition_variable answered;
  bool stopping = false;
  // At the end, what the program owns is handed to the desktop's clipboard manager (the
  // SAVE_TARGETS conventions), so that it still pastes once the program has gone.
  bool hand_over_asked = false;
  bool hand_over_started = false;
  bool handed_over = false;
  std::optional<Served> offered;
  std::atomic<uint64_t> serial{0};
  // One question to another program at a time.
  std::mutex asking;
  struct Question {
    uint64_t id = 0;
    std::vector<std::string> targets;  // tried in order; "TARGETS" asks for the list
    bool started = false;
    bool done = false;
    // When the last piece of an answer in pieces came: the answer is still coming.
    std::chrono::steady_clock::time_point heard;
    std::string type;
    std::vector<uint8_t> bytes;
  };
  Question* question = nullptr;
  uint64_t next_question = 1;

  // The thread's own.
  std::map<Atom, std::shared_ptr<const std::vector<uint8_t>>> served;
  // Data larger than one request goes to a requestor in pieces (INCR): each piece when the
  // requestor has deleted the one before, an empty piece at the end.
  struct Transfer {
    Window requestor = 0;
    Atom property = 0;
    Atom type = 0;
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    size_t sent = 0;
    bool ended = false;                          // the empty piece is out
    std::chrono::steady_clock::time_point last;  // when the requestor last took a piece
  };
  std::vector<Transfer> transfers;
  Time owned_since = CurrentTime;
  bool claiming = false;  // the selection is asked for and the server's time awaited
  // Each copy of another program's has a number of its own, never seen before in this process,
  // so that a link opened anew is not taken for the one before.
  static uint64_t next_change() {
    static std::atomic<uint64_t> changes{0};
    return ++changes;
  }
  struct Fetch {
    uint64_t id = 0;
    std::vector<std::string> targets;
    size_t tried = 0;
    Atom asked = 0;     // the target of the request under way
    Atom property = 0;  // where the answer is awaited
    bool incremental = false;
    Atom type = 0;
    std::vector<uint8_t> bytes;
  };
  std::optional<Fetch> fetch;

  void wake() {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wake_fd, &one, sizeof one);
  }

  std::string atom_name(Atom atom) {
    char* name = XGetAtomName(x, atom);
    std::string out = name ? name : "";
    if (name) XFree(name);
    return out;
  }

  void run() {
    for (;;) {
      {
        std::lock_guard lock(mutex);
        if (stopping) return;
        if (offered) take_ownership(std::move(*offered));
        offered.reset();
        if (hand_over_asked && !hand_over_started) {
          hand_over_started = true;
          start_hand_over();
        }
        if (question && !question->started) {
          question->started = true;
          start_fetch(question->id, question->targets);
        }
      }
      while (XPending(x) > 0) {
        XEvent e;
        XNextEvent(x, &e);
        handle(e);
      }
      // Flushing reads what has arrived into the queue, where poll() does not see it.
      XFlush(x);
      if (XEventsQueued(x, QueuedAlready) > 0) continue;
      pollfd fds[2] = {{ConnectionNumber(x), POLLIN, 0}, {wake_fd, POLLIN, 0}};
      // A requestor that stops taking pieces (or has gone) is let go after the patience.
      if (::poll(fds, 2, transfers.empty() ? -1 : 500) < 0) continue;
      drop_stalled_transfers();
      if (fds[1].revents & POLLIN) {
        uint64_t count = 0;
        [[maybe_unused]] ssize_t n = ::read(wake_fd, &count, sizeof count);
      }
    }
  }

  // The selection is taken at a time the server gives (a property change), as the desktop's
  // conventions ask, so that other programs can order their own claims against it.
  void take_ownership(Served data) {
    served.clear();
    for (auto& [target, bytes] : data)
      served[XInternAtom(x, target.c_str(), False)] =
          std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    XChangeProperty(x, window, stamp, XA_INTEGER, 8, PropModeAppend, nullptr, 0);
    claiming = true;
  }

  // Called with the mutex held.
  void start_hand_over() {
    if (claiming) return;  // once the selection is the program's
    Window manager_window = XGetSelectionOwner(x, manager);
    if (served.empty() || manager_window == 0 || XGetSelectionOwner(x, clipboard) != window) {
      handed_over = true;  // nothing to hand over, or nobody to take it
      answered.notify_all();
      return;
    }
    // No list of targets: the manager takes every one the program offers.
    XConvertSelection(x, manager, save_targets, 0, window, owned_since);
  }

  void start_fetch(uint64_t id, const std::vector<std::string>& wanted) {
    fetch = Fetch{};
    fetch->id = id;
    fetch->targets = wanted;
    fetch->property = free_answer_property();
    ask_next();
  }

  // The next answer property after the last one taken that holds nothing (a property that holds
  // something has an answer or a piece nobody took); the next one in turn when none is free.
  Atom free_answer_property() {
    for (int i = 0; i < kAnswerProperties; ++i) {
      int at = (next_answer_property + i) % kAnswerProperties;
      if (!holds_something(answer_properties[at])) {
        next_answer_property = (at + 1) % kAnswerProperties;
        return answer_properties[at];
      }
    }
    Atom taken = answer_properties[next_answer_property];
    next_answer_property = (next_answer_property + 1) % kAnswerProperties;
    return taken;
  }

  bool holds_something(Atom property) {
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool held = XGetWindowProperty(x, window, property, 0, 0, False, AnyPropertyType, &actual,
                                   &format, &count, &after, &data) == Success &&
                actual != 0;
    if (data) XFree(data);
    return held;
  }

  void ask_next() {
    if (fetch->tried >= fetch->targets.size()) {
      finish({}, {});
      return;
    }
    fetch->asked = XInternAtom(x, fetch->targets[fetch->tried].c_str(), False);
    ++fetch->tried;
    XDeleteProperty(x, window, fetch->property);
    XConvertSelection(x, clipboard, fetch->asked, fetch->property, window, CurrentTime);
  }

  // A piece has come: the program that answers is still at work.
  void piece_taken() {
    std::lock_guard lock(mutex);
    if (question && question->id == fetch->id) question->heard = std::chrono::steady_clock::now();
  }

  void finish(std::string type, std::vector<uint8_t> bytes) {
    uint64_t id = fetch ? fetch->id : 0;
    fetch.reset();
    std::lock_guard lock(mutex);
    if (!question || question->id != id) return;  // given up meanwhile
    question->type = std::move(type);
    question->bytes = std::move(bytes);
    question->done = true;
    answered.notify_all();
  }

  // The property's content as bytes; atoms as their names, one a line. False when it is gone.
  bool read_property(Atom property, Atom* type, std::vector<uint8_t>* out) {
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(x, window, property, 0, LONG_MAX / 4, True, AnyPropertyType, &actual,
                           &format, &count, &after, &data) != Success) {
      return false;
    }
    *type = actual;
    out->clear();
    if (data && actual == XA_ATOM && format == 32) {
      const auto* atoms = reinterpret_cast<const Atom*>(data);
      std::string names;
      for (unsigned long i = 0; i < count; ++i) names += atom_name(atoms[i]) + "\n";
      out->assign(names.begin(), names.end());
    } else if (data && format == 8) {
      out->assign(data, data + count);
    }
    if (data) XFree(data);
    return actual != 0;
  }

  void handle(XEvent& e) {
    if (e.type == fixes_event + XFixesSelectionNotify) {
      auto& n = reinterpret_cast<XFixesSelectionNotifyEvent&>(e);
      if (n.selection != clipboard) return;
      serial.store(n.owner == window || n.owner == 0 ? 0 : next_change());
      return;
    }
    switch (e.type) {
      case PropertyNotify:
        if (e.xproperty.window != window) {
          if (e.xproperty.state == PropertyDelete) send_next_piece(e.xproperty);
          return;
        }
        if (e.xproperty.atom == stamp) {
          owned_since = e.xproperty.time;
          XSetSelectionOwner(x, clipboard, window, owned_since);
          claiming = false;
          std::lock_guard lock(mutex);
          if (hand_over_started && !handed_over) start_hand_over();
          return;
        }
        if (fetch && fetch->incremental && e.xproperty.atom == fetch->property &&
            e.xproperty.state == PropertyNewValue) {
          Atom type = 0;
          std::vector<uint8_t> chunk;
          if (!read_property(fetch->property, &type, &chunk)) return;
          if (chunk.empty()) {
            finish(atom_name(fetch->type), std::move(fetch->bytes));
          } else if (fetch->bytes.size() + chunk.size() > kMostBytes) {
            finish({}, {});
          } else {
            fetch->bytes.insert(fetch->bytes.end(), chunk.begin(), chunk.end());
            piece_taken();
          }
        }
        return;
      case SelectionNotify: {
        if (e.xselection.selection == manager && e.xselection.requestor == window) {
          // The manager has taken what it wanted (or refused): the program may go.
          std::lock_guard lock(mutex);
          handed_over = true;
          answered.notify_all();
          return;
        }
        // Only the answer to the request under way: a late answer to one given up is not it.
        if (!fetch || fetch->incremental || e.xselection.requestor != window ||
            e.xselection.selection != clipboard || e.xselection.target != fetch->asked ||
            (e.xselection.property != 0 && e.xselection.property != fetch->property))
          return;
        if (e.xselection.property == 0) {
          ask_next();
          return;
        }
        Atom type = 0;
        std::vector<uint8_t> bytes;
        if (!read_property(fetch->property, &type, &bytes)) {
          ask_next();
          return;
        }
        if (type == incr) {
          // The data follows in pieces, each a new value of the property (deleted when read).
          fetch->incremental = true;
          fetch->bytes.clear();
          fetch->type = e.xselection.target;
          return;
        }
        finish(atom_name(type), std::move(bytes));
        return;
      }
      case SelectionRequest:
        answer(e.xselectionrequest);
        return;
      case SelectionClear:
        // Transfers under way keep their data to the end.
        if (e.xselectionclear.selection == clipboard) served.clear();
        return;
      default:
        return;
    }
  }

  void answer(const XSelectionRequestEvent& r) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = x;
    reply.xselection.requestor = r.requestor;
    reply.xselection.selection = r.selection;
    reply.xselection.target = r.target;
    reply.xselection.time = r.time;
    reply.xselection.property = 0;
    Atom into = r.property != 0 ? r.property : r.target;  // old programs name no property
    bool ours = r.selection == clipboard && r.owner == window;
    // Larger data goes in pieces, as other programs expect of anything past one plain request.
    size_t most = piece_size();
    if (ours && r.target == targets) {
      std::vector<Atom> list = {targets, timestamp};
      for (const auto& [target, bytes] : served) list.push_back(target);
      XChangeProperty(x, r.requestor, into, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(list.data()),
                      static_cast<int>(list.size()));
      reply.xselection.property = into;
    } else if (ours && r.target == timestamp) {
      long time = static_cast<long>(owned_since);
      XChangeProperty(x, r.requestor, into, XA_INTEGER, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&time), 1);
      reply.xselection.property = into;
    } else if (auto it = served.find(r.target); ours && it != served.end()) {
      Atom type = r.target == XInternAtom(x, "TEXT", False) ? utf8 : r.target;
      const std::vector<uint8_t>& bytes = *it->second;
      if (bytes.size() <= most) {
        XChangeProperty(x, r.requestor, into, type, 8, PropModeReplace, bytes.data(),
                        static_cast<int>(bytes.size()));
      } else {
        // Too large for one request: the size first, under the type INCR; the pieces follow
        // as the requestor deletes the property.
        transfers.erase(std::remove_if(transfers.begin(), transfers.end(),
                                       [&](const Transfer& t) {
                                         return t.requestor == r.requestor && t.property == into;
                                       }),
                        transfers.end());
        XSelectInput(x, r.requestor, PropertyChangeMask);
        long size = static_cast<long>(std::min<size_t>(bytes.size(), LONG_MAX));
        XChangeProperty(x, r.requestor, into, incr, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&size), 1);
        transfers.push_back(Transfer{r.requestor, into, type, it->second, 0, false,
                                     std::chrono::steady_clock::now()});
      }
      reply.xselection.property = into;
    }
    XSendEvent(x, r.requestor, False, NoEventMask, &reply);
  }

  // The largest piece of data put into a property at once.
  size_t piece_size() const { return static_cast<size_t>(XMaxRequestSize(x)) * 4 - 256; }

  void send_next_piece(const XPropertyEvent& deleted) {
    auto it = std::find_if(transfers.begin(), transfers.end(), [&](const Transfer& t) {
      return t.requestor == deleted.window && t.property == deleted.atom;
    });
    if (it == transfers.end()) return;
    if (it->ended) {
      // The requestor has taken the empty piece: the transfer is over.
      end_transfer(it);
      return;
    }
    it->last = std::chrono::steady_clock::now();
    const std::vector<uint8_t>& bytes = *it->bytes;
    size_t count = std::min(piece_size(), bytes.size() - it->sent);
    XChangeProperty(x, it->requestor, it->property, it->type, 8, PropModeReplace,
                    bytes.data() + it->sent, static_cast<int>(count));
    it->sent += count;
    if (count == 0) it->ended = true;
  }

  // Stops watching the requestor's properties once no other transfer goes to it.
  void end_transfer(std::vector<Transfer>::iterator it) {
    Window requestor = it->requestor;
    transfers.erase(it);
    bool more = std::any_of(transfers.begin(), transfers.end(),
                            [&](const Transfer& t) { return t.requestor == requestor; });
    if (!more) XSelectInput(x, requestor, NoEventMask);
  }

  void drop_stalled_transfers() {
    const auto now = std::chrono::steady_clock::now();
    for (size_t i = 0; i < transfers.size();) {
      if (silent_too_long(now - transfers[i].last)) {
        end_transfer(transfers.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    }
  }

  // Asks the program that owns the desktop's clipboard; nothing when it does not answer in time.
  std::optional<std::pair<std::string, std::vector<uint8_t>>> ask(std::vector<std::string> wanted) {
    std::lock_guard one_at_a_time(asking);
    Question q;
    q.targets = std::move(wanted);
    std::unique_lock lock(mutex);
    q.id = next_question++;
    question = &q;
    wake();
    // Waits while the answer keeps coming in pieces, each within the patience; the silence is
    // counted at the machine's share.
    q.heard = std::chrono::steady_clock::now();
    const auto most = q.heard + kMostPatience;
    auto counted_to = q.heard;
    double silence = 0;  // patience used, in seconds
    bool done = false;
    for (;;) {
      auto until = std::min(std::chrono::steady_clock::now() + kLook, most);
      done = answered.wait_until(lock, until, [&] { return q.done || stopping; });
      const auto now = std::chrono::steady_clock::now();
      if (done || now >= most) break;
      if (q.heard > counted_to) {
        counted_to = q.heard;
        silence = 0;
      }
      silence += std::chrono::duration<double>(now - counted_to).count() * share_now();
      counted_to = now;
      if (silence > std::chrono::duration<double>(kPatience).count()) break;
    }
    question = nullptr;
    if (!done || !q.done || q.type.empty()) return std::nullopt;
    return std::make_pair(std::move(q.type), std::move(q.bytes));
  }
};

void DesktopClipboard::prepare_threads() { XInitThreads(); }

void DesktopClipboard::set_machine_share(double (*share)()) {
  machine_share = share ? share : &machine_share_from_load;
}

DesktopClipboard::DesktopClipboard(std::unique_ptr<Link> link) : link_(std::move(link)) {}

std::unique_ptr<DesktopClipboard> DesktopClipboard::open(const char* display_name,
                                                         std::string* error) {
  auto link = std::make_unique<Link>();
  link->x = XOpenDisplay(display_name);
  if (!link->x) {
    if (error) *error = "cannot connect to the X display";
    return nullptr;
  }
  int fixes_error = 0;
  if (!XFixesQueryExtension(link->x, &link->fixes_event, &fixes_error)) {
    XCloseDisplay(link->x);
    if (error) *error = "the X display has no selection notifications (XFIXES)";
    return nullptr;
  }
  link->wake_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (link->wake_fd < 0) {
    XCloseDisplay(link->x);
    if (error) *error = std::strerror(errno);
    return nullptr;
  }
  // Errors on this connection are a requestor that went away meanwhile.
  install_x_error_logging();
  set_quiet_x_connection(link->x);
  Display* x = link->x;
  link->clipboard = XInternAtom(x, "CLIPBOARD", False);
  link->targets = XInternAtom(x, "TARGETS", False);
  link->timestamp = XInternAtom(x, "TIMESTAMP", False);
  link->incr = XInternAtom(x, "INCR", False);
  for (int i = 0; i < kAnswerProperties; ++i) {
    std::string name = "KORVATH_SELECTION";
    if (i > 0) name += "_" + std::to_string(i + 1);
    link->answer_properties[i] = XInternAtom(x, name.c_str(), False);
  }
  link->stamp = XInternAtom(x, "KORVATH_CLIPBOARD_TIME", False);
  link->utf8 = XInternAtom(x, "UTF8_STRING", False);
  link->manager = XInternAtom(x, "CLIPBOARD_MANAGER", False);
  link->save_targets = XInternAtom(x, "SAVE_TARGETS", False);
  XSetWindowAttributes attributes{};
  attributes.event_mask = PropertyChangeMask;
  link->window = XCreateWindow(x, DefaultRootWindow(x), -10, -10, 1, 1, 0, 0, InputOnly,
                               CopyFromParent, CWEventMask, &attributes);
  XFixesSelectSelectionInput(x, link->window, link->clipboard,
                             XFixesSetSelectionOwnerNotifyMask |
                                 XFixesSelectionWindowDestroyNotifyMask |
                                 XFixesSelectionClientCloseNotifyMask);
  Window owner = XGetSelectionOwner(x, link->clipboard);
  if (owner != 0) link->serial.store(link->next_change());
  XFlush(x);
  Link* raw = link.get();
  link->thread = std::thread([raw] { raw->run(); });
  return std::unique_ptr<DesktopClipboard>(new DesktopClipboard(std::move(link)));
}

DesktopClipboard::~DesktopClipboard() {
  {
    // The manager asks for the data while the thread still answers; a manager that does not
    // finish in time is not waited for.
    std::unique_lock lock(link_->mutex);
    link_->hand_over_asked = true;
    link_->wake();
    link_->answered.wait_for(lock, kPatience, [&] { return link_->handed_over; });
  }
  {
    std::lock_guard lock(link_->mutex);
    link_->stopping = true;
    link_->answered.notify_all();
  }
  link_->wake();
  if (link_->thread.joinable()) link_->thread.join();
  XDestroyWindow(link_->x, link_->window);
  XSync(link_->x, False);
  set_quiet_x_connection(nullptr);
  XCloseDisplay(link_->x);
  ::close(link_->wake_fd);
}

bool DesktopClipboard::exports(uint32_t format) const {
  return format == ui::cf::kText || format == ui::cf::kUnicodeText || format == ui::cf::kBitmap ||
         format == ui::cf::kDib || format == ui::cf::kEnhMetafile ||
         format == ui::cf::kMetafilePict || format == rich_text_format();
}

void DesktopClipboard::offer(std::vector<std::pair<uint32_t, ui::ClipboardData>> formats) {
  Served served = served_for(formats);
  // From now on the content is the program's own: nothing to take back from the desktop.
  link_->serial.store(0);
  std::lock_guard lock(link_->mutex);
  link_->offered = std::move(served);
  link_->wake();
}

uint64_t DesktopClipboard::foreign_serial() { return link_->serial.load(); }

std::vector<uint32_t> DesktopClipboard::foreign_formats() {
  auto answer = link_->ask({"TARGETS"});
  std::vector<uint32_t> formats;
  if (!answer) return formats;
  std::string names(answer->second.begin(), answer->second.end());
  auto offers = [&](const std::vector<std::string>& targets) {
    return std::any_of(targets.begin(), targets.end(), [&](const std::string& t) {
      return names.find(t + "\n") == 0 || names.find("\n" + t + "\n") != std::string::npos;
    });
  };
  if (offers(kTextTargets)) {
    formats.push_back(ui::cf::kUnicodeText);
    formats.push_back(ui::cf::kText);
  }
  if (offers(kRichTextTargets)) formats.push_back(rich_text_format());
  if (offers(kPictureTargets)) formats.push_back(ui::cf::kBitmap);
  return formats;
}

ui::ClipboardData DesktopClipboard::fetch(uint32_t format) {
  if (format == ui::cf::kUnicodeText || format == ui::cf::kText) {
    auto answer = link_->ask(kTextTargets);
    if (!answer) return {};
    std::vector<uint8_t> bytes = without_trailing_zeros(std::move(answer->second));
    std::string text =
        answer->first == "STRING" ? latin1_to_utf8(bytes) : std::string(bytes.begin(), bytes.end());
    std::vector<uint8_t> out;
    if (format == ui::cf::kText) {
      std::string narrow = utf8_to_cp1252(text);
      out.assign(narrow.begin(), narrow.end());
      out.push_back(0);
      return out;
    }
    for (char16_t c : utf8_to_utf16(text)) {
      out.push_back(static_cast<uint8_t>(c & 0xFF));
      out.push_back(static_cast<uint8_t>(c >> 8));
    }
    out.push_back(0);
    out.push_back(0);
    return out;
  }
  if (format == rich_text_format()) {
    auto answer = link_->ask(kRichTextTargets);
    if (!answer) return {};
    return without_trailing_zeros(std::move(answer->second));
  }
  if (format == ui::cf::kBitmap) {
    auto answer = link_->ask(kPictureTargets);
    if (!answer) return {};
    std::shared_ptr<gfx::Bitmap> picture = gfx::decode_png(answer->second);
    if (!picture) return {};
    return picture;
  }
  return {};
}

}  // namespace plat::present
