#pragma once
// The object stream: every persistent class writes and reads itself through it, calling the
// typed writes and then, in the same order, the matching typed reads (or Read, which takes a
// run of a record's fields at once). The stream decides no record layout; each class's record
// starts with its own version byte.
//
// Encoding: little-endian values with nothing between them; a bool is the character 'T' or 'F';
// a string is a u16 byte count and the bytes (Windows-1252 in the record, UTF-8 in memory; the
// count is that of the encoded bytes); a buffer is an i32 count and the bytes; an object is its
// type name and its record; a view is its class name, its title and its record.
//
// Failures raise VStreamError with the message put in the error text: a read past the end of
// the data, a bad bool, an unknown type name, a missing unit and a view that cannot be made
// raise "Streaming error - unknown format!"; a text too long for its 16-bit count is refused
// before anything of it is written.
//
// User-interface thread only. A stream is made on the stack for one save or open.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class IStreamDocument;
class IStreamPersistent;
class IStreamView;
class VType;
class VUnit;

// The fixed-size values the stream moves in runs (WriteValues, ReadValues): those of its typed
// writes and reads, byte for byte as they lie in memory.
template <typename T>
concept ObjectStreamValue = std::is_same_v<T, uint8_t> || std::is_same_v<T, char> ||
    std::is_same_v<T, int16_t> || std::is_same_v<T, uint16_t> || std::is_same_v<T, int32_t> ||
    std::is_same_v<T, uint32_t> || std::is_same_v<T, int64_t> || std::is_same_v<T, uint64_t> ||
    std::is_same_v<T, float> || std::is_same_v<T, double>;

// Whatever the code driving a read attaches to the stream (the hyperlink that reads its
// snapshot and collects the views read from it).
class IStreamDriver {
 public:
  virtual ~IStreamDriver() = default;
};

class VObjectStreamer {
 public:
  // View-kind bits that views OR into the stream's view-kind word when they write or read.
  static constexpr uint32_t kViewWorkspace = 1;
  static constexpr uint32_t kViewGraph = 2;
  static constexpr uint32_t kViewRichText = 4;
  static constexpr uint32_t kViewMovie = 8;
  // Options: a view record read may reuse an open, unlocked visual view of the same title.
  static constexpr int32_t kOptionReuseVisualViews = 1;
  // The longest text a string record holds.
  static constexpr size_t kMaxTextBytes = 0xFFFF;

  VObjectStreamer(IStreamDocument* document, int32_t options);
  virtual ~VObjectStreamer();
  VObjectStreamer(const VObjectStreamer&) = delete;
  VObjectStreamer& operator=(const VObjectStreamer&) = delete;

  // --- state queries
  virtual uint16_t GetBuildNumber() const = 0;
  virtual bool IsClipboard() const { return false; }
  virtual bool IsLinkInfo() const { return false; }
  virtual bool IsDocumentStream() const { return true; }
  virtual void AddLinkReference(const std::string& reference);
  virtual void AddMessage(const std::string& text);
  virtual int32_t GetOptions() const { return options_; }
  virtual int32_t GetPathStyle() const { return path_style_; }
  virtual bool IsByteCounter() const { return false; }
  virtual int32_t GetReadFlags() const { return 0; }
  // Whether at least `count` more bytes of data are there to be read, as far as the stream can
  // tell (false where it cannot): a reader may then size its storage from a count its record
  // states, a count of values each taking at least one byte, knowing that the data holds that
  // many.
  virtual bool HoldsBytes(uint64_t count) const {
    return WindowRoom() >= 0 && static_cast<uint64_t>(WindowRoom()) >= count;
  }

  // --- writes
  virtual VObjectStreamer& WriteView(IStreamView& view);
  virtual VObjectStreamer& WriteBuffer(const std::vector<uint8_t>& buffer);
  virtual VObjectStreamer& WriteObject(IStreamPersistent& object);
  virtual VObjectStreamer& WriteUnit(const VUnit* unit);
  virtual VObjectStreamer& WriteValue(const VType& value);
  VObjectStreamer& WriteString(std::string_view text) {
    char* const at = pos_;
    if (PutTextFast(at, text)) [[likely]]
      return *this;
    HandOver(at);
    DoWriteString(text);
    Settle();
    return *this;
  }
  // A null text is written as an empty one.
  virtual VObjectStreamer& WriteChars(const char* text);
  VObjectStreamer& WriteByte(uint8_t value) {
    return PutValue(value, &VObjectStreamer::DoWriteByte);
  }
  VObjectStreamer& WriteChar(char value) { return PutValue(value, &VObjectStreamer::DoWriteChar); }
  VObjectStreamer& WriteULong(uint32_t value) {
    return PutValue(value, &VObjectStreamer::DoWriteULong);
  }
  VObjectStreamer& WriteLong(int32_t value) {
    return PutValue(value, &VObjectStreamer::DoWriteLong);
  }
  VObjectStreamer& WriteUShort(uint16_t value) {
    return PutValue(value, &VObjectStreamer::DoWriteUShort);
  }
  VObjectStreamer& WriteFloat(float value) {
    return PutValue(value, &VObjectStreamer::DoWriteFloat);
  }
  VObjectStreamer& WriteShort(int16_t value) {
    return PutValue(value, &VObjectStreamer::DoWriteShort);
  }
  VObjectStreamer& WriteUInt(uint32_t value) {
    return PutValue(value, &VObjectStreamer::DoWriteUInt);
  }
  VObjectStreamer& WriteInt(int32_t value) { return PutValue(value, &VObjectStreamer::DoWriteInt); }
  VObjectStreamer& WriteUInt64(uint64_t value) {
    return PutValue(value, &VObjectStreamer::DoWriteUInt64);
  }
  VObjectStreamer& WriteInt64(int64_t value) {
    return PutValue(value, &VObjectStreamer::DoWriteInt64);
  }
  VObjectStreamer& WriteDouble(double value) {
    return PutValue(value, &VObjectStreamer::DoWriteDouble);
  }
  // 'T' for any non-zero flag, else 'F'.
  VObjectStreamer& WriteBool(int32_t flag) {
    char* const at = pos_;
    if (WordFits(at)) [[likely]] {
      Store(at, flag ? 'T' : 'F');
      pos_ = at + 1;
      return *this;
    }
    HandOver(at);
    DoWriteBool(flag);
    Settle();
    return *this;
  }
  // The bytes alone; returns the byte stream underneath (null when there is none).
  virtual std::ostream* WriteBytes(const void* data, size_t count) = 0;

