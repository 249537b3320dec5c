/*
 * Implements the stream buffers and thin stream wrappers through which characters flow into and
 * out of a zip archive. On output, characters collect in the put area and sync hands them to the
 * writer's open entry; on input, underflow refills the get area from the reader's open entry. A
 * non-null m_zip is what marks an archive as open. The order is open, then select an entry,
 * transfer, close the entry and close the archive. Buffer methods report failure by return value,
 * which the output stream's methods turn into stream state.
 */
#include "tessark/VZipStream.h"

#include <algorithm>

#include "platform/zip/ZipArchive.h"

// ---------------------------------------------------------------------------------------------
// Writing

template <class charT, class traits>
basic_VZIPBuffer<charT, traits>::basic_VZIPBuffer()
    : m_buffer(std::make_unique<charT[]>(kBufferSize + 1)) {
  this->setp(m_buffer.get(), m_buffer.get() + kBufferSize);
}

template <class charT, class traits>
basic_VZIPBuffer<charT, traits>::~basic_VZIPBuffer() {
  // The result is dropped here, so a caller who must know whether the archive was completed has to
  // call Close first.
  if (IsOpen()) Close(std::string());
}

template <class charT, class traits>
bool basic_VZIPBuffer<charT, traits>::Open(const std::string& path) {
  if (IsOpen()) return false;
  // The archive is opened through a local pointer, so a failed create leaves m_zip null and the
  // buffer still counts as closed.
  auto zip = std::make_unique<plat::zip::ZipWriter>();
  if (!zip->create(path)) return false;
  m_zip = std::move(zip);
  this->setp(m_buffer.get(), m_buffer.get() + kBufferSize);
  return true;
}

template <class charT, class traits>
bool basic_VZIPBuffer<charT, traits>::IsOpen() const {
  return m_zip != nullptr;
}

template <class charT, class traits>
bool basic_VZIPBuffer<charT, traits>::OpenEntry(const std::string& name) {
  if (!IsOpen()) return false;
  if (m_zip->entry_open()) {
    // The pending characters belong to the old entry and must reach it before it closes. That
    // entry is closed even when the flush failed, but then no new entry is opened.
    const bool synced = sync() == 0;
    if (!m_zip->close_entry() || !synced) return false;
  }
  return m_zip->open_entry(name, -1);
}

template <class charT, class traits>
bool basic_VZIPBuffer<charT, traits>::Close(const std::string& comment) {
  if (!IsOpen()) return false;
  bool ok = true;
  if (m_zip->entry_open()) {
    ok = sync() == 0;
    // close_entry stands before "&& ok" so that it still runs after a failed flush; the archive's
    // close below is ordered the same way.
    ok = m_zip->close_entry() && ok;
  }
  ok = m_zip->close(comment) && ok;
  // The writer is released even after a failure, so IsOpen turns false and another archive can be
  // opened.
  m_zip.reset();
  this->setp(m_buffer.get(), m_buffer.get() + kBufferSize);
  return ok;
}

template <class charT, class traits>
typename basic_VZIPBuffer<charT, traits>::int_type basic_VZIPBuffer<charT, traits>::overflow(
    int_type c) {
  // A full buffer is emptied before c is stored. Writing 1200 characters without a flush sends 512
  // at the 513th and 512 at the 1025th, leaving 176 for the sync when the entry closes.
  if (this->pptr() >= this->epptr() && sync() != 0) return traits::eof();
  if (traits::eq_int_type(c, traits::eof())) return traits::not_eof(c);
  *this->pptr() = traits::to_char_type(c);
  this->pbump(1);
  return c;
}

