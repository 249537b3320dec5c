#include "foundation/VObjectStreamerIOStream.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <istream>
#include <ostream>
#include <sstream>

#include "foundation/IProgressDisplay.h"
#include "foundation/IStreamDocument.h"
#include "foundation/VMessageText.h"
#include "foundation/VObjectByteCounter.h"
#include "foundation/VReadAheadFile.h"
#include "foundation/VStreamServices.h"
#include "platform/base/Cp1252.h"
#include "platform/prompt/Prompt.h"
#include "resources/strings/FoundationStrings.h"

static_assert(std::endian::native == std::endian::little,
              "records are little-endian, byte for byte as values lie in memory");

namespace {

// A writer's buffer: each flush is a call into the system, and a large report is written in few
// of them.
constexpr size_t kBufferSize = size_t{256} << 10;
// A reader's buffer is larger: each refill is a call into the system, and a file is read in
// fewer of them. It stays within the processor's second-level cache.
constexpr size_t kReadBufferSize = size_t{256} << 10;
// Builds from which the head carries a total, and from which that total counts bytes.
constexpr uint16_t kFirstBuildWithTotal = 38;
constexpr uint16_t kFirstBuildWithByteTotal = 78;
constexpr uint32_t kHeadBytes = 6;
// A byte stream's area is taken only from this size on: a file's buffer is smaller, and files
// are better written and read in the stream's own large blocks. The upper bound keeps every
// position step within what the byte stream's int-sized moves allow.
constexpr ptrdiff_t kMinArea = ptrdiff_t{16} << 10;
constexpr ptrdiff_t kMaxArea = ptrdiff_t{1} << 30;

// A byte stream's buffer pointers, reached as buffer classes reach them on themselves.
struct AreaAccess : std::streambuf {
  static char* PutNext(std::streambuf& b) { return (b.*&AreaAccess::pptr)(); }
  static char* PutEnd(std::streambuf& b) { return (b.*&AreaAccess::epptr)(); }
  static char* GetNext(std::streambuf& b) { return (b.*&AreaAccess::gptr)(); }
  static char* GetEnd(std::streambuf& b) { return (b.*&AreaAccess::egptr)(); }
  static void PutMove(std::streambuf& b, ptrdiff_t n) {
    (b.*&AreaAccess::pbump)(static_cast<int>(n));
  }
  static void GetMove(std::streambuf& b, ptrdiff_t n) {
    (b.*&AreaAccess::gbump)(static_cast<int>(n));
  }
  // The bytes the byte stream says it has from its next byte on, as the standard file and
  // string buffers answer (-1: none, 0: cannot tell).
  static std::streamsize GetAhead(std::streambuf& b) { return (b.*&AreaAccess::showmanyc)(); }
};

// Plain process-wide flag, read by the views on the same (user-interface) thread.
int g_reading = 0;

// The buffer of the last reader on this thread, for the next one: a new buffer of this size is
// memory the system maps and fills afresh at every read, which costs more than reading a small
// report. A reader inside another one makes its own.
thread_local std::unique_ptr<char[]> t_spare_read_buffer;

std::unique_ptr<char[]> TakeReadBuffer() {
  if (t_spare_read_buffer) return std::move(t_spare_read_buffer);
  return std::unique_ptr<char[]>(new char[kReadBufferSize]);
}

// The same for writers: a save, an undo step or a copy takes the buffer the last writer on this
// thread left, not fresh memory (a writer inside another one makes its own).
thread_local std::unique_ptr<char[]> t_spare_write_buffer;

std::unique_ptr<char[]> TakeWriteBuffer() {
  if (t_spare_write_buffer) return std::move(t_spare_write_buffer);
  return std::unique_ptr<char[]>(new char[kBufferSize]);
}

}  // namespace

bool VObjectStreamerIOStream::IsReading() { return g_reading != 0; }