  // --- reads, in the order of the writes (ReadBuffer and ReadView swapped)
  // A new buffer holding the record's bytes replaces the argument's contents.
  virtual VObjectStreamer& ReadBuffer(std::vector<uint8_t>& buffer);
  // The view the record belongs to: an open view of the active report with the stored title,
  // or a new one made in the report's frame, after it has read its own record.
  virtual VObjectStreamer& ReadView(IStreamView*& view);
  // A new object of the stored type name, after it has read its own record; the caller owns it.
  virtual VObjectStreamer& ReadObject(std::unique_ptr<IStreamPersistent>& object);
  virtual VObjectStreamer& ReadUnit(VUnit*& unit);
  virtual VObjectStreamer& ReadValue(VType& value);
  VObjectStreamer& ReadString(std::string& text) {
    char* const at = pos_;
    if (GetTextFast(at, text)) [[likely]]
      return *this;
    HandOver(at);
    DoReadString(text);
    Settle();
    return *this;
  }
  // The text of a string record in a new buffer of exactly its bytes (UTF-8, no terminator).
  virtual VObjectStreamer& ReadChars(std::vector<char>& buffer);
  VObjectStreamer& ReadByte(uint8_t& value) {
    return TakeValue(value, &VObjectStreamer::DoReadByte);
  }
  VObjectStreamer& ReadChar(char& value) { return TakeValue(value, &VObjectStreamer::DoReadChar); }
  VObjectStreamer& ReadULong(uint32_t& value) {
    return TakeValue(value, &VObjectStreamer::DoReadULong);
  }
  VObjectStreamer& ReadLong(int32_t& value) {
    return TakeValue(value, &VObjectStreamer::DoReadLong);
  }
  VObjectStreamer& ReadUShort(uint16_t& value) {
    return TakeValue(value, &VObjectStreamer::DoReadUShort);
  }
  VObjectStreamer& ReadFloat(float& value) {
    return TakeValue(value, &VObjectStreamer::DoReadFloat);
  }
  VObjectStreamer& ReadShort(int16_t& value) {
    return TakeValue(value, &VObjectStreamer::DoReadShort);
  }
  VObjectStreamer& ReadUInt(uint32_t& value) {
    return TakeValue(value, &VObjectStreamer::DoReadUInt);
  }
  VObjectStreamer& ReadInt(int32_t& value) { return TakeValue(value, &VObjectStreamer::DoReadInt); }
  VObjectStreamer& ReadUInt64(uint64_t& value) {
    return TakeValue(value, &VObjectStreamer::DoReadUInt64);
  }
  VObjectStreamer& ReadInt64(int64_t& value) {
    return TakeValue(value, &VObjectStreamer::DoReadInt64);
  }
  VObjectStreamer& ReadDouble(double& value) {
    return TakeValue(value, &VObjectStreamer::DoReadDouble);
  }
  // 'T' gives 1, 'F' gives 0; any other character fails with the format error.
  void ReadBool(int32_t& flag) {
    char* const at = pos_;
    if (!WordFits(at)) [[unlikely]] {
      HandOver(at);
      DoReadBool(flag);
      Settle();
      return;
    }
    const char c = static_cast<char>(reinterpret_cast<const Word*>(at)->bits);
    if (c != 'T' && c != 'F') [[unlikely]] {
      HandOver(at + 1);
      FailBadBool();
    }
    flag = c == 'T' ? 1 : 0;
    pos_ = at + 1;
  }
  virtual void ReadBytes(void* data, size_t count) = 0;

