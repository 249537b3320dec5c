#pragma once
// The single owner of all units: the 83 standard units (one reference unit per quantity among
// them), the custom units kept for files, and the generic compound units made by unit
// arithmetic. It resolves units by name (ignoring case) or symbol (exactly), guesses a unit from
// a variable's name, makes custom time and percent units, and writes and reads the unit
// reference record of the object stream.
//
// Beside it lives the default unit "?", which stands for no unit and is in no list.
//
// A unit record read with keep set gives one unit per stored identity (quantity, name, symbol,
// scale and offset, or a generic composition): reading a report again, or many series with the
// same custom unit, reuses the unit kept for the first, so the manager's lists do not grow with
// every report read. Whether the manager owns a unit is answered from a set, not by a search.
//
// Created by the first Instance call (the application's start-up), deleted by Release at exit.
// While it exists the object stream writes and reads units through it. User-interface thread
// only.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class VObjectStreamer;
class VUnit;
class VUnitHold;
class VUnitCompoundGeneric;

class VUnitManager {
 public:
  // Asked for every value of a file read: the made manager is answered in place.
  static VUnitManager& Instance() {
    if (instance_) [[likely]]
      return *instance_;
    return Create();
  }
  // Deletes the manager with every unit it holds, then the default unit.
  static void Release();
  static VUnit* GetDefaultUnit() { return default_unit_ ? default_unit_ : MakeDefaultUnit(); }

  VUnitManager(const VUnitManager&) = delete;
  VUnitManager& operator=(const VUnitManager&) = delete;

  // The gait-cycle percent unit "%".
  VUnit* GetPercentUnit() const { return percent_; }

  // The first standard unit whose name equals the text ignoring case or whose symbol equals it
  // exactly; a text starting "nt" is read as newtons ("nt" then a separator then "m" is Nm).
  // Never null: an empty or unknown text gives the default unit. Custom and generic units are
  // never found here.
  VUnit* FindUnit(std::string_view text) const;
  // The reference unit of the quantity name, or null.
  VUnit* FindReferenceUnit(std::string_view quantity) const;
  // A unit from keywords in a variable's name ("knee flexion angle" gives rad), or null.
  VUnit* GuessUnit(std::string_view variable) const;

  // A unit of the quantity with its own name, symbol, scale and offset. With an existing unit of
  // that quantity, that unit is rewritten and returned. Otherwise the quantity's reference unit
  // is cloned (only "Time" and "Normalized" clone; other quantities give null); with keep set
  // the manager owns the clone, otherwise the caller does.
  VUnit* MakeCustomUnit(const std::string& quantity, const std::string& name,
                        const std::string& symbol, double scale, double offset, bool keep,
                        VUnit* existing);

  // The unit reference record: version 1, has-unit, then the symbol and a custom flag, and for
  // a custom unit its quantity name, name, scale and offset. Standard units travel as their
  // symbol; custom units in full; generic compound units as their composition (for instance
  // "m*m*kg/s*s*s*s") with an empty quantity name.
  void WriteUnit(const VUnit* unit, VObjectStreamer& stream) const;
  // The unit of a record; null only for a record without a unit. A custom record gives a new
  // custom unit (owned by the caller when keep is clear); a generic record gives the unit of its
  // composition; a record whose quantity cannot be made again gives that quantity's reference
  // unit, so every record written here reads back.
  VUnit* ReadUnit(VObjectStreamer& stream, bool keep) {
    bool made = false;
    return ReadUnit(stream, keep, made);
  }
  // As above; `made` tells whether the unit is a new one that the caller owns (a custom record
  // read with keep clear), so the caller need not ask Owns.
  VUnit* ReadUnit(VObjectStreamer& stream, bool keep, bool& made);
  // ReadUnit with keep set, as every value record of a file reads its unit: a record that is the
  // one expected, whose unit is known, is taken in place. Defined in VUnitRecordRead.h.
  inline VUnit* ReadKeptUnit(VObjectStreamer& stream);