bool VObjectStreamerIOStream::HoldsBytes(uint64_t count) const {
  if (!input_ || limit_ < pos_) return false;
  if (static_cast<uint64_t>(limit_ - pos_) >= count) return true;
  std::streambuf* buf = input_->rdbuf();
  if (!buf) return false;
  // The bytes from the byte stream's next one to its end, as a file's buffer tells them (its get
  // area and the rest of the file), or else those of its get area alone.
  const std::streamsize told = AreaAccess::GetAhead(*buf);
  char* const next = AreaAccess::GetNext(*buf);
  char* const end = AreaAccess::GetEnd(*buf);
  const uint64_t in_area = next && end > next ? static_cast<uint64_t>(end - next) : 0;
  const uint64_t ahead = told > 0 ? std::max(static_cast<uint64_t>(told), in_area) : in_area;
  // A taken area starts at the byte stream's next byte; otherwise what this stream read ahead
  // lies before it.
  const uint64_t consumed = area_taken_ ? static_cast<uint64_t>(pos_ - base_) : 0;
  const uint64_t own = area_taken_ ? 0 : static_cast<uint64_t>(limit_ - pos_);
  return ahead >= consumed && own + (ahead - consumed) >= count;
}

// ---------------------------------------------------------------- construction

VObjectStreamerIOStream::VObjectStreamerIOStream(std::istream& input, IStreamDocument* document,
                                                 IProgressDisplay* progress,
                                                 const std::string& progress_text, int32_t options,
                                                 int32_t quiet)
    : VObjectStreamer(document, options), input_(&input), buffer_(TakeReadBuffer()) {
  SetPlainTexts(true);
  base_ = pos_ = limit_ = buffer_.get();
  g_reading = 1;
  try {
    ReadHead(progress, progress_text, quiet);
  } catch (...) {
    Finish();
    throw;
  }
}

VObjectStreamerIOStream::VObjectStreamerIOStream(std::ostream& output, IStreamDocument* document,
                                                 IProgressDisplay* progress, uint32_t byte_total,
                                                 const std::string& progress_text, int32_t options)
    : VObjectStreamer(document, options),
      output_(&output),
      build_number_(VStreamServices::Get().GetAppBuildNumber()),
      byte_total_(byte_total),
      buffer_(TakeWriteBuffer()) {
  SetPlainTexts(true);
  UseOwnBuffer();
  TakePutArea();
  std::memcpy(pos_, &build_number_, sizeof build_number_);
  std::memcpy(pos_ + sizeof build_number_, &byte_total_, sizeof byte_total_);
  pos_ += kHeadBytes;
  if (progress) {
    progress_ = progress;
    progress_->BeginProgress(progress_text);
  }
  window_open_ = progress_ == nullptr;
  SetWindow(window_open_);
}

void VObjectStreamerIOStream::ReadHead(IProgressDisplay* progress, const std::string& progress_text,
                                       int32_t quiet) {
  ReadUShort(build_number_);
  const uint16_t program_build = VStreamServices::Get().GetAppBuildNumber();
  if (build_number_ > program_build && !quiet) {
    plat::prompt::MessageBoxRequest request;
    request.text = LoadMessageText(resources::ids::kStreamNewerBuild,
                                   {std::to_string(build_number_), std::to_string(program_build)});
    request.string_id = resources::ids::kStreamNewerBuild;
    request.buttons = plat::prompt::kOk;
    request.icon = plat::prompt::kIconWarning;
    plat::prompt::message_box(request);
  }
  if (build_number_ >= kFirstBuildWithTotal) {
    uint32_t total = 0;
    ReadULong(total);
    if (build_number_ < kFirstBuildWithByteTotal) {
      item_total_ = total;
    } else {
      byte_total_ = total;
    }
  }
  counting_items_ = item_total_ != 0;
  if ((item_total_ != 0 || byte_total_ != 0) && progress) {
    progress_ = progress;
    progress_->BeginProgress(progress_text);
  }
  window_open_ = progress_ == nullptr && !counting_items_;
  SetWindow(window_open_);
}

VObjectStreamerIOStream::~VObjectStreamerIOStream() {
  Finish();
  if (input_)
    t_spare_read_buffer = std::move(buffer_);
  else
    t_spare_write_buffer = std::move(buffer_);
}

void VObjectStreamerIOStream::Finish() noexcept {
  if (finished_) return;
  finished_ = true;
  g_reading = 0;
  if (output_) FlushBuffer(false);
  if (input_) ReleaseArea();
  if (input_ && limit_ > pos_) {
    // Give back what was read ahead, so the byte stream stands right after the last record.
    if (std::streambuf* buf = input_->rdbuf()) {
      buf->pubseekoff(-static_cast<std::streamoff>(limit_ - pos_), std::ios_base::cur,
                      std::ios_base::in);
    }
    pos_ = limit_;
  }
  try {
    if (input_ && GetDocument()) GetDocument()->UpdateAllViewsAndTimeBar();
  } catch (...) {
    // Refreshing is a courtesy after the read; a failure there must not mask the read's result.
  }
  try {
    if (progress_) progress_->EndProgress();
  } catch (...) {
  }
}

