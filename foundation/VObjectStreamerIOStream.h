#pragma once
// The object stream over a standard byte stream: report data and layout files, templates,
// external data files and memory images.
//
// A file starts with the writer's u16 build number and, from build 38 on, a u32 total used only
// for progress: a count of fixed-size values in builds 38 to 77, the byte count of the whole
// file (these 6 bytes included) from build 78 on. A file of a newer build than the program is
// read after a warning.
//
// While any stream reads, the process-wide reading flag is set; views skip relayout and redraw
// until the stream is destroyed, and the destructor of a reader with a document then refreshes
// the document's views and the time bar, also after a failed read.
//
// The stream buffers: a writer passes its bytes on when the buffer fills, on Flush, on large
// WriteBytes and when destroyed; a reader reads ahead and, when destroyed, moves the byte
// stream back to the end of what it consumed (where the byte stream can seek). A save should
// call Flush before it keeps the file: a byte stream that refuses bytes makes Flush fail with
// "File error!", so a failed save is never taken for a good one.
//
// Where the byte stream's own buffer offers a large free (writing) or filled (reading) area, as
// memory streams do, values go straight into or come straight out of that area instead of
// through a second copy; the byte stream's position is brought up to date at the same moments.
// A free area whose bytes the byte stream still holds as content (a string stream written after
// a seek back) is never taken.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "foundation/VObjectStreamer.h"

class IProgressDisplay;
class VReadAheadFile;

class VObjectStreamerIOStream : public VObjectStreamer {
 public:
  // A reader: takes the head at once. With quiet non-zero a newer build is not warned about.
  VObjectStreamerIOStream(std::istream& input, IStreamDocument* document,
                          IProgressDisplay* progress, const std::string& progress_text,
                          int32_t options = 0, int32_t quiet = 0);
  // A writer: writes the head with the program's build number and the given byte total (the
  // count of a VObjectByteCounter over the same writes; 0 when not counted).
  VObjectStreamerIOStream(std::ostream& output, IStreamDocument* document,
                          IProgressDisplay* progress, uint32_t byte_total,
                          const std::string& progress_text, int32_t options = 0);
  ~VObjectStreamerIOStream() override;

  // True while a file stream reads anywhere in the program.
  static bool IsReading();

  uint16_t GetBuildNumber() const override { return build_number_; }
  void AddMessage(const std::string& text) override;
  const std::string& GetMessageText() const { return message_text_; }

  // Bytes (or, in files of builds 38 to 77, values) transferred so far, head included.
  uint32_t GetProgressCount() const;
  uint32_t GetItemTotal() const { return item_total_; }
  uint32_t GetByteTotal() const { return byte_total_; }
  bool IsShowingProgress() const { return progress_ != nullptr; }
  // Counts the bytes read ahead and those the byte stream says it still has (the rest of a
  // file).
  bool HoldsBytes(uint64_t count) const override;
  // Where the bytes lie in the block of a file read ahead (VReadAheadFile) that the stream
  // takes its values from, a hold on that block.
  std::shared_ptr<const char> HoldBuffered(size_t count) override;

  // Passes the buffered bytes to the byte stream; fails with "File error!" when it refuses any.
  void Flush();

  VObjectStreamer& DoWriteByte(uint8_t value) override;
  VObjectStreamer& DoWriteChar(char value) override;
  VObjectStreamer& DoWriteULong(uint32_t value) override;
  VObjectStreamer& DoWriteLong(int32_t value) override;
  VObjectStreamer& DoWriteUShort(uint16_t value) override;
  VObjectStreamer& DoWriteFloat(float value) override;
  VObjectStreamer& DoWriteShort(int16_t value) override;
  VObjectStreamer& DoWriteUInt(uint32_t value) override;
  VObjectStreamer& DoWriteInt(int32_t value) override;
  VObjectStreamer& DoWriteUInt64(uint64_t value) override;
  VObjectStreamer& DoWriteInt64(int64_t value) override;
  VObjectStreamer& DoWriteDouble(double value) override;
  std::ostream* WriteBytes(const void* data, size_t count) override;
  VObjectStreamer& DoWriteString(std::string_view text) override;
  VObjectStreamer& DoWriteBool(int32_t flag) override;