  // The unit of a record for a holder that keeps it as its own (a time series' frame unit): a
  // custom record gives a counted unit, the same one that the record read before it gave while
  // that unit lives and is still defined as the record says, else a new one; the holders of a
  // shared unit copy it before they redefine it (see VUnit::AddSharer). Any other record gives
  // the unit ReadUnit gives, only pointed at.
  VUnitHold ReadSharedUnit(VObjectStreamer& stream);

  // True for the units the manager owns (standard, kept custom, generic, default).
  bool Owns(const VUnit* unit) const;

  const std::vector<VUnit*>& GetReferenceUnits() const { return reference_; }
  std::vector<VUnit*> GetStandardUnits() const;
  std::vector<VUnit*> GetGenericUnits() const;
  // Keeps a generic unit made by arithmetic until the manager is released, with its factors.
  VUnit* KeepGeneric(std::unique_ptr<VUnitCompoundGeneric> unit);

 private:
  VUnitManager();
  ~VUnitManager();

  void BuildStandardUnits();
  // Records a unit the manager now owns.
  VUnit* Adopt(VUnit* unit);
  std::string CompositionText(const VUnitCompoundGeneric& unit) const;
  VUnit* UnitOfComposition(const std::string& text);
  // Forgets the answers remembered for texts and records, after a unit changed in place.
  void ForgetAnswers();
  // The fields of a unit reference record.
  struct UnitRecord {
    std::string symbol;
    bool custom = false;
    std::string quantity;
    std::string name;
    double scale = 1.0;
    double offset = 0.0;
  };
  // Reads a record that is not the one expected (TakeExpectedRecord): its fields, or null for a
  // record without a unit. The fields stay valid until the next record is read.
  const UnitRecord* ReadOtherRecord(VObjectStreamer& stream);
  // ReadUnit's answer for the record read (null: a record without a unit).
  VUnit* UnitOfRecord(const UnitRecord* read, bool keep, bool& made);
  // The fields of a record lying whole in the bytes (at most kMostRecordBytes, texts in ASCII):
  // the record's size, or 0 when it must be read through the stream.
  static size_t ParseRecordBytes(const char* bytes, UnitRecord& record, bool& has_unit);
  // A record's unit when it is not a custom one of a quantity (a standard or generic unit).
  VUnit* ReadNonCustom(const UnitRecord& record);
  // For a custom record whose quantity's units cannot be copied.
  VUnit* ReferenceForRecord(const UnitRecord& record) const;