uint32_t VObjectStreamerIOStream::GetProgressCount() const {
  if (counting_items_) return items_;
  // Old files without a total count nothing; every other stream counts the bytes it moved.
  if (input_ && byte_total_ == 0) return 0;
  return static_cast<uint32_t>(bytes_before_buffer_ + static_cast<uint64_t>(pos_ - base_));
}

void VObjectStreamerIOStream::AddMessage(const std::string& text) {
  if (message_text_.empty()) {
    message_text_ = text;
  } else if (message_text_.find(text) == std::string::npos) {
    message_text_ += "\r\n";
    message_text_ += text;
  }
}

// ---------------------------------------------------------------- writing

void VObjectStreamerIOStream::UseOwnBuffer() {
  area_taken_ = false;
  base_ = pos_ = buffer_.get();
  limit_ = input_ ? pos_ : pos_ + kBufferSize;
  SetWindow(window_open_);
}

bool VObjectStreamerIOStream::TakePutArea() {
  std::streambuf* buf = output_ ? output_->rdbuf() : nullptr;
  if (!buf || pos_ != base_) return false;
  char* next = AreaAccess::PutNext(*buf);
  char* end = AreaAccess::PutEnd(*buf);
  if (!next || end - next < kMinArea) return false;
  // Content after the put position (a string stream written after a seek back) is the byte
  // stream's, not free room: the fast paths store whole words past a value's end.
  const auto content_end = reinterpret_cast<uintptr_t>(AreaAccess::GetEnd(*buf));
  if (content_end > reinterpret_cast<uintptr_t>(next) &&
      content_end <= reinterpret_cast<uintptr_t>(end)) {
    return false;
  }
  area_taken_ = true;
  base_ = pos_ = next;
  limit_ = next + std::min(end - next, kMaxArea);
  SetWindow(window_open_);
  return true;
}

std::shared_ptr<const char> VObjectStreamerIOStream::HoldBuffered(size_t count) {
  // Only bytes of a taken area lie in the byte stream's own block.
  if (!area_taken_ || !input_ || PeekBuffered(count) == nullptr) return nullptr;
  std::streambuf* const buf = input_->rdbuf();
  if (buf != held_from_) {
    held_from_ = buf;
    held_file_ = dynamic_cast<VReadAheadFile*>(buf);
  }
  return held_file_ ? held_file_->HoldBlock() : nullptr;
}

bool VObjectStreamerIOStream::TakeGetArea() {
  std::streambuf* buf = input_ ? input_->rdbuf() : nullptr;
  if (!buf || pos_ != limit_) return false;
  char* next = AreaAccess::GetNext(*buf);
  char* end = AreaAccess::GetEnd(*buf);
  if (!next || end - next < kMinArea) return false;
  bytes_before_buffer_ += static_cast<uint64_t>(pos_ - base_);
  area_taken_ = true;
  base_ = pos_ = next;
  limit_ = next + std::min(end - next, kMaxArea);
  SetWindow(window_open_);
  return true;
}

void VObjectStreamerIOStream::CommitArea() {
  if (!area_taken_) return;
  std::streambuf* buf = output_ ? output_->rdbuf() : input_->rdbuf();
  const ptrdiff_t moved = pos_ - base_;
  if (output_) {
    AreaAccess::PutMove(*buf, moved);
  } else {
    AreaAccess::GetMove(*buf, moved);
  }
  bytes_before_buffer_ += static_cast<uint64_t>(moved);
  base_ = pos_;
}

void VObjectStreamerIOStream::ReleaseArea() {
  if (!area_taken_) return;
  CommitArea();
  UseOwnBuffer();
}

bool VObjectStreamerIOStream::FlushBuffer(bool keep_area) {
  if (!output_) return true;
  if (area_taken_) {
    CommitArea();
    if (!keep_area || limit_ - pos_ < kMinArea) UseOwnBuffer();
    return true;
  }
  const char* start = buffer_.get();
  const std::streamsize pending = pos_ - start;
  pos_ = buffer_.get();
  bytes_before_buffer_ += static_cast<uint64_t>(pending);
  if (pending == 0) return true;
  std::streambuf* buf = output_->rdbuf();
  if (!buf || buf->sputn(start, pending) != pending) {
    output_->setstate(std::ios_base::badbit);
    return false;
  }
  if (keep_area) TakePutArea();
  return true;
}