  // A flag inside a record read by Read: the 'T' or 'F' byte that ReadBool reads, into an
  // int32_t (a bool in the same place needs no wrapper).
  struct Flag {
    int32_t& value;
  };
  // A record's fields one after another, as the typed reads take them in turn (ReadByte,
  // ReadDouble, ReadBool for a bool or a Flag, ReadString for a std::string, ...), with the
  // same results: one check that the run's fixed-size values and a short text's room for each
  // string lie in the stream's buffer, then each value taken from there. Where they do not, or
  // a flag is neither 'T' nor 'F', or a text is long or not ASCII, the run is read value by
  // value from its start (a refill, the end of the data and a bad flag fail exactly as the
  // typed reads do, and leave the fields as they would). A run that lies in the buffer fills
  // its texts before its other fields.
  template <typename... T>
  VObjectStreamer& Read(T&&... fields) {
    static_assert(sizeof...(T) != 0 && (IsRunField<T>() && ...),
                  "Read fills variables of the typed reads' types, bools, strings and Flags");
    constexpr size_t kFixed = (FixedBytes<std::remove_cvref_t<T>>() + ...);
    constexpr size_t kTexts = (std::is_same_v<std::remove_cvref_t<T>, std::string> + ...);
    char* const at = pos_;
    if (RunFits<kTexts, kFixed>(at)) [[likely]] {
      const char* next = at;
      std::tuple<Taken<std::remove_cvref_t<T>>...> taken;
      if (TakeRun<std::remove_cvref_t<T>...>(next, taken, std::index_sequence_for<T...>{}))
          [[likely]] {
        PutTaken(taken, std::index_sequence_for<T...>{}, fields...);
        // The end of the run from its start and its texts' counts, which the texts' fills keep
        // at hand, rather than a position held across them.
        pos_ = at + kFixed + TextRecordBytes(taken, std::index_sequence_for<T...>{});
        return *this;
      }
    }
    // Value by value into copies, so that the fields' addresses never leave the caller and its
    // variables may stay in registers on the path above. A failure leaves the fields read
    // before it filled and the others as they were, as the typed reads do; a counting stream,
    // which reads nothing, leaves them all as they were.
    std::tuple<FieldCopy<std::remove_cvref_t<T>>...> got;
    HandOver(at);
    const RunReadByValue read = ReadRunValueByValue(got, std::index_sequence_for<T...>{});
    Settle();
    if (read.done != sizeof...(T)) [[unlikely]] {
      PutCopies(got, read.done, std::index_sequence_for<T...>{}, fields...);
      if (read.failure) std::rethrow_exception(read.failure);
      return *this;
    }
    PutCopies(got, sizeof...(T), std::index_sequence_for<T...>{}, fields...);
    return *this;
  }

  // Runs of one kind of fixed-size value (a channel's samples): the same records as the typed
  // write or read of each value in turn (WriteFloat, ReadDouble, ...), moved as blocks where the
  // stream's window allows, value by value elsewhere (so a progress display still follows each).
  template <ObjectStreamValue T>
  VObjectStreamer& WriteValues(std::span<const T> values) {
    const T* from = values.data();
    size_t left = values.size();
    while (left != 0) {
      const size_t fit = ValuesInWindow<T>(left);
      if (fit != 0) {
        std::memcpy(pos_, from, fit * sizeof(T));
        pos_ += fit * sizeof(T);
        from += fit;
        left -= fit;
      } else {
        WriteOneValue(*from++);
        --left;
      }
    }
    return *this;
  }
  template <ObjectStreamValue T>
  VObjectStreamer& ReadValues(std::span<T> values) {
    T* to = values.data();
    size_t left = values.size();
    while (left != 0) {
      const size_t fit = ValuesInWindow<T>(left);
      if (fit != 0) {
        std::memcpy(to, pos_, fit * sizeof(T));
        pos_ += fit * sizeof(T);
        to += fit;
        left -= fit;
      } else {
        ReadOneValue(*to++);
        --left;
      }
    }
    return *this;
  }
  // Appends `count` values read to `values`. The storage grows with the values read, so that a
  // count the data does not hold fails at the end of the data with the format error, without
  // an allocation sized from the count.
  template <ObjectStreamValue T, typename Allocator>
  VObjectStreamer& ReadValues(std::vector<T, Allocator>& values, size_t count) {
    size_t left = count;
    while (left != 0) {
      const size_t fit = ValuesInWindow<T>(left);
      if (fit != 0) {
        const size_t old_size = values.size();
        values.resize(old_size + fit);
        std::memcpy(values.data() + old_size, pos_, fit * sizeof(T));
        pos_ += fit * sizeof(T);
        left -= fit;
      } else {
        T value{};
        ReadOneValue(value);
        values.push_back(value);
        --left;
      }
    }
    return *this;
  }

  // For a record of many small values read in one pass: the next `count` bytes of the data
  // where they all lie in the stream's buffer and values may be taken from there, else null (the
  // caller then reads value by value). Consume moves past the bytes taken, at most `count`.
  const char* PeekBuffered(size_t count) const {
    return WindowRoom() >= static_cast<intptr_t>(count) ? pos_ : nullptr;
  }
  void ConsumeBuffered(size_t count) { pos_ += count; }
  // A hold on the next `count` bytes where PeekBuffered gives them, where the stream can keep
  // them there beyond the read (they lie in a block of a file read ahead): they stay unchanged
  // as long as the hold lasts, and a record may take its values from them later. Null where it
  // cannot.
  virtual std::shared_ptr<const char> HoldBuffered(size_t count) {
    (void)count;
    return nullptr;
  }
  // The writing counterpart: room for the next `count` bytes in the stream's buffer, where a
  // record of many small values may be encoded in place, else null (the caller then writes
  // them with WriteValues); CommitBuffered moves past the bytes written there, at most `count`.
  char* RoomBuffered(size_t count) {
    return WindowRoom() >= static_cast<intptr_t>(count) ? pos_ : nullptr;
  }
  void CommitBuffered(size_t count) { pos_ += count; }
  // The bytes that PeekBuffered may take at most now: a record of many values read in runs
  // shortens its run to them where a whole run does not fit.
  size_t GetBufferedBytes() const {
    const intptr_t room = WindowRoom();
    return room > 0 ? static_cast<size_t>(room) : 0;
  }

