/*
 * Runs programs on a virtual X server as forked children, works them through X test input, and
 * judges the outcome from window titles and pixels read back. The server has to be up first: the
 * other children get its name in DISPLAY, and Screen works over a connection to it. Waits share
 * one idea of patience, which reads processor ticks from /proc to tell a slow child from a stuck
 * one. A child is also reaped while it is waited for, so stopping one is a signal followed by such
 * a wait. Pictures are turned to 0x00BBGGRR as they are grabbed, the channel order the comparisons
 * at the end expect.
 */
#include "platform/present/testsupport/DesktopDriver.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/base/Color.h"
#include "platform/gfx/Bitmap.h"

// Last: the X headers define short macros (None, Bool, Status) that clash with other headers.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace plat::present::testsupport {

namespace fs = std::filesystem;

bool on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string all = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  // The bound includes the size itself so that an empty last entry is still tried: for "/bin:" the
  // second round has start 5, equal to the size, and looks for the bare name in the current
  // folder. The third start is 6 and ends the loop.
  while (start <= all.size()) {
    size_t end = all.find(':', start);
    if (end == std::string::npos) end = all.size();
    fs::path candidate = fs::path(all.substr(start, end - start)) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// Only the pointer to the name is kept, so the name must outlive the object, as a string literal
// does. The value is copied, because a later setenv may change the memory getenv points to.
EnvironmentKept::EnvironmentKept(const char* name) : name_(name) {
  if (const char* value = std::getenv(name)) value_ = value;
}

EnvironmentKept::~EnvironmentKept() {
  // A variable that was unset is removed again, not set to an empty string, since programs can
  // tell the two apart.
  if (value_) {
    ::setenv(name_, value_->c_str(), 1);
  } else {
    ::unsetenv(name_);
  }
}

namespace {

// The processor time a process has used, in clock ticks; 0 once it is gone.
long cpu_ticks_of(const std::string& stat_path, pid_t* parent = nullptr,
                  std::string* name = nullptr) {
  std::ifstream in(stat_path);
  std::string line;
  if (!std::getline(in, line)) return 0;
  // "pid (name) state ppid ..." with the name possibly holding blanks and parentheses.
  size_t open = line.find('('), close = line.rfind(')');
  // The name is taken from the first opening to the last closing parenthesis, so "7 (a) b) S 1"
  // gives "a) b". A line without such a pair counts as no time used.
  if (open == std::string::npos || close == std::string::npos || close < open) return 0;
  if (name) *name = line.substr(open + 1, close - open - 1);
  // Skipping the parenthesis and the blank after it makes the state the first field read.
  std::istringstream rest(line.substr(close + 2));
  std::string field;
  long user = 0, system = 0;
  // Fields are numbered as in the whole line, where the state is the third. The parent is then
  // field 4, and the user and system times are 14 and 15, so reading stops there.
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 4 && parent) *parent = static_cast<pid_t>(std::atol(field.c_str()));
    if (i == 14) user = std::atol(field.c_str());
    if (i == 15) system = std::atol(field.c_str());
  }
  return user + system;
}

// The processes the test started and that still run (or wait to be reaped): the children each
// of its threads has, as the kernel lists them; where it does not, the processes of the machine
// whose parent is the test.
std::vector<pid_t> children_of_the_test() {
  std::vector<pid_t> out;
  std::error_code ec;
  // One thread without a readable list is enough to distrust the whole result, since its children
  // would be missing from it.
  bool listed = true;
  for (const auto& thread : fs::directory_iterator("/proc/self/task", ec)) {
    std::ifstream in(thread.path() / "children");
    listed = listed && in.is_open();
    for (pid_t pid = 0; in >> pid;) out.push_back(pid);
  }
  if (listed && !ec) return out;
  // What was gathered so far is dropped, or the scan of /proc would list those children twice.
  out.clear();
  const pid_t self = ::getpid();
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const std::string pid = entry.path().filename().string();
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    // Stays 0 when the process ends before its line is read, so it is not taken for a child.
    pid_t parent = 0;
    cpu_ticks_of(entry.path().string() + "/stat", &parent);
    if (parent == self) out.push_back(static_cast<pid_t>(std::atol(pid.c_str())));
  }
  return out;
}

}  // namespace

// The total can fall, because a reaped child takes its ticks with it. Callers must compare
// readings with that in mind; WorkingPatience sees a fall as no progress.
long programs_cpu_ticks() {
  long total = 0;
  for (pid_t pid : children_of_the_test()) {
    std::string name;
    long ticks = cpu_ticks_of("/proc/" + std::to_string(pid) + "/stat", nullptr, &name);
    if (name != "Xvfb") total += ticks;
  }
  return total;
}