  VObjectStreamer& DoReadByte(uint8_t& value) override;
  VObjectStreamer& DoReadChar(char& value) override;
  VObjectStreamer& DoReadULong(uint32_t& value) override;
  VObjectStreamer& DoReadLong(int32_t& value) override;
  VObjectStreamer& DoReadUShort(uint16_t& value) override;
  VObjectStreamer& DoReadFloat(float& value) override;
  VObjectStreamer& DoReadShort(int16_t& value) override;
  VObjectStreamer& DoReadUInt(uint32_t& value) override;
  VObjectStreamer& DoReadInt(int32_t& value) override;
  VObjectStreamer& DoReadUInt64(uint64_t& value) override;
  VObjectStreamer& DoReadInt64(int64_t& value) override;
  VObjectStreamer& DoReadDouble(double& value) override;
  void ReadBytes(void* data, size_t count) override;
  VObjectStreamer& DoReadString(std::string& text) override;
  void DoReadBool(int32_t& flag) override;

 private:
  template <typename T>
  void PutFixed(T value);
  template <typename T>
  void GetFixed(T& value);
  void ReportWriteProgress();
  void ReportReadProgress();
  // Makes at least `needed` bytes available in the read buffer, or fails with the format error.
  void Refill(size_t needed);
  // Passes the written bytes on. With keep_area set a taken area of the byte stream is kept
  // while it has room; otherwise writing goes on in the stream's own buffer.
  bool FlushBuffer(bool keep_area);
  // Takes the byte stream's free (writing) or filled (reading) area as the buffer when it is
  // large enough; false leaves everything as it was.
  bool TakePutArea();
  bool TakeGetArea();
  // Moves the byte stream's position past the bytes consumed from or written into its area.
  void CommitArea();
  // Gives the taken area back: the byte stream stands after the bytes consumed or written, and
  // the stream's own buffer, empty, is the buffer again.
  void ReleaseArea();
  void UseOwnBuffer();
  void ReadHead(IProgressDisplay* progress, const std::string& progress_text, int32_t quiet);
  // The end-of-use duties of the destructor (also run when the head cannot be read).
  void Finish() noexcept;

  std::istream* input_ = nullptr;
  std::ostream* output_ = nullptr;
  uint16_t build_number_ = 0;
  IProgressDisplay* progress_ = nullptr;
  // The count is kept as bytes before the buffer plus the buffer's part, so that a value costs
  // no counting of its own; files that count values keep `items_` instead.
  uint64_t bytes_before_buffer_ = 0;
  uint32_t items_ = 0;
  bool counting_items_ = false;
  // Whether fixed-size values may take the window on the buffer (no progress, no counting).
  bool window_open_ = false;
  uint32_t item_total_ = 0;
  uint32_t byte_total_ = 0;
  std::string message_text_;
  bool finished_ = false;

  std::unique_ptr<char[]> buffer_;
  // The start of the current buffer: buffer_ or the taken area of the byte stream. pos_ and
  // limit_ (the base's buffer window): the next byte to write or read, and the end of the buffer
  // (writing) or of the bytes read ahead (reading).
  char* base_ = nullptr;
  bool area_taken_ = false;
  // The byte stream HoldBuffered last looked at, and that stream as a file read ahead (null
  // where it is another kind).
  std::streambuf* held_from_ = nullptr;
  VReadAheadFile* held_file_ = nullptr;
};

// An object's record as a stream writes it, head included, in memory: the bytes a copy of the
// object or a clipboard image is read from. Throws VStreamError.
std::string WriteObjectImage(IStreamPersistent& object, IStreamDocument* document);
// The object such an image holds, made anew and read (no warning about a newer build). Throws
// VStreamError.
std::unique_ptr<IStreamPersistent> ReadObjectImage(const std::string& image,
                                                   IStreamDocument* document);