  // ReadBool into a plain bool.
  void ReadBool(bool& flag) {
    int32_t value = 0;
    ReadBool(value);
    flag = value != 0;
  }

  // --- failures: the message goes into the error text, then VStreamError is raised.
  [[noreturn]] void Fail(uint32_t string_id);
  [[noreturn]] void FailWithText(uint32_t string_id, std::string text);
  // "Unknown version number %d found!" with the version byte found.
  [[noreturn]] void FailUnknownVersion(int version);
  const std::string& GetErrorText() const { return error_text_; }

  // --- stored file names
  // The text under which a file name is stored: the report answers relative to its folder
  // ("movie.avi" for a file inside it, "..\movie.avi" for one beside it); without a report the
  // path is kept. A relative result is stored with "\" separators, so that reports move between
  // systems.
  std::string MakeRelativePath(const std::string& path) const;
  // The file a stored name refers to, found again after the report has moved. A relative name is
  // looked for from the report folder (the current folder without a report), ignoring letter
  // case where the exact name is missing; when it cannot be read there, a name starting with "."
  // is tried without its first component and any other name one folder up ("..\" in front).
  // The result is the path on disk of the file found; when neither is found it is the name
  // given, or its shortened form for a name starting with ".", and with `warn` set the person is
  // told which file is missing ("Could not locate the following file: ..."). Results use "/".
  std::string ResolvePath(const std::string& stored_path, bool warn) const;
  // Relative names read from here on are looked for from `folder` in place of the report
  // folder: what is pasted was stored by the report it was copied from. Empty keeps the report's.
  void SetStoredFileFolder(std::string folder) { stored_file_folder_ = std::move(folder); }

  // --- what writers and readers share through the stream
  const std::string& GetDescription() const { return description_; }
  void AppendDescription(std::string_view text) { description_ += text; }
  IStreamDriver* GetDriverContext() const { return driver_; }
  void SetDriverContext(IStreamDriver* driver) { driver_ = driver; }
  uint32_t GetViewKinds() const { return view_kinds_; }
  void AddViewKind(uint32_t kind_bit) { view_kinds_ |= kind_bit; }
  IStreamDocument* GetDocument() const { return document_; }

 protected:
  // The typed writes and reads of fixed-size values, for the values that do not take the fast
  // path below.
  virtual VObjectStreamer& DoWriteBool(int32_t flag);
  virtual void DoReadBool(int32_t& flag);
  // The string records that do not take the fast path below.
  virtual VObjectStreamer& DoWriteString(std::string_view text);
  virtual VObjectStreamer& DoReadString(std::string& text);
  virtual VObjectStreamer& DoWriteByte(uint8_t value) = 0;
  virtual VObjectStreamer& DoWriteChar(char value) = 0;
  virtual VObjectStreamer& DoWriteULong(uint32_t value) = 0;
  virtual VObjectStreamer& DoWriteLong(int32_t value) = 0;
  virtual VObjectStreamer& DoWriteUShort(uint16_t value) = 0;
  virtual VObjectStreamer& DoWriteFloat(float value) = 0;
  virtual VObjectStreamer& DoWriteShort(int16_t value) = 0;
  virtual VObjectStreamer& DoWriteUInt(uint32_t value) = 0;
  virtual VObjectStreamer& DoWriteInt(int32_t value) = 0;
  virtual VObjectStreamer& DoWriteUInt64(uint64_t value) = 0;
  virtual VObjectStreamer& DoWriteInt64(int64_t value) = 0;
  virtual VObjectStreamer& DoWriteDouble(double value) = 0;
  virtual VObjectStreamer& DoReadByte(uint8_t& value) = 0;
  virtual VObjectStreamer& DoReadChar(char& value) = 0;
  virtual VObjectStreamer& DoReadULong(uint32_t& value) = 0;
  virtual VObjectStreamer& DoReadLong(int32_t& value) = 0;
  virtual VObjectStreamer& DoReadUShort(uint16_t& value) = 0;
  virtual VObjectStreamer& DoReadFloat(float& value) = 0;
  virtual VObjectStreamer& DoReadShort(int16_t& value) = 0;
  virtual VObjectStreamer& DoReadUInt(uint32_t& value) = 0;
  virtual VObjectStreamer& DoReadInt(int32_t& value) = 0;
  virtual VObjectStreamer& DoReadUInt64(uint64_t& value) = 0;
  virtual VObjectStreamer& DoReadInt64(int64_t& value) = 0;
  virtual VObjectStreamer& DoReadDouble(double& value) = 0;