// The initial reading is taken through read_ticks_, so that member must be declared before ticks_:
// members are initialised in the order of their declaration. The bound is ten times the patience
// but at least ten minutes: a patience of 5 seconds gives ten minutes, one of 2 minutes gives
// twenty.
WorkingPatience::WorkingPatience(std::chrono::milliseconds patience, std::function<long()> ticks)
    : limit_(Clock::now() + patience),
      bound_(Clock::now() +
             std::max<std::chrono::milliseconds>(patience * 10, std::chrono::minutes(10))),
      read_ticks_(std::move(ticks)),
      ticks_(read_ticks_()) {}

bool WorkingPatience::still_waiting() {
  const auto now = Clock::now();
  if (now <= limit_) return true;
  // The ticks are first read again once the patience is over, so the first comparison covers the
  // whole wait. With 100 ticks at the start and 130 now, 30 reaches the needed 20 and five more
  // seconds are given; the next extension then needs at least 150.
  const long ticks_now = read_ticks_();
  // Past the patience: a program that is still using the processor is slow, not stuck (a busy
  // machine gives it less of it), so it is given more time, up to a bound no load reaches.
  if (ticks_now - ticks_ >= kWorkingTicks && now < bound_) {
    ticks_ = ticks_now;
    limit_ = std::min(now + kMoreTime, bound_);
    return true;
  }
  return false;
}

// The value returned is the raw wait status, to be taken apart with WIFEXITED and its kin. When
// nothing is returned for a child still running, it has been neither signalled nor reaped, and the
// caller still has to stop it.
std::optional<int> wait_for_exit(pid_t pid, std::chrono::milliseconds timeout) {
  const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
  WorkingPatience patience(timeout, [&] { return cpu_ticks_of(stat); });
  // This descriptor becomes readable when the process ends, so the poll below wakes at once. Where
  // the kernel refuses it, fd is negative and the loop sleeps in fixed steps instead.
  int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  int status = 0;
  for (;;) {
    // Asked before the patience, so a child that ended during the last sleep is still reported as
    // ended.
    if (::waitpid(pid, &status, WNOHANG) == pid) break;
    if (!patience.still_waiting()) {
      if (fd >= 0) ::close(fd);
      return std::nullopt;
    }
    pollfd p{fd, POLLIN, 0};
    if (fd >= 0) {
      ::poll(&p, 1, 50);
    } else {
      ::usleep(50 * 1000);
    }
  }
  if (fd >= 0) ::close(fd);
  return status;
}

void stop(pid_t pid) {
  // To kill, 0 means the caller's own process group and -1 every process it may signal, so a child
  // that was never started must not get that far.
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  if (!wait_for_exit(pid, std::chrono::seconds(5))) {
    ::kill(pid, SIGKILL);
    // SIGKILL cannot be caught, and this second wait is there to reap the child.
    wait_for_exit(pid, std::chrono::seconds(5));
  }
}

std::optional<std::string> output_of(const std::string& display, std::vector<std::string> args) {
  int fds[2];
  // Both ends close by themselves when the child becomes the program; the copy made by dup2 does
  // not inherit that flag and stays open as its output.
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::dup2(fds[1], 1);
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 2);  // "nothing on the clipboard" while the test waits for something
    ::setenv("DISPLAY", display.c_str(), 1);
    // The pointers lead into the strings of args, which must stay unchanged until execvp, and the
    // list has to end with a null pointer.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string out;
  auto deadline = Clock::now() + kPatience;
  // The output is read before the exit is awaited: a program that fills the pipe would otherwise
  // block on its write and never end.
  while (Clock::now() < deadline) {
    pollfd p{fds[0], POLLIN, 0};
    if (::poll(&p, 1, 1000) <= 0) continue;
    char buffer[4096];
    ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    // Zero is the end of the output. It comes only when all write ends are closed, which is why
    // the parent closed its own after the fork.
    if (n <= 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  ::close(fds[0]);
  std::optional<int> status = wait_for_exit(pid, std::chrono::seconds(10));
  if (!status) {
    stop(pid);
    return std::nullopt;
  }
  // A death by signal or a non-zero exit status discards what was printed, so an empty string
  // means success with no output.
  if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0) return std::nullopt;
  return out;
}

