/*
 * Turns cursors into handles through one process-wide table, and keeps the shown cursor, show
 * count and wait nesting in the calling thread's queue. Loading finds or adds a table entry, and
 * the query functions look the handle up again. The wait functions swap the queue's cursor and put
 * the saved one back when the nesting ends.
 */
#include "platform/ui/Cursor.h"

#include <mutex>
#include <vector>

#include "platform/res/ResourceModule.h"
#include "platform/ui/UiState.h"

namespace plat::ui {

namespace {

// A handle is this base plus the entry's index: the first cursor loaded gets 0x1000, the third
// 0x1002. Zero is therefore free to mean no cursor.
constexpr CursorHandle kFirstCursor = 0x1000;
constexpr uint32_t kSystemIds[] = {idc::kArrow,      idc::kIBeam,    idc::kWait,     idc::kCross,
                                   idc::kUpArrow,    idc::kSizeNWSE, idc::kSizeNESW, idc::kSizeWE,
                                   idc::kSizeNS,     idc::kSizeAll,  idc::kNo,       idc::kHand,
                                   idc::kAppStarting};

struct CursorEntry {
  uint32_t id = 0;
  bool system = false;
  const uint8_t* data = nullptr;  // the resource's bytes; identifies a module's cursor
  size_t size = 0;
};

// Entries are only ever appended. Removing or reordering them would make handles already given out
// name other cursors.
struct CursorTable {
  std::mutex mutex;
  std::vector<CursorEntry> entries;

  // The address of the bytes is part of the match, so equal ids whose resources lie at different
  // addresses get separate handles. The size is stored but not compared.
  CursorHandle find_or_add(uint32_t id, bool system, const uint8_t* data, size_t size = 0) {
    std::lock_guard lock(mutex);
    for (size_t i = 0; i < entries.size(); ++i) {
      const CursorEntry& e = entries[i];
      if (e.id == id && e.system == system && e.data == data)
        return kFirstCursor + static_cast<CursorHandle>(i);
    }
    entries.push_back({id, system, data, size});
    return kFirstCursor + static_cast<CursorHandle>(entries.size() - 1);
  }
  // Copies the entry out under the lock, since a later append may move the vector's storage.
  // Handles below the base or past the last entry are refused.
  bool get(CursorHandle h, CursorEntry* out) {
    std::lock_guard lock(mutex);
    if (h < kFirstCursor || h - kFirstCursor >= entries.size()) return false;
    *out = entries[h - kFirstCursor];
    return true;
  }
};

CursorTable& table() {
  static CursorTable* t = new CursorTable();
  return *t;
}

}  // namespace

namespace detail {
CursorHandle wait_cursor_handle() { return load_system_cursor(idc::kWait); }
}  // namespace detail

CursorHandle load_system_cursor(uint32_t id) {
  // Unknown ids are turned away here, before they could take up a table entry.
  for (uint32_t known : kSystemIds) {
    if (known == id) return table().find_or_add(id, true, nullptr);
  }
  return 0;
}

CursorHandle load_cursor(uint32_t resource_id) {
  std::span<const uint8_t> bytes = res::load_cursor(resource_id);
  if (bytes.empty()) return 0;
  return table().find_or_add(resource_id, false, bytes.data(), bytes.size());
}

std::span<const uint8_t> cursor_file(CursorHandle cursor) {
  CursorEntry e;
  // Standard cursors are stored with null data, so they have no file to give.
  if (!table().get(cursor, &e) || e.system || !e.data) return {};
  return {e.data, e.size};
}

uint32_t cursor_id(CursorHandle cursor) {
  CursorEntry e;
  return table().get(cursor, &e) ? e.id : 0;
}

bool is_system_cursor(CursorHandle cursor) {
  CursorEntry e;
  return table().get(cursor, &e) && e.system;
}

CursorHandle set_cursor(CursorHandle cursor) {
  detail::ThreadQueue& q = detail::queue();
  CursorHandle old = q.cursor;
  q.cursor = cursor;
  return old;
}

CursorHandle current_cursor() { return detail::queue().cursor; }

int32_t show_cursor(bool show) {
  detail::ThreadQueue& q = detail::queue();
  q.show_cursor_count += show ? 1 : -1;
  return q.show_cursor_count;
}

void begin_wait_cursor() {
  detail::ThreadQueue& q = detail::queue();
  // Only the outermost begin saves the cursor; a nested one would save the wait cursor itself.
  // From an arrow, begin, begin, end, end goes to depth 2 and back, and the arrow returns at the
  // last end.
  if (q.wait_cursor_depth++ == 0) q.cursor_before_wait = q.cursor;
  q.cursor = detail::wait_cursor_handle();
}

void end_wait_cursor() {
  detail::ThreadQueue& q = detail::queue();
  // An end without a begin is ignored, so the depth cannot go negative.
  if (q.wait_cursor_depth == 0) return;
  // A cursor set during the wait is lost here, because the one saved by the outermost begin is put
  // back.
  if (--q.wait_cursor_depth == 0) q.cursor = q.cursor_before_wait;
}

void restore_wait_cursor() {
  detail::ThreadQueue& q = detail::queue();
  if (q.wait_cursor_depth > 0) q.cursor = detail::wait_cursor_handle();
}

int32_t wait_cursor_depth() { return detail::queue().wait_cursor_depth; }

Point cursor_pos() { return detail::queue().cursor_pos; }

}  // namespace plat::ui