  // A stream that buffers its bytes may open a window on its buffer: a fixed-size value that
  // fits between pos_ and window_end_ is copied there (writing) or taken from there (reading)
  // without a call through the stream's slots. A shut window has no end (null), so one
  // comparison decides; progress and counting streams leave it shut. A stream that moves
  // limit_ or opens or shuts the window calls SetWindow.
  char* pos_ = nullptr;
  char* limit_ = nullptr;
  char* window_end_ = nullptr;
  // The first position at which a whole word no longer fits the window (null while it is shut),
  // so that a fixed-size value costs one comparison of the position. A pointer, so that no value
  // the stream moves has its type.
  char* word_stop_ = nullptr;
  // The same for a short text's whole record; null as well while the texts are looked at.
  char* text_stop_ = nullptr;
  // The same for a short run's bytes (Read), without and with texts.
  char* run_stop_ = nullptr;
  char* text_run_stop_ = nullptr;
  void SetWindow(bool open) {
    window_end_ = open ? limit_ : nullptr;
    word_stop_ = open ? Before(limit_, kWordBytes - 1) : nullptr;
    text_stop_ = open && plain_texts_ ? Before(limit_, kShortTextRecordBytes - 1) : nullptr;
    run_stop_ = open ? Before(limit_, kShortRunBytes - 1) : nullptr;
    text_run_stop_ = open && plain_texts_ ? run_stop_ : nullptr;
  }
  // Whether short ASCII texts may take the window as well; a stream that looks at the texts it
  // moves (through DoWriteString and DoReadString) turns this off.
  void SetPlainTexts(bool plain) {
    plain_texts_ = plain;
    SetWindow(window_end_ != nullptr);
  }
  // Bytes left in the window; negative when it is shut (addresses of user memory are far below
  // the top of intptr_t, so the difference cannot overflow).
  intptr_t WindowRoom() const {
    return reinterpret_cast<intptr_t>(window_end_) - reinterpret_cast<intptr_t>(pos_);
  }