// With -quiet xclip stays in the foreground, so pid_ is the process that holds the clipboard and
// stopping it gives the clipboard up. The constructor does not wait for xclip to take the
// clipboard, so a test has to wait until the data shows there.
OtherProgramCopies::OtherProgramCopies(const std::string& display, const std::string& target,
                                       const std::string& bytes) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return;
  pid_ = ::fork();
  if (pid_ == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::dup2(fds[0], 0);
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::setenv("DISPLAY", display.c_str(), 1);
    ::execlp("xclip", "xclip", "-quiet", "-selection", "clipboard", "-t", target.c_str(), "-i",
             static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[0]);
  // xclip reads its input to the end before it offers the data, so the close that follows the
  // write is what completes the copy.
  [[maybe_unused]] ssize_t n = ::write(fds[1], bytes.data(), bytes.size());
  ::close(fds[1]);
}

OtherProgramCopies::~OtherProgramCopies() { stop(pid_); }

VirtualDisplay::~VirtualDisplay() {
  // The connection is closed while the server still runs; Xlib ends the whole process when it
  // finds a connection broken.
  if (display_) XCloseDisplay(display_);
  stop(pid_);
}

bool VirtualDisplay::start(std::string* why, Size size) {
  const std::string screen = std::to_string(size.cx) + "x" + std::to_string(size.cy) + "x24";
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  pid_ = ::fork();
  if (pid_ == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the test
    ::dup2(fds[1], 3);
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", screen.c_str(), "-nolisten", "tcp",
             static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string number;
  auto deadline = Clock::now() + kPatience;
  // The number may arrive in pieces, "1" and then "2\n", so only the newline shows that it is
  // complete. A server that fails to start closes the pipe, and the read of zero bytes ends the
  // wait early.
  while (Clock::now() < deadline && number.find('\n') == std::string::npos) {
    pollfd p{fds[0], POLLIN, 0};
    if (::poll(&p, 1, 1000) <= 0) continue;
    char buffer[16];
    ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    number.append(buffer, static_cast<size_t>(n));
  }
  ::close(fds[0]);
  if (number.empty() || number.find('\n') == std::string::npos) {
    *why = "Xvfb did not report its display";
    return false;
  }
  // The text "99\n" becomes the display name ":99".
  name_ = ":" + number.substr(0, number.find('\n'));
  display_ = XOpenDisplay(name_.c_str());
  if (!display_) {
    *why = "cannot connect to " + name_;
    return false;
  }
  // Windows come and go while the test looks at them: a window gone meanwhile is no error.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  // Top-level windows that appear, move or go now send events to this connection, and these wake
  // the poll in Screen::watch_display before its time is up.
  XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
  return true;
}

bool VirtualDisplay::has_test_input() const {
  int event = 0, error = 0, major = 0, minor = 0;
  return display_ && XTestQueryExtension(display_, &event, &error, &major, &minor);
}

Program::Program(const std::string& path, const std::string& display, const ProgramSetup& setup) {
  // Worked out before the fork, like the folders made below, so that the child finds its home in
  // place when it changes to it.
  fs::path config = setup.config.empty() ? setup.home / "config" : setup.config;
  fs::path data = setup.data.empty() ? setup.home / "data" : setup.data;
  fs::create_directories(setup.home);
  if (!setup.program_pictures.empty()) fs::create_directories(setup.program_pictures);
  // Copied because execv wants writable character pointers and the setup is const.
  std::vector<std::string> args = setup.args;
  pid_ = ::fork();
  if (pid_ == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the test
    ::setenv("DISPLAY", display.c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("KORVATH_HEADLESS");
    ::setenv("HOME", setup.home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    if (!setup.temp.empty()) ::setenv("TMPDIR", setup.temp.c_str(), 1);
    if (!setup.program_pictures.empty())
      ::setenv("KORVATH_SCREEN_PICTURES", setup.program_pictures.c_str(), 1);
    // The desktop libraries keep some memory for the whole run on purpose.
    ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    // Status 126 marks a failed preparation and 127 a program that could not be started, so a test
    // can tell them apart from the exit status.
    if (::chdir(setup.home.c_str()) != 0) ::_exit(126);
    if (!setup.errors.empty()) {
      int fd = ::open(setup.errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      if (fd < 0 || ::dup2(fd, STDERR_FILENO) < 0) ::_exit(126);
    }
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(path.c_str(), argv.data());
    ::_exit(127);
  }
}

Program::~Program() {
  if (pid_ > 0) stop(pid_);
}

std::optional<int> Program::wait_exit(std::chrono::milliseconds timeout) {
  if (pid_ <= 0) return std::nullopt;
  std::optional<int> status = wait_for_exit(pid_, timeout);
  // Once reaped, the number may be given to another process, so it is forgotten and the destructor
  // sends no signal to it.
  if (status) pid_ = -1;
  return status;
}

bool Program::running() {
  if (pid_ <= 0) return false;
  return ::waitpid(pid_, nullptr, WNOHANG) == 0;
}

bool Screen::eventually(const std::function<bool()>& condition,
                        std::chrono::milliseconds patience) {
  WorkingPatience waiting(patience, programs_cpu_ticks);
  std::chrono::milliseconds interval = kFirstInterval;
  // The condition is looked at before the patience, so it gets one more look after the last sleep.
  for (;;) {
    if (condition()) return true;
    if (!waiting.still_waiting()) return false;
    watch_display(interval);
    // In whole milliseconds the intervals run 50, 75, 112, 168 and then 250, where 252 is cut to
    // the limit. They grow even when an event ended the sleep early.
    interval = std::min(interval * 3 / 2, kLongestInterval);
  }
}

void Screen::pause(std::chrono::milliseconds time) {
  const auto end = Clock::now() + time;
  // An event ends watch_display early, so the loop goes on with the time left. That is rounded up:
  // 0.4 ms cut to 0 would keep the loop spinning without sleep.
  for (auto now = Clock::now(); now < end; now = Clock::now())
    watch_display(std::chrono::ceil<std::chrono::milliseconds>(end - now));
}

void Screen::watch_display(std::chrono::milliseconds longest) {
  pollfd p{ConnectionNumber(x_), POLLIN, 0};
  // Events read earlier but not yet taken would not wake the poll.
  if (XPending(x_) == 0) ::poll(&p, 1, static_cast<int>(longest.count()));
  // The events themselves are thrown away; they serve only to wake the wait. Any left in the queue
  // would make the next call skip its poll and return at once.
  while (XPending(x_)) {
    XEvent e;
    XNextEvent(x_, &e);
  }
}

std::vector<Place> Screen::shown_windows() {
  std::vector<Place> out;
  Window root = DefaultRootWindow(x_), parent = 0, *children = nullptr;
  unsigned int count = 0;
  // The server lists the children from the bottom of the stack up, and window_titled and
  // window_named rely on that order.
  if (!XQueryTree(x_, root, &root, &parent, &children, &count)) return out;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes a;
    // A window can go between the listing and this question; the call then fails and the window is
    // left out.
    if (!XGetWindowAttributes(x_, children[i], &a) || a.map_state != IsViewable) continue;
    out.push_back({children[i], a.x, a.y, a.width, a.height});
  }
  if (children) XFree(children);
  return out;
}

std::string Screen::title(unsigned long window) {
  char* name = nullptr;
  std::string out;
  if (XFetchName(x_, window, &name) && name) out = name;
  if (name) XFree(name);
  return out;
}

std::optional<Place> Screen::window_titled(const std::string& prefix) {
  for (const Place& p : shown_windows()) {
    // A search from position 0 backwards can match only at the start of the title. An empty prefix
    // fits the first window shown, even one without a title.
    if (title(p.window).rfind(prefix, 0) == 0) return p;
  }
  return std::nullopt;
}

std::optional<Place> Screen::window_named(const std::string& wanted) {
  std::vector<Place> shown = shown_windows();
  for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
    if (title(it->window) == wanted) return *it;
  }
  return std::nullopt;
}

unsigned long Screen::focus() {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(x_, &focus, &revert);
  // PointerRoot means that the keyboard follows the pointer and no one window has it, so it is
  // reported as none.
  return focus == PointerRoot ? 0 : focus;
}

std::shared_ptr<gfx::Bitmap> Screen::grab(int x, int y, int width, int height) {
  // Callers must be ready for null: it stands for an empty area as well as for one the server
  // refuses to read, such as one reaching past the screen.
  if (width <= 0 || height <= 0) return nullptr;
  XImage* image = XGetImage(x_, DefaultRootWindow(x_), x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) return nullptr;
  auto picture = gfx::Bitmap::create({width, height});
  // The usual 24-bit screen keeps each pixel as a 32-bit 0x00RRGGBB in the machine's byte order:
  // its rows are read as they are, not a pixel at a time through the library.
  const bool plain =
      image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 &&
      image->blue_mask == 0xFF &&
      image->byte_order == (std::endian::native == std::endian::little ? LSBFirst : MSBFirst);
  for (int row = 0; row < height; ++row) {
    uint32_t* out = picture->scanline(row);
    if (plain) {
      // Rows are copied one by one because bytes_per_line may be more than the width needs.
      std::memcpy(out, image->data + static_cast<size_t>(row) * image->bytes_per_line,
                  static_cast<size_t>(width) * sizeof(uint32_t));
    } else {
      for (int column = 0; column < width; ++column)
        out[column] = static_cast<uint32_t>(XGetPixel(image, column, row));
    }
    // The screen's 0x00RRGGBB as the platform's 0x00BBGGRR.
    for (int column = 0; column < width; ++column) {
      // Red and blue change places and green stays: 0x00112233 gives 0x11, 0x2200 and 0x330000,
      // together 0x00332211.
      const uint32_t p = out[column];
      out[column] = ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
    }
  }
  XDestroyImage(image);
  return picture;
}

void Screen::resize(const Place& window, int width, int height) {
  XResizeWindow(x_, window.window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XFlush(x_);
}

void Screen::move_to(int x, int y) {
  // The -1 means the screen the pointer is on. A button event carries no position and acts where
  // the pointer is, so click and drag move first.
  XTestFakeMotionEvent(x_, -1, x, y, CurrentTime);
  XFlush(x_);
}

void Screen::button(int which, bool down) {
  XTestFakeButtonEvent(x_, static_cast<unsigned>(which), down ? True : False, CurrentTime);
  XFlush(x_);
}

void Screen::click(int x, int y, int which) {
  move_to(x, y);
  button(which, true);
  button(which, false);
}

void Screen::double_click(int x, int y) {
  click(x, y);
  // XSync waits until the server has handled the first click, so the pause that follows really
  // lies between the two clicks.
  XSync(x_, False);
  ::usleep(50000);
  click(x, y);
}

void Screen::drag(int from_x, int from_y, int to_x, int to_y) {
  move_to(from_x, from_y);
  button(1, true);
  constexpr int kSteps = 24;
  for (int i = 1; i <= kSteps; ++i) {
    // Multiplying before dividing keeps the steps even and lands exactly on the target. From 100
    // to 150, the first step is 100 + 50 * 1 / 24 = 102 and the last is 150.
    move_to(from_x + (to_x - from_x) * i / kSteps, from_y + (to_y - from_y) * i / kSteps);
    XSync(x_, False);
    ::usleep(10000);  // the program sees a hand's motion, not one jump
  }
  button(1, false);
}

void Screen::press(unsigned long keysym) {
  // A key symbol only picks the key, and no modifier is added: 'A' pressed this way is the plain A
  // key. Shift has to come from chord.
  KeyCode code = XKeysymToKeycode(x_, keysym);
  XTestFakeKeyEvent(x_, code, True, CurrentTime);
  XTestFakeKeyEvent(x_, code, False, CurrentTime);
  XFlush(x_);
}

void Screen::chord(unsigned long modifier, unsigned long keysym) {
  KeyCode held = XKeysymToKeycode(x_, modifier);
  XTestFakeKeyEvent(x_, held, True, CurrentTime);
  press(keysym);
  // The modifier is released only after press has sent both the key's events, or the program would
  // see the key without it.
  XTestFakeKeyEvent(x_, held, False, CurrentTime);
  XFlush(x_);
}

void Screen::type(const std::string& text) {
  for (char c : text) {
    // For the printable Latin-1 characters the key symbol equals the character code. The cast
    // through unsigned char keeps codes above 127 from turning negative.
    KeySym keysym = static_cast<unsigned char>(c);
    if (c == '\n') keysym = XK_Return;
    KeyCode code = XKeysymToKeycode(x_, keysym);
    // A character that no key of the layout gives is left out without notice.
    if (code == 0) continue;
    // A character on the key's second level needs Shift.
    bool shifted = XkbKeycodeToKeysym(x_, code, 0, 0) != keysym;
    if (shifted) {
      chord(XK_Shift_L, keysym);
    } else {
      press(keysym);
    }
  }
}

namespace {

// Whether two pixels differ by more than the tolerance in one of their channels.
bool pixels_differ(Color p, Color q, int tolerance) {
  // The channels are made signed before subtracting, so a darker second pixel gives a negative
  // difference and not a huge one. A difference equal to the tolerance still passes: with 8, 100
  // and 108 are alike, 100 and 109 are not.
  const int dr = static_cast<int>(p & 0xFF) - static_cast<int>(q & 0xFF);
  const int dg = static_cast<int>((p >> 8) & 0xFF) - static_cast<int>((q >> 8) & 0xFF);
  const int db = static_cast<int>((p >> 16) & 0xFF) - static_cast<int>((q >> 16) & 0xFF);
  return std::abs(dr) > tolerance || std::abs(dg) > tolerance || std::abs(db) > tolerance;
}

}  // namespace

double share_of_pixels_differing(const gfx::Bitmap& a, const gfx::Bitmap& b, int tolerance) {
  // Pictures of different sizes count as wholly different, while two empty ones of the same size
  // give 0.
  if (a.size().cx != b.size().cx || a.size().cy != b.size().cy) return 1.0;
  const size_t all = static_cast<size_t>(a.size().cx) * static_cast<size_t>(a.size().cy);
  const uint32_t* p = a.data();
  const uint32_t* q = b.data();
  size_t differing = 0;
  for (size_t i = 0; i < all; ++i) {
    // Most pixels of two looks at a screen are the same: those need no channel compared.
    if (((p[i] ^ q[i]) & 0xFFFFFF) != 0 && pixels_differ(p[i], q[i], tolerance)) ++differing;
  }
  return all == 0 ? 0.0 : static_cast<double>(differing) / static_cast<double>(all);
}

namespace {

// The share of the area's pixels, every `stride`th each way, that differ in the other picture
// at the shift; pixels shifted outside it differ.
double differing_at(const gfx::Bitmap& picture, const Rect& area, const gfx::Bitmap& other, int dx,
                    int dy, int tolerance, int stride) {
  int64_t seen = 0, differing = 0;
  for (int y = area.top; y < area.bottom; y += stride) {
    const uint32_t* row = picture.scanline(y);
    const int oy = y + dy;
    // A shifted row outside the other picture becomes null, and every sample in it then counts as
    // differing. Otherwise a shift that pushes most of the area out of view could win on the few
    // pixels left.
    const uint32_t* other_row = oy >= 0 && oy < other.size().cy ? other.scanline(oy) : nullptr;
    for (int x = area.left; x < area.right; x += stride) {
      ++seen;
      const int ox = x + dx;
      if (!other_row || ox < 0 || ox >= other.size().cx ||
          pixels_differ(row[x], other_row[ox], tolerance))
        ++differing;
    }
  }
  // An area without pixels counts as wholly different, so it can never pass for a match.
  return seen == 0 ? 1.0 : static_cast<double>(differing) / static_cast<double>(seen);
}

}  // namespace

PaneMatch find_area(const gfx::Bitmap& picture, const Rect& area, const gfx::Bitmap& other,
                    int most_shift, int tolerance) {
  // The rows are read without a bounds check in differing_at, so the area must be cut to the
  // picture first.
  const Rect inside = area.intersected(picture.rect());
  PaneMatch best;
  // A coarse look at every fourth shift, a finer one around the best, then every pixel there.
  for (int dy = -most_shift; dy <= most_shift; dy += 4) {
    for (int dx = -most_shift; dx <= most_shift; dx += 4) {
      double share = differing_at(picture, inside, other, dx, dy, tolerance, 16);
      // The search starts from a share of 1.0 and takes only smaller ones, so when nothing matches
      // at all the shift stays 0, 0.
      if (share < best.differing) best = PaneMatch{dx, dy, share};
    }
  }
  // The centre is kept apart because best changes inside the loops below, and their bounds must
  // not move with it. Three pixels each way cover the shifts skipped by the steps of four.
  const PaneMatch coarse = best;
  for (int dy = coarse.dy - 3; dy <= coarse.dy + 3; ++dy) {
    for (int dx = coarse.dx - 3; dx <= coarse.dx + 3; ++dx) {
      double share = differing_at(picture, inside, other, dx, dy, tolerance, 4);
      // On a tie only the coarse shift itself may take over. If an earlier neighbour has brought
      // the share to 0.05 and the coarse shift also gives 0.05, the coarse one is chosen, and
      // later ties leave it in place.
      if (share < best.differing || (dx == coarse.dx && dy == coarse.dy))
        if (share <= best.differing) best = PaneMatch{dx, dy, share};
    }
  }
  // The shares so far come from samples of different density; the one reported is measured over
  // every pixel of the area.
  best.differing = differing_at(picture, inside, other, best.dx, best.dy, tolerance, 1);
  return best;
}

}  // namespace plat::present::testsupport