void VObjectStreamerIOStream::Flush() {
  if (!output_) return;
  bool good = FlushBuffer(false);
  if (good && output_->rdbuf() && output_->rdbuf()->pubsync() != 0) good = false;
  if (!good || !output_->good()) {
    output_->setstate(std::ios_base::badbit);
    Fail(resources::ids::kFileError);
  }
}

void VObjectStreamerIOStream::ReportWriteProgress() {
  if (byte_total_ == 0) return;
  progress_->SetProgress(static_cast<uint32_t>(uint64_t{GetProgressCount()} * 100 / byte_total_));
}

template <typename T>
void VObjectStreamerIOStream::PutFixed(T value) {
  if (static_cast<size_t>(limit_ - pos_) < sizeof(T) && !FlushBuffer(true)) {
    Fail(resources::ids::kFileError);
  }
  std::memcpy(pos_, &value, sizeof(T));
  pos_ += sizeof(T);
  if (progress_) [[unlikely]]
    ReportWriteProgress();
}

std::ostream* VObjectStreamerIOStream::WriteBytes(const void* data, size_t count) {
  if (!output_) return nullptr;
  const char* bytes = static_cast<const char*>(data);
  if (count <= static_cast<size_t>(limit_ - pos_)) {
    if (count) std::memcpy(pos_, bytes, count);
    pos_ += count;
    return output_;
  }
  if (!FlushBuffer(true)) Fail(resources::ids::kFileError);
  if (count <= static_cast<size_t>(limit_ - pos_)) {
    std::memcpy(pos_, bytes, count);
    pos_ += count;
    return output_;
  }
  ReleaseArea();
  if (count < kBufferSize / 2) {
    std::memcpy(pos_, bytes, count);
    pos_ += count;
    return output_;
  }
  std::streambuf* buf = output_->rdbuf();
  const auto n = static_cast<std::streamsize>(count);
  if (!buf || buf->sputn(bytes, n) != n) {
    output_->setstate(std::ios_base::badbit);
    Fail(resources::ids::kFileError);
  }
  bytes_before_buffer_ += count;
  return output_;
}

VObjectStreamer& VObjectStreamerIOStream::DoWriteString(std::string_view text) {
  const size_t n = text.size();
  if (n > kMaxTextBytes || static_cast<size_t>(limit_ - pos_) < n + 2 || !IsAscii(text)) {
    return VObjectStreamer::DoWriteString(text);
  }
  // The common short ASCII text, straight into the buffer: its count, then its bytes.
  const auto length = static_cast<uint16_t>(n);
  std::memcpy(pos_, &length, 2);
  pos_ += 2;
  if (progress_) [[unlikely]]
    ReportWriteProgress();
  if (n) std::memcpy(pos_, text.data(), n);
  pos_ += n;
  return *this;
}

VObjectStreamer& VObjectStreamerIOStream::DoWriteByte(uint8_t v) {
  PutFixed(v);
  return *this;
}
VObjectStreamer& VObjectStreamerIOStream::DoWriteChar(char v) {
  PutFixed(v);
  return *this;
}
VObjectStreamer& VObjectStreamerIOStream::DoWriteULong(uint32_t v) {
  PutFixed(v);
  return *this;
}
VObjectStreamer& VObjectStreamerIOStream::DoWriteLong(int32_t v) {
  PutFixed(v);
  return *this;
}
VObjectStreamer& VObjectStreamerIOStream::DoWriteUShort(uint16_t v) {
  PutFixed(v);
  return *this;
}
VObjectStreamer& VObjectStreamerIOStream::DoWriteFloat(float v) {
  PutFixed(v);
  return *this;
}
VObjectStreamer& VObjectStreamerIOStream::DoWriteShort(int16_t v) {
  PutFixed(v);
  return *this;
}
VObjectStreamer& VObjectStreamerIOStream::DoWriteUInt(uint32_t v) {
  PutFixed(v);
  return *this;
}
VObjectStreamer& VObjectStreamerIOStream::DoWriteInt(int32_t v) {
  PutFixed(v);
  return *this;
}
VObjectStreamer& VObjectStreamerIOStream::DoWriteUInt64(uint64_t v) {
  PutFixed(v);
  return *this;
}
VObjectStreamer& VObjectStreamerIOStream::DoWriteInt64(int64_t v) {
  PutFixed(v);
  return *this;
}
VObjectStreamer& VObjectStreamerIOStream::DoWriteDouble(double v) {
  PutFixed(v);
  return *this;
}