  std::vector<std::unique_ptr<VUnit>> standard_;
  std::vector<VUnit*> reference_;
  // The quantity name of each reference unit, in the same order (a quantity never changes).
  std::vector<std::string> reference_quantities_;
  std::vector<std::unique_ptr<VUnit>> custom_;
  std::vector<std::unique_ptr<VUnitCompoundGeneric>> generic_;
  VUnit* percent_ = nullptr;
  std::unordered_set<const VUnit*> owned_;
  // Kept custom units by the identity their record stores, and generic units by composition.
  std::unordered_map<std::string, VUnit*> custom_by_identity_;
  std::unordered_map<std::string, VUnit*> generic_by_composition_;
  // What FindUnit answered for each text asked (every value of a file asks for its unit's
  // symbol), forgotten when a unit is redefined in place.
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  mutable std::unordered_map<std::string, VUnit*, TextHash, std::equal_to<>> found_by_text_;
  // The last few of those answers for texts of up to 8 bytes (the bytes packed in a word), tried
  // first: a file asks for the same few symbols in turn.
  struct RecentText {
    uint64_t bytes = 0;
    size_t size = 0;
    VUnit* unit = nullptr;
  };
  static constexpr size_t kRecentTexts = 4;
  mutable RecentText recent_texts_[kRecentTexts];
  mutable size_t next_recent_text_ = 0;
  // The last custom record read with keep set and the unit kept for it: series after series
  // store the same custom unit, which is then found without building its identity.
  struct RecentCustom {
    std::string quantity;
    std::string name;
    std::string symbol;
    double scale = 0.0;
    double offset = 0.0;
    VUnit* unit = nullptr;
  };
  RecentCustom recent_custom_;
  // The last few unit records read, byte for byte, with their fields: a file stores the same few
  // records over and over (every series its sampling, every value its unit), and a record that
  // equals one of them is taken without reading its texts again. `unit` is what ReadUnit with
  // keep set answered for the record (a standard, generic or kept custom unit, all of which the
  // manager keeps), until a unit is redefined (ForgetAnswers); `shared` is the counted unit that
  // ReadSharedUnit made for it, while that unit is still the last one it made.
  static constexpr size_t kMostRecordBytes = 64;
  static constexpr size_t kRecentRecords = 4;
  struct RecentRecord {
    char bytes[kMostRecordBytes];
    size_t size = 0;
    bool has_unit = false;
    UnitRecord record;
    VUnit* unit = nullptr;
    VUnit* shared = nullptr;
    // The record's first bytes (up to eight) as a word, and the mask of those bytes: most records
    // of another unit differ there already.
    uint64_t head = 0;
    uint64_t head_mask = 0;
    // Whether the bytes start with this record (kMostRecordBytes of them may be read).
    bool StartsWith(const char* from) const {
      const auto same_word = [this, from](size_t at) {
        uint64_t mine, theirs;
        std::memcpy(&mine, bytes + at, sizeof mine);
        std::memcpy(&theirs, from + at, sizeof theirs);
        return mine == theirs;
      };
      if (size < sizeof(uint64_t)) {
        // The one word under a mask, since the bytes after the record belong to what follows it.
        uint64_t mine, theirs;
        std::memcpy(&mine, bytes, sizeof mine);
        std::memcpy(&theirs, from, sizeof theirs);
        const uint64_t mask = ~uint64_t{0} >> (8 * (sizeof(uint64_t) - size));
        return ((mine ^ theirs) & mask) == 0;
      }
      // Word by word; the last word ends where the record ends, overlapping the one before it.
      for (size_t at = 0; at + sizeof(uint64_t) < size; at += sizeof(uint64_t)) {
        if (!same_word(at)) return false;
      }
      return same_word(size - sizeof(uint64_t));
    }
    // The same, `head` being the bytes' first word.
    bool Matches(const char* bytes, uint64_t bytes_head) const {
      // A record of at most a word is whole in its head.
      return ((bytes_head ^ head) & head_mask) == 0 && size != 0 &&
             (size <= sizeof(uint64_t) || StartsWith(bytes));
    }
    // The recent record read after this one the last time, for each recent record read before
    // this one (the last entry: another record): a file's records come in the same order
    // object after object, so the one expected there is compared first.
    RecentRecord* follower[kRecentRecords + 1] = {};
  };
  RecentRecord recent_records_[kRecentRecords];
  size_t next_recent_record_ = 0;
  // The record just read when it is one of the recent records, else null.
  RecentRecord* last_record_ = nullptr;
  // The last two recent records read, kept across records read otherwise (null: none yet).
  RecentRecord* previous_record_ = nullptr;
  RecentRecord* before_previous_record_ = nullptr;
  // The record expected next: the follower of the last two recent records read, looked up when
  // the last of them is taken, so that the next read starts from it at once (null: none).
  RecentRecord* expected_next_ = nullptr;
  void ExpectNext() {
    expected_next_ = previous_record_
                         ? previous_record_->follower[FollowerIndex(before_previous_record_)]
                         : nullptr;
  }
  // The entry of `follower` for the record read after `before`.
  size_t FollowerIndex(const RecentRecord* before) const {
    return before ? static_cast<size_t>(before - recent_records_) : kRecentRecords;
  }
  // The recent record expected at the stream's position, taken from the stream when its bytes
  // are that record; else null, and nothing read. Defined in VUnitRecordRead.h.
  inline RecentRecord* TakeExpectedRecord(VObjectStreamer& stream);
  // ReadKeptUnit past its record taken in place: `expected` is the record taken (its unit not
  // yet known), or null when the record is still to be read.
  VUnit* ReadKeptUnitAfter(VObjectStreamer& stream, const RecentRecord* expected);
  // The fields of a record read through the stream.
  UnitRecord read_record_;

  static VUnit* MakeDefaultUnit();
  static VUnit* default_unit_;
  // Makes the manager on the first Instance call.
  static VUnitManager& Create();
  static VUnitManager* instance_;
};