  // Whether the bytes are all below 0x80, so that Windows-1252 and UTF-8 agree on them; eight
  // bytes at a time.
  static bool IsAscii(const char* bytes, size_t count) {
    uint64_t seen = 0;
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
      uint64_t word;
      std::memcpy(&word, bytes + i, 8);
      seen |= word;
    }
    for (; i < count; ++i) seen |= static_cast<unsigned char>(bytes[i]);
    return (seen & 0x8080808080808080ull) == 0;
  }
  static bool IsAscii(std::string_view text) { return IsAscii(text.data(), text.size()); }

  // The record's bytes for a text; refuses a text longer than a string record holds.
  std::string EncodeText(std::string_view text);
  // The title under which a view record is placed: the report's own text pane for the titles
  // that older reports gave it.
  static std::string PlacedViewTitle(const std::string& stored_title);
  // For the streams that read a view snapshot without placing its views: reads a view record's
  // class name and title and makes an object of the class without a window, ready to read its
  // own record. Fails with the format error when there is no main frame, no active report or no
  // such view class, since the view's record could then not be read past.
  std::unique_ptr<IStreamView> ReadViewObject(std::string& placed_title);

 private:
  [[noreturn]] void FailBadBool();

  // The fast paths. Each takes the position once into a local and stores it once, after its
  // bytes. Values are stored as their own types (a byte as an Octet) and no two stores of
  // different types overlap, so that the compiler knows the bytes moved are not the stream's
  // members and keeps their order: it holds the window's end in a register across a run of
  // values, and of the positions stored after each value only the last is left.
  //
  // A flag and a text's count are read as one unaligned 64-bit word, ignoring the bytes past
  // them (they lie inside the window).
  struct alignas(1) Word {
    uint64_t bits;
  } __attribute__((packed));
  template <typename T>
  struct alignas(1) Packed {
    T value;
  } __attribute__((packed));
  // A byte of the record stored as a type of its own: a store through a character type could,
  // as far as the compiler knows, change the stream's members.
  enum class Octet : uint8_t {};
  static constexpr intptr_t kWordBytes = sizeof(uint64_t);
  bool plain_texts_ = false;
  // A short text's record: its count and at most kFastTextBytes bytes.
  static constexpr size_t kFastTextBytes = 16;
  static constexpr intptr_t kShortTextRecordBytes = 2 + kFastTextBytes;
  // The longest run whose room is checked against a stop of its own.
  static constexpr intptr_t kShortRunBytes = 64;
  // A stop `bytes` before the end of the window, taken as an address so that no pointer is
  // formed outside the buffer.
  static char* Before(char* end, intptr_t bytes) {
    return reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(end) - bytes);
  }

  // Whether a whole word fits the window at `at`; never while the window is shut.
  bool WordFits(const char* at) const {
    return reinterpret_cast<uintptr_t>(at) < reinterpret_cast<uintptr_t>(word_stop_);
  }
  // Whether a short text's whole record fits the window at `at` and may be moved there.
  bool TextFits(const char* at) const {
    return reinterpret_cast<uintptr_t>(at) < reinterpret_cast<uintptr_t>(text_stop_);
  }
  // Around a slow path, which works from the member: HandOver stores the position before it,
  // Settle stores the position it left after it. The empty asm hides from the compiler that the
  // value stored is the one already there, so that it keeps these stores on the slow path; it
  // then sees each fast path's own store overwritten on every path and drops it, and takes the
  // next value's position from a register instead of from memory.
  void HandOver(char* at) {
    asm("" : "+r"(at));
    pos_ = at;
  }
  void Settle() { HandOver(pos_); }
  template <typename T>
  static void Store(char* at, T value) {
    if constexpr (sizeof(T) == 1) {
      reinterpret_cast<Packed<Octet>*>(at)->value = std::bit_cast<Octet>(value);
    } else {
      reinterpret_cast<Packed<T>*>(at)->value = value;
    }
  }
  // How many of `wanted` values lie whole in the window (none while it is shut).
  template <typename T>
  size_t ValuesInWindow(size_t wanted) const {
    const intptr_t room = WindowRoom();
    const size_t fit = room > 0 ? static_cast<size_t>(room) / sizeof(T) : 0;
    return fit < wanted ? fit : wanted;
  }
  template <typename T>
  VObjectStreamer& WriteOneValue(T value) {
    if constexpr (std::is_same_v<T, uint8_t>)
      return WriteByte(value);
    else if constexpr (std::is_same_v<T, char>)
      return WriteChar(value);
    else if constexpr (std::is_same_v<T, int16_t>)
      return WriteShort(value);
    else if constexpr (std::is_same_v<T, uint16_t>)
      return WriteUShort(value);
    else if constexpr (std::is_same_v<T, int32_t>)
      return WriteInt(value);
    else if constexpr (std::is_same_v<T, uint32_t>)
      return WriteUInt(value);
    else if constexpr (std::is_same_v<T, int64_t>)
      return WriteInt64(value);
    else if constexpr (std::is_same_v<T, uint64_t>)
      return WriteUInt64(value);
    else if constexpr (std::is_same_v<T, float>)
      return WriteFloat(value);
    else
      return WriteDouble(value);
  }
  template <typename T>
  VObjectStreamer& ReadOneValue(T& value) {
    if constexpr (std::is_same_v<T, uint8_t>)
      return ReadByte(value);
    else if constexpr (std::is_same_v<T, char>)
      return ReadChar(value);
    else if constexpr (std::is_same_v<T, int16_t>)
      return ReadShort(value);
    else if constexpr (std::is_same_v<T, uint16_t>)
      return ReadUShort(value);
    else if constexpr (std::is_same_v<T, int32_t>)
      return ReadInt(value);
    else if constexpr (std::is_same_v<T, uint32_t>)
      return ReadUInt(value);
    else if constexpr (std::is_same_v<T, int64_t>)
      return ReadInt64(value);
    else if constexpr (std::is_same_v<T, uint64_t>)
      return ReadUInt64(value);
    else if constexpr (std::is_same_v<T, float>)
      return ReadFloat(value);
    else
      return ReadDouble(value);
  }
  // What Read fills: a variable of a typed read's type, a bool, a std::string, or a Flag.
  template <typename T>
  static constexpr bool IsRunField() {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, Flag>) return true;
    constexpr bool kKnown =
        ObjectStreamValue<U> || std::is_same_v<U, bool> || std::is_same_v<U, std::string>;
    constexpr bool kVariable =
        std::is_lvalue_reference_v<T> && !std::is_const_v<std::remove_reference_t<T>>;
    return kKnown && kVariable;
  }
  // The bytes a field of a run takes for certain: a string's count alone.
  template <typename U>
  static constexpr size_t FixedBytes() {
    if constexpr (std::is_same_v<U, Flag> || std::is_same_v<U, bool>)
      return 1;
    else if constexpr (std::is_same_v<U, std::string>)
      return 0;
    else
      return sizeof(U);
  }
  // Whether a run of kFixed bytes and kTexts short texts' records lies in the window at `at`:
  // never while it is shut, and with texts never while the texts are looked at. A short run
  // (most records) is one comparison of its start with a stop of its own.
  template <size_t kTexts, size_t kFixed>
  bool RunFits(const char* at) const {
    if constexpr (kFixed + kTexts * kShortTextRecordBytes <= kShortRunBytes) {
      const char* const stop = kTexts == 0 ? run_stop_ : text_run_stop_;
      return reinterpret_cast<uintptr_t>(at) < reinterpret_cast<uintptr_t>(stop);
    }
    const uintptr_t from = reinterpret_cast<uintptr_t>(at) + kFixed;
    if constexpr (kTexts == 0) {
      return from <= reinterpret_cast<uintptr_t>(window_end_);
    } else {
      return from + (kTexts - 1) * static_cast<uintptr_t>(kShortTextRecordBytes) <
             reinterpret_cast<uintptr_t>(text_stop_);
    }
  }
  // What a run takes from the buffer for a field before any field is filled: a flag's value,
  // where a short text lies, or where a value lies (a value is taken when its field is filled,
  // after the texts, so that no value is held across a text's fill).
  struct FlagByte {
    uint8_t state;
  };
  struct TextBytes {
    const char* from;
    size_t count;
  };
  template <typename U>
  struct ValueAt {
    const char* from;
  };
  template <typename U>
  using Taken =
      std::conditional_t<std::is_same_v<U, Flag> || std::is_same_v<U, bool>, FlagByte,
                         std::conditional_t<std::is_same_v<U, std::string>, TextBytes, ValueAt<U>>>;
  // A flag byte's value by the byte: 1 for 'T', 0 for 'F', kBadFlag for any other, so that a
  // run checks and reads a flag with one look-up and no branch on what the flag holds; and the
  // bits of a text's first n bytes among the high bits of 16 (n below 16), so that a short
  // text's bytes are checked with one look-up. One table, so that both are reached from one
  // address.
  static constexpr uint8_t kBadFlag = 0x80;
  struct FlagBytes {
    uint8_t value[256];
    uint32_t first_bytes[kFastTextBytes];
  };
  static const FlagBytes kFlagBytes;
  // Takes a run's fields in order and stops at the first that does not take the short way.
  template <typename... U, size_t... I>
  static bool TakeRun(const char*& next, std::tuple<Taken<U>...>& taken,
                      std::index_sequence<I...>) {
    return (TakeField<U>(next, std::get<I>(taken)) && ...);
  }
  // Takes a field at `next` and moves past it; false for a flag that is neither 'T' nor 'F' and
  // for a text that is long or not ASCII. Never reads past a short text's record, so that the
  // rest of the run stays inside the room checked.
  template <typename U>
  static bool TakeField(const char*& next, Taken<U>& taken) {
    const char* const from = next;
    if constexpr (std::is_same_v<U, Flag> || std::is_same_v<U, bool>) {
      const auto c = reinterpret_cast<const Packed<uint8_t>*>(from)->value;
      taken.state = kFlagBytes.value[c];
      next = from + 1;
      return static_cast<int8_t>(taken.state) >= 0;  // kBadFlag is the sign bit
    } else if constexpr (std::is_same_v<U, std::string>) {
      const size_t n = reinterpret_cast<const Packed<uint16_t>*>(from)->value;
      if (!IsShortAsciiText(from + 2, n)) return false;
      taken = TextBytes{from + 2, n};
      next = from + 2 + n;
      return true;
    } else {
      taken = ValueAt<U>{from};
      next = from + sizeof(U);
      return true;
    }
  }
  // Whether a text of `n` bytes at `from` takes the short way: at most 16 bytes, all ASCII. The
  // high bits of the 16 bytes at `from` are gathered at once and those of the text's own bytes
  // taken by the table's mask for its count; the bytes past the text lie in its short record's
  // room and are not looked at. The test of a count below 16 is the one the short fill makes,
  // so that the compiler makes it once for both.
  static bool IsShortAsciiText(const char* from, size_t n) {
#if defined(__SSE2__)
    const auto high = static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from))));
    if (n < kFastTextBytes) [[likely]]
      return (high & kFlagBytes.first_bytes[n]) == 0;
    return n == kFastTextBytes && high == 0;