template <class charT, class traits>
int basic_VZIPBuffer<charT, traits>::sync() {
  const auto pending = static_cast<size_t>(this->pptr() - this->pbase());
  // setp only moves the pointers, so the characters are still there for the write below, but
  // pending must be computed first. Characters that cannot be written are discarded, not retried.
  this->setp(m_buffer.get(), m_buffer.get() + kBufferSize);
  if (pending == 0) return 0;
  if (!IsOpen() || !m_zip->entry_open()) return -1;
  return m_zip->write(m_buffer.get(), pending * sizeof(charT)) ? 0 : -1;
}

template <class charT, class traits>
basic_VZIPStream<charT, traits>::basic_VZIPStream() : std::basic_ostream<charT, traits>(nullptr) {
  // The base is constructed before m_buffer exists, hence the null pointer above. init then
  // attaches the buffer and clears the bad state that null had set.
  this->init(&m_buffer);
}

template <class charT, class traits>
basic_VZIPStream<charT, traits>::~basic_VZIPStream() = default;

template <class charT, class traits>
void basic_VZIPStream<charT, traits>::open(const std::string& path) {
  if (!m_buffer.Open(path)) this->setstate(std::ios_base::failbit | std::ios_base::badbit);
}

template <class charT, class traits>
void basic_VZIPStream<charT, traits>::open_entry(const std::string& name) {
  if (!m_buffer.OpenEntry(name)) this->setstate(std::ios_base::failbit | std::ios_base::badbit);
}

template <class charT, class traits>
void basic_VZIPStream<charT, traits>::close(const std::string& comment) {
  if (!m_buffer.Close(comment)) this->setstate(std::ios_base::failbit | std::ios_base::badbit);
}

// ---------------------------------------------------------------------------------------------
// Reading

template <class charT, class traits>
basic_VUNZIPBuffer<charT, traits>::basic_VUNZIPBuffer()
    : m_buffer(std::make_unique<charT[]>(kBufferSize)) {
  // An empty get area makes the first read call underflow.
  this->setg(m_buffer.get(), m_buffer.get(), m_buffer.get());
}

// Defined here because unique_ptr needs the complete ZipReader type to delete it.
template <class charT, class traits>
basic_VUNZIPBuffer<charT, traits>::~basic_VUNZIPBuffer() = default;

template <class charT, class traits>
bool basic_VUNZIPBuffer<charT, traits>::Open(const std::string& path) {
  if (IsOpen()) return false;
  auto zip = std::make_unique<plat::zip::ZipReader>();
  if (!zip->open(path)) return false;
  m_zip = std::move(zip);
  m_damaged = false;
  this->setg(m_buffer.get(), m_buffer.get(), m_buffer.get());
  return true;
}

template <class charT, class traits>
bool basic_VUNZIPBuffer<charT, traits>::IsOpen() const {
  return m_zip != nullptr;
}

template <class charT, class traits>
void basic_VUNZIPBuffer<charT, traits>::Close() {
  m_zip.reset();
  this->setg(m_buffer.get(), m_buffer.get(), m_buffer.get());
}

template <class charT, class traits>
std::string basic_VUNZIPBuffer<charT, traits>::GlobalComment() const {
  return IsOpen() ? m_zip->global_comment(512) : std::string();
}

template <class charT, class traits>
bool basic_VUNZIPBuffer<charT, traits>::OpenCurrent() {
  // Drops unread characters of the previous entry, which would otherwise appear at the start of
  // this one. Callers check IsOpen first, since m_zip is dereferenced here.
  this->setg(m_buffer.get(), m_buffer.get(), m_buffer.get());
  m_damaged = false;
  return m_zip->open_entry();
}

template <class charT, class traits>
bool basic_VUNZIPBuffer<charT, traits>::FirstEntry() {
  if (!IsOpen() || !m_zip->first_entry()) return false;
  // The result is ignored on purpose of the return value's meaning: true says that an entry
  // exists, so a walk can go on past one that does not open. LocateEntry, in contrast, fails in
  // that case.
  OpenCurrent();
  return true;
}