// ---------------------------------------------------------------- reading

void VObjectStreamerIOStream::Refill(size_t needed) {
  std::streambuf* buf = input_ ? input_->rdbuf() : nullptr;
  CommitArea();
  size_t available = static_cast<size_t>(limit_ - pos_);
  if (available == 0) {
    // The byte stream's large area is taken as it stands, or else once the byte stream has
    // filled it again where its last one ended here (a file read in blocks ends one between two
    // values), rather than copied into the stream's own buffer.
    if (!TakeGetArea() && buf && buf->sgetc() != std::char_traits<char>::eof()) TakeGetArea();
    if (static_cast<size_t>(limit_ - pos_) >= needed) return;
  }
  char* start = buffer_.get();
  if (area_taken_) {
    // The area ends inside a value: its last bytes move into the stream's own buffer.
    available = static_cast<size_t>(limit_ - pos_);
    std::memcpy(start, pos_, available);
    AreaAccess::GetMove(*buf, static_cast<ptrdiff_t>(available));
    UseOwnBuffer();
    limit_ = start + available;
  } else if (pos_ != start) {
    bytes_before_buffer_ += static_cast<uint64_t>(pos_ - start);
    std::memmove(start, pos_, available);
    base_ = pos_ = start;
    limit_ = start + available;
  }
  // Where the byte stream holds a large area beyond this value, only the value's own bytes are
  // copied, so that the next value is read from that area again.
  size_t wanted = kReadBufferSize - available;
  if (available != 0 && buf && buf->sgetc() != std::char_traits<char>::eof() &&
      AreaAccess::GetEnd(*buf) - AreaAccess::GetNext(*buf) >= kMinArea) {
    wanted = needed - available;
  }
  while (available < needed) {
    const std::streamsize got = buf ? buf->sgetn(limit_, static_cast<std::streamsize>(wanted)) : 0;
    if (got <= 0) {
      // The data ends inside a record: a truncated or foreign file, never read as complete.
      Fail(resources::ids::kStreamUnknownFormat);
    }
    limit_ += got;
    available += static_cast<size_t>(got);
    wanted -= static_cast<size_t>(got);
    if (wanted == 0) wanted = kReadBufferSize - available;
  }
  SetWindow(window_open_);
}

void VObjectStreamerIOStream::ReportReadProgress() {
  const uint32_t total = item_total_ != 0 ? item_total_ : byte_total_;
  progress_->SetProgress(static_cast<uint32_t>(uint64_t{GetProgressCount()} * 100 / total));
}

template <typename T>
void VObjectStreamerIOStream::GetFixed(T& value) {
  if (static_cast<size_t>(limit_ - pos_) < sizeof(T)) Refill(sizeof(T));
  std::memcpy(&value, pos_, sizeof(T));
  pos_ += sizeof(T);
  if (counting_items_) [[unlikely]]
    ++items_;
  if (progress_) [[unlikely]]
    ReportReadProgress();
}

void VObjectStreamerIOStream::ReadBytes(void* data, size_t count) {
  char* out = static_cast<char*>(data);
  size_t available = static_cast<size_t>(limit_ - pos_);
  if (count <= available) {
    if (count) std::memcpy(out, pos_, count);
    pos_ += count;
    return;
  }
  if (count < kReadBufferSize / 2) {
    Refill(count);
    std::memcpy(out, pos_, count);
    pos_ += count;
    return;
  }
  // Large blocks go straight from the byte stream into place.
  if (available) std::memcpy(out, pos_, available);
  pos_ = limit_;
  if (area_taken_) {
    ReleaseArea();
  } else {
    bytes_before_buffer_ += static_cast<uint64_t>(limit_ - base_);
    UseOwnBuffer();
  }
  size_t done = available;
  std::streambuf* buf = input_ ? input_->rdbuf() : nullptr;
  while (done < count) {
    const std::streamsize got =
        buf ? buf->sgetn(out + done, static_cast<std::streamsize>(count - done)) : 0;
    if (got <= 0) Fail(resources::ids::kStreamUnknownFormat);
    done += static_cast<size_t>(got);
    bytes_before_buffer_ += static_cast<uint64_t>(got);
  }
}