#else
    if (n > kFastTextBytes) return false;
    uint64_t low, high;
    std::memcpy(&low, from, 8);
    std::memcpy(&high, from + 8, 8);
    const size_t bits = n * 8;
    const uint64_t low_mask = bits >= 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
    const uint64_t high_mask = bits <= 64    ? 0
                               : bits >= 128 ? ~uint64_t{0}
                                             : (uint64_t{1} << (bits - 64)) - 1;
    return (((low & low_mask) | (high & high_mask)) & 0x8080808080808080ull) == 0;
#endif
  }
  // A short ASCII text of the buffer into `text`, its `n` bytes (at most 16) followed by the
  // rest of its short record's room. The string takes a fixed count of bytes, which it copies
  // by whole words with no call (15 fit any string's own room, so that nothing is allocated for
  // a short text), and is then cut to the text. An empty text (half of a series' texts in a
  // report) is cleared instead, since the string's assignment is a call after all.
  static void PutShortText(std::string& text, const char* from, size_t n) {
    if (n == 0) {
      text.clear();
      return;
    }
    if (n < kFastTextBytes) [[likely]] {
      text.assign(from, kFastTextBytes - 1);
      text.resize(n);
    } else {
      text.assign(from, kFastTextBytes);
    }
  }
  template <typename V, typename T>
  static void PutField(const V& taken, T& field) {
    if constexpr (std::is_same_v<V, FlagByte>) {
      if constexpr (std::is_same_v<T, Flag>)
        field.value = taken.state;
      else
        field = taken.state != 0;
    } else if constexpr (std::is_same_v<V, TextBytes>) {
      PutShortText(field, taken.from, taken.count);
    } else if constexpr (std::is_floating_point_v<T>) {
      // By its bits, so that a value only passed on is never moved through a vector register.
      using Bits = std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>;
      field = std::bit_cast<T>(reinterpret_cast<const Packed<Bits>*>(taken.from)->value);
    } else {
      field = reinterpret_cast<const Packed<T>*>(taken.from)->value;
    }
  }
  // The bytes of a run's text records taken the short way: their counts and texts.
  template <typename... V, size_t... I>
  static size_t TextRecordBytes(const std::tuple<V...>& taken, std::index_sequence<I...>) {
    return (size_t{0} + ... + TextRecordBytesOf(std::get<I>(taken)));
  }
  template <typename V>
  static size_t TextRecordBytesOf(const V& taken) {
    if constexpr (std::is_same_v<V, TextBytes>)
      return 2 + taken.count;
    else
      return 0;
  }
  // The copy a run's value-by-value read fills for a field: a Flag's is its own type, so that
  // it is read as a flag.
  struct FlagCopy {
    int32_t value = 0;
  };
  template <typename U>
  using FieldCopy = std::conditional_t<std::is_same_v<U, Flag>, FlagCopy, U>;
  // How far a run read value by value came: the fields read whole, and the failure that
  // stopped it (none on a counting stream, which reads nothing). The failure is handed back
  // rather than passed through, so that the caller fills the fields read without a path of its
  // own for the exception.
  struct RunReadByValue {
    size_t done = 0;
    std::exception_ptr failure;
  };
  template <typename... V, size_t... I>
  [[gnu::noinline, gnu::cold]] RunReadByValue ReadRunValueByValue(std::tuple<V...>& got,
                                                                  std::index_sequence<I...>) {
    RunReadByValue read;
    if (IsByteCounter()) return read;
    try {
      ((ReadFieldCopy(std::get<I>(got)), ++read.done), ...);
    } catch (...) {
      read.failure = std::current_exception();
    }
    return read;
  }
  template <typename V>
  void ReadFieldCopy(V& copy) {
    if constexpr (std::is_same_v<V, FlagCopy>)
      ReadBool(copy.value);
    else if constexpr (std::is_same_v<V, bool>)
      ReadBool(copy);
    else if constexpr (std::is_same_v<V, std::string>)
      ReadString(copy);
    else
      ReadOneValue(copy);
  }
  template <typename V, typename T>
  static void PutCopy(V& copy, T& field) {
    if constexpr (std::is_same_v<V, FlagCopy>)
      field.value = copy.value;
    else
      field = std::move(copy);
  }
  template <typename... V, size_t... I, typename... T>
  static void PutTaken(const std::tuple<V...>& taken, std::index_sequence<I...>, T&... fields) {
    // The texts first, so that no value is held across their fills.
    ((std::is_same_v<V, TextBytes> ? PutField(std::get<I>(taken), fields) : void()), ...);
    ((!std::is_same_v<V, TextBytes> ? PutField(std::get<I>(taken), fields) : void()), ...);
  }
  // The first `count` copies into their fields.
  template <typename... V, size_t... I, typename... T>
  static void PutCopies(std::tuple<V...>& got, size_t count, std::index_sequence<I...>,
                        T&... fields) {
    ((I < count ? PutCopy(std::get<I>(got), fields) : void()), ...);
  }

  // A fixed-size value moved through the window, or else through the stream's own slot.
  template <typename T>
  VObjectStreamer& PutValue(T value, VObjectStreamer& (VObjectStreamer::*slow)(T)) {
    static_assert(sizeof(T) <= sizeof(uint64_t));
    char* const at = pos_;
    if (WordFits(at)) [[likely]] {
      Store(at, value);
      pos_ = at + sizeof(T);
      return *this;
    }
    HandOver(at);
    (this->*slow)(value);
    Settle();
    return *this;
  }
  template <typename T>
  VObjectStreamer& TakeValue(T& value, VObjectStreamer& (VObjectStreamer::*slow)(T&)) {
    static_assert(sizeof(T) <= sizeof(uint64_t));
    char* const at = pos_;
    if (WordFits(at)) [[likely]] {
      value = reinterpret_cast<const Packed<T>*>(at)->value;
      pos_ = at + sizeof(T);
      return *this;
    }
    HandOver(at);
    (this->*slow)(value);
    Settle();
    return *this;
  }

  // A short ASCII text (at most 16 bytes) is stored as its count and its bytes, each word read
  // lying inside the text and each stored inside the record; a longer text, one with bytes of
  // 0x80 and above (which the record holds in Windows-1252) and one that does not fit the window
  // take the stream's own way.
  bool PutTextFast(char* at, std::string_view text) {
    const size_t n = text.size();
    if (n > kFastTextBytes || !TextFits(at)) return false;
    const char* from = text.data();
    char* to = at + 2;
    if (n >= 8) {
      uint64_t head, tail;
      std::memcpy(&head, from, 8);
      std::memcpy(&tail, from + n - 8, 8);
      if ((head | tail) & 0x8080808080808080ull) return false;
      Store(to, head);
      Store(to + n - 8, tail);
    } else if (n >= 4) {
      uint32_t head, tail;
      std::memcpy(&head, from, 4);
      std::memcpy(&tail, from + n - 4, 4);
      if ((head | tail) & 0x80808080u) return false;
      Store(to, head);
      Store(to + n - 4, tail);
    } else if (n >= 2) {
      uint16_t head, tail;
      std::memcpy(&head, from, 2);
      std::memcpy(&tail, from + n - 2, 2);
      if ((head | tail) & 0x8080u) return false;
      Store(to, head);
      Store(to + n - 2, tail);
    } else if (n == 1) {
      if (from[0] & 0x80) return false;
      Store(to, from[0]);
    }
    Store(at, static_cast<uint16_t>(n));
    pos_ = to + n;
    return true;
  }
  // The same short ASCII texts read back: the whole of the short record's room is in the
  // window, so that the text is checked and taken as Read takes a run's texts.
  bool GetTextFast(char* at, std::string& text) {
    if (!TextFits(at)) return false;
    const uint32_t n = static_cast<uint16_t>(reinterpret_cast<const Word*>(at)->bits);
    if (!IsShortAsciiText(at + 2, n)) return false;
    PutShortText(text, at + 2, n);
    pos_ = at + 2 + n;
    return true;
  }

  std::string error_text_;
  std::string description_;
  IStreamDriver* driver_ = nullptr;
  uint32_t view_kinds_ = 0;
  int32_t path_style_ = 0;
  std::string stored_file_folder_;
  IStreamDocument* document_;
  int32_t options_;
};

inline constexpr VObjectStreamer::FlagBytes VObjectStreamer::kFlagBytes = [] {
  FlagBytes bytes{};
  for (int c = 0; c < 256; ++c) bytes.value[c] = c == 'T' ? 1 : c == 'F' ? 0 : kBadFlag;
  for (size_t n = 0; n < kFastTextBytes; ++n) bytes.first_bytes[n] = (uint32_t{1} << n) - 1;
  return bytes;
}();