template <class charT, class traits>
bool basic_VUNZIPBuffer<charT, traits>::NextEntry() {
  if (!IsOpen() || !m_zip->next_entry()) return false;
  OpenCurrent();
  return true;
}

template <class charT, class traits>
bool basic_VUNZIPBuffer<charT, traits>::EntryOpen() const {
  return IsOpen() && m_zip->entry_open();
}

template <class charT, class traits>
bool basic_VUNZIPBuffer<charT, traits>::LocateEntry(const std::string& name) {
  return IsOpen() && m_zip->locate(name, true) && OpenCurrent();
}

template <class charT, class traits>
std::optional<plat::zip::EntryInfo> basic_VUNZIPBuffer<charT, traits>::EntryInfo() const {
  if (!IsOpen()) return std::nullopt;
  return m_zip->entry_info();
}

template <class charT, class traits>
bool basic_VUNZIPBuffer<charT, traits>::CloseEntry() {
  this->setg(m_buffer.get(), m_buffer.get(), m_buffer.get());
  if (!IsOpen()) return false;
  return m_zip->close_entry() && !m_damaged;
}

template <class charT, class traits>
typename basic_VUNZIPBuffer<charT, traits>::int_type
basic_VUNZIPBuffer<charT, traits>::underflow() {
  if (this->gptr() < this->egptr()) return traits::to_int_type(*this->gptr());
  if (!IsOpen() || !m_zip->entry_open()) return traits::eof();
  const int64_t got = m_zip->read(m_buffer.get(), kBufferSize * sizeof(charT));
  if (got <= 0) {
    // The reader of the stream sees the same end of file for damage as for a normal end; only this
    // flag, reported by CloseEntry, tells them apart.
    if (got < 0) m_damaged = true;
    return traits::eof();
  }
  this->setg(m_buffer.get(), m_buffer.get(),
             m_buffer.get() + static_cast<size_t>(got) / sizeof(charT));
  return traits::to_int_type(*this->gptr());
}

template <class charT, class traits>
basic_VUNZIPStream<charT, traits>::basic_VUNZIPStream()
    : std::basic_istream<charT, traits>(nullptr) {
  this->init(&m_buffer);
}

template <class charT, class traits>
basic_VUNZIPStream<charT, traits>::~basic_VUNZIPStream() = default;

template <class charT, class traits>
void basic_VUNZIPStream<charT, traits>::open(const std::string& path) {
  if (!m_buffer.Open(path)) this->setstate(std::ios_base::failbit | std::ios_base::badbit);
}

template <class charT, class traits>
bool basic_VUNZIPStream<charT, traits>::first_entry() {
  // Reading the previous entry to its end leaves eofbit set, which would block reads from the next
  // one.
  this->clear();
  return m_buffer.FirstEntry();
}

template <class charT, class traits>
bool basic_VUNZIPStream<charT, traits>::next_entry() {
  this->clear();
  return m_buffer.NextEntry();
}

template <class charT, class traits>
bool basic_VUNZIPStream<charT, traits>::locate_entry(const std::string& name) {
  this->clear();
  return m_buffer.LocateEntry(name);
}

template <class charT, class traits>
std::optional<plat::zip::EntryInfo> basic_VUNZIPStream<charT, traits>::entry_info() const {
  return m_buffer.EntryInfo();
}

template <class charT, class traits>
bool basic_VUNZIPStream<charT, traits>::close_entry() {
  // The result is taken before the state is cleared, so damage shows only in the return value.
  const bool whole = m_buffer.CloseEntry();
  this->clear();
  return whole;
}

template <class charT, class traits>
void basic_VUNZIPStream<charT, traits>::close() {
  m_buffer.Close();
  this->clear();
}

// The template bodies are visible only in this source file, so other character types would not
// link without their own instantiation here.
template class basic_VZIPBuffer<char>;
template class basic_VZIPStream<char>;
template class basic_VUNZIPBuffer<char>;
template class basic_VUNZIPStream<char>;