// The same records as the base's, without a second call per value.
VObjectStreamer& VObjectStreamerIOStream::DoWriteBool(int32_t flag) {
  PutFixed(flag ? 'T' : 'F');
  return *this;
}

void VObjectStreamerIOStream::DoReadBool(int32_t& flag) {
  char c = 0;
  GetFixed(c);
  if (c != 'T' && c != 'F') Fail(resources::ids::kStreamUnknownFormat);
  flag = c == 'T' ? 1 : 0;
}

VObjectStreamer& VObjectStreamerIOStream::DoReadString(std::string& text) {
  // The common short ASCII text lying whole in the window: taken straight from the buffer.
  if (WindowRoom() >= 2) {
    uint16_t length = 0;
    std::memcpy(&length, pos_, 2);
    if (WindowRoom() >= 2 + static_cast<intptr_t>(length) && IsAscii(pos_ + 2, length)) {
      text.assign(pos_ + 2, length);
      pos_ += 2 + length;
      return *this;
    }
  }
  uint16_t length = 0;
  GetFixed(length);
  const size_t n = length;
  if (static_cast<size_t>(limit_ - pos_) < n) {
    std::string bytes(n, '\0');
    ReadBytes(bytes.data(), n);
    text = plat::cp1252_to_utf8(bytes);
    return *this;
  }
  const std::string_view bytes(pos_, n);
  if (IsAscii(bytes)) {
    text.assign(bytes);
  } else {
    text = plat::cp1252_to_utf8(bytes);
  }
  pos_ += n;
  return *this;
}

VObjectStreamer& VObjectStreamerIOStream::DoReadByte(uint8_t& v) {
  GetFixed(v);
  return *this;
}
VObjectStreamer& VObjectStreamerIOStream::DoReadChar(char& v) {
  GetFixed(v);
  return *this;
}
VObjectStreamer& VObjectStreamerIOStream::DoReadULong(uint32_t& v) {
  GetFixed(v);
  return *this;
}
VObjectStreamer& VObjectStreamerIOStream::DoReadLong(int32_t& v) {
  GetFixed(v);
  return *this;
}
VObjectStreamer& VObjectStreamerIOStream::DoReadUShort(uint16_t& v) {
  GetFixed(v);
  return *this;
}
VObjectStreamer& VObjectStreamerIOStream::DoReadFloat(float& v) {
  GetFixed(v);
  return *this;
}
VObjectStreamer& VObjectStreamerIOStream::DoReadShort(int16_t& v) {
  GetFixed(v);
  return *this;
}
VObjectStreamer& VObjectStreamerIOStream::DoReadUInt(uint32_t& v) {
  GetFixed(v);
  return *this;
}
VObjectStreamer& VObjectStreamerIOStream::DoReadInt(int32_t& v) {
  GetFixed(v);
  return *this;
}
VObjectStreamer& VObjectStreamerIOStream::DoReadUInt64(uint64_t& v) {
  GetFixed(v);
  return *this;
}
VObjectStreamer& VObjectStreamerIOStream::DoReadInt64(int64_t& v) {
  GetFixed(v);
  return *this;
}
VObjectStreamer& VObjectStreamerIOStream::DoReadDouble(double& v) {
  GetFixed(v);
  return *this;
}

std::string WriteObjectImage(IStreamPersistent& object, IStreamDocument* document) {
  VObjectByteCounter counter(document);
  counter.WriteObject(object);
  std::ostringstream image;
  {
    VObjectStreamerIOStream stream(image, document, nullptr, counter.GetCount(), std::string());
    stream.WriteObject(object);
    stream.Flush();
  }
  return std::move(image).str();
}

std::unique_ptr<IStreamPersistent> ReadObjectImage(const std::string& image,
                                                   IStreamDocument* document) {
  std::istringstream bytes(image);
  std::unique_ptr<IStreamPersistent> object;
  VObjectStreamerIOStream stream(bytes, document, nullptr, std::string(), 0, 1);
  stream.ReadObject(object);
  return object;
}
