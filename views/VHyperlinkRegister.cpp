/*
 * Keeps a report's links and text fields in two owning lists, one for the text and one for the
 * presentation, and moves the person through them. The history holds bare pointers into what
 * others own, so an object that goes away must pass through Remove, which also drops any layout
 * left at it. Following leads to one of two modes: in presentation mode Go Back and Go Forward
 * step current_entry_ through the presentation list, otherwise they step history_position_ through
 * the history. Save and Load carry just the two lists; history, mode and current entry are not
 * stored.
 */
#include "views/VHyperlinkRegister.h"

#include <algorithm>
#include <filesystem>

#include "fileio/VDlgPresentation.h"
#include "foundation/VObjectStreamer.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "foundation/VStreamError.h"
#include "platform/dlg/Dialog.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/DatamodelStrings.h"
#include "resources/strings/ViewStrings.h"
#include "views/IReportDocument.h"
#include "views/VHyperBase.h"
#include "views/VHyperlink.h"
#include "views/VHyperlinkPanedWnd.h"
#include "views/VPlaybackClockServices.h"
#include "views/VReportServices.h"
#include "views/VTextField.h"

namespace {

using ObjectList = std::vector<std::unique_ptr<VHyperBase>>;

// Compares addresses, not ids or contents, so the object is not dereferenced and may already be
// partly destroyed.
int32_t IndexOf(const ObjectList& list, const VHyperBase* object) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].get() == object) return static_cast<int32_t>(i);
  }
  return -1;
}

// Reads a count and that many objects; each is bound to the document and handed to add.
template <typename Add>
void ReadObjects(VObjectStreamer& stream, IReportDocument* document, Add add) {
  int32_t count = 0;
  stream.ReadLong(count);
  // A zero or negative count reads nothing.
  for (int32_t i = 0; i < count; ++i) {
    std::unique_ptr<IStreamPersistent> read;
    stream.ReadObject(read);
    auto* object = dynamic_cast<VHyperBase*>(read.get());
    // An object of another type is dropped here: read still owns it and deletes it at the end of
    // the pass.
    if (object == nullptr) continue;
    // The two handles have different pointer types, so ownership is handed over by hand: released
    // from one and at once taken by the other.
    read.release();
    std::unique_ptr<VHyperBase> owned(object);
    owned->SetDocument(document);
    add(std::move(owned));
  }
}

// The mirror of ReadObjects: the count first, then the objects in list order. Each entry is
// dereferenced, so the list must hold no null.
void WriteObjects(VObjectStreamer& stream, const ObjectList& list) {
  stream.WriteLong(static_cast<int32_t>(list.size()));
  for (const std::unique_ptr<VHyperBase>& object : list) stream.WriteObject(*object);
}

}  // namespace

VHyperlinkRegister::VHyperlinkRegister(IReportDocument* document) : document_(document) {}

VHyperlinkRegister::~VHyperlinkRegister() {
  // With clearing_ set, Remove stops after the history and the left layouts. Without it, a dying
  // object would have its slot looked up in a list that is itself being torn down.
  clearing_ = true;
  history_.clear();
  // The containers are moved into locals before their contents die, so a call back into the
  // register finds empty members rather than half-destroyed ones.
  auto left = std::move(left_layouts_);
  left.clear();
  ObjectList text = std::move(text_list_);
  ObjectList presentation = std::move(presentation_list_);
  text.clear();
  presentation.clear();
}

// ---------------------------------------------------------------- the record

void VHyperlinkRegister::Save(VObjectStreamer& stream) {
  // Load reads in this same order: version, text list, presentation list.
  stream.WriteByte(kRecordVersion);
  WriteObjects(stream, text_list_);
  WriteObjects(stream, presentation_list_);
}

void VHyperlinkRegister::Load(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  LoadAfterVersion(stream, version);
}

void VHyperlinkRegister::LoadAfterVersion(VObjectStreamer& stream, uint8_t version) {
  // The check comes before the old contents are dropped; versions 1 up to kRecordVersion are
  // accepted.
  if (version < 1 || version > kRecordVersion) stream.FailUnknownVersion(version);

  // The history points into the lists replaced below, so it goes first.
  history_.clear();
  history_position_ = -1;
  {
    auto left = std::move(left_layouts_);
    left_layouts_.clear();
  }
  {
    // The earlier value is put back afterwards rather than plain false, so a load inside an outer
    // clearing does not end that one early.
    const bool was_clearing = std::exchange(clearing_, true);
    ObjectList old = std::move(text_list_);
    text_list_.clear();
    old.clear();
    clearing_ = was_clearing;
  }
  ReadObjects(stream, document_, [this](std::unique_ptr<VHyperBase> object) {
    // Loaded objects keep their stored ids; raising highest_id_ to the largest of them keeps it
    // level with the ids in use.
    highest_id_ = std::max(highest_id_, object->GetId());
    text_list_.push_back(std::move(object));
  });

  // A version 1 record ends after the text list, and the presentation list then stays as it was.
  if (version >= 2) {
    {
      const bool was_clearing = std::exchange(clearing_, true);
      ObjectList old = std::move(presentation_list_);
      presentation_list_.clear();
      old.clear();
      clearing_ = was_clearing;
    }
    current_entry_ = -1;
    ReadObjects(stream, document_, [&](std::unique_ptr<VHyperBase> object) {
      // In version 2 the name follows each object in the stream. It must be read here, inside the
      // callback, because the next thing ReadObjects reads is the following object.
      if (version == 2) {
        std::string name;
        stream.ReadString(name);
        object->SetAnchorText(std::move(name));
      }
      presentation_list_.push_back(std::move(object));
    });
  }
  RefreshDataBarList();
}

// ---------------------------------------------------------------- the text list

uint32_t VHyperlinkRegister::AddToText(std::unique_ptr<VHyperBase> object, bool assign_id) {
  // 0 stands for "nothing added", here and in AddCopyToText.
  if (!object) return 0;
  if (assign_id) object->SetId(NextId());
  // Read before the move below, which leaves object null. An object that brings its own id still
  // raises highest_id_.
  const uint32_t id = object->GetId();
  highest_id_ = std::max(highest_id_, id);
  if (object->GetDocument() == nullptr) object->SetDocument(document_);
  text_list_.push_back(std::move(object));
  MarkModified();
  return id;
}

// Copies by writing the object to an image and reading it back, so the copy shares nothing with
// the list's own object. An unknown id or an image that cannot be read gives 0 and leaves the list
// alone.
uint32_t VHyperlinkRegister::AddCopyToText(uint32_t id) {
  VHyperBase* object = FindInTextById(id);
  if (object == nullptr) return 0;
  std::unique_ptr<IStreamPersistent> read;
  try {
    read = ReadObjectImage(WriteObjectImage(*object, document_), document_);
  } catch (const VStreamError&) {
    return 0;
  }
  auto* copy = dynamic_cast<VHyperBase*>(read.get());
  if (copy == nullptr) return 0;
  (void)read.release();
  std::unique_ptr<VHyperBase> owned(copy);
  owned->SetDocument(document_);
  // A new id is assigned, since look-ups by id stop at the first match and would not reach a copy
  // with the same one.
  return AddToText(std::move(owned), true);
}

// Makes the register forget an object without deleting it. It is safe to call for an object the
// register does not hold: each step then finds nothing.
void VHyperlinkRegister::Remove(VHyperBase* object) {
  if (object == nullptr) return;
  (void)TakeLeftLayout(object);
  // With history A, B, C and position 2 (C), removing A moves the position to 1, still C. Removing
  // C instead leaves two entries, position 2 is past the end, and it becomes -1.
  for (size_t i = 0; i < history_.size();) {
    if (history_[i] != object) {
      ++i;
      continue;
    }
    history_.erase(history_.begin() + static_cast<std::ptrdiff_t>(i));
    // The position stays on the entry it named; an entry that went away moves it to the next.
    if (history_position_ > static_cast<int32_t>(i)) --history_position_;
    if (history_position_ >= static_cast<int32_t>(history_.size())) history_position_ = -1;
  }
  if (clearing_) return;
  if (const int32_t index = IndexOf(text_list_, object); index >= 0) {
    // The object is being destroyed or taken by its caller: the list gives up its ownership.
    (void)text_list_[static_cast<size_t>(index)].release();
    text_list_.erase(text_list_.begin() + index);
    MarkModified();
  }
  if (const int32_t index = IndexOf(presentation_list_, object); index >= 0) {
    (void)presentation_list_[static_cast<size_t>(index)].release();
    presentation_list_.erase(presentation_list_.begin() + index);
    // The current entry stays on the same link: with current entry 2, removing index 0 makes it 1.
    // Removing the current entry itself leaves none.
    if (current_entry_ == index) {
      current_entry_ = -1;
    } else if (current_entry_ > index) {
      --current_entry_;
    }
  }
}

// Hands the object to the caller alive, or null when the text list does not hold it. Unlike
// Remove, this leaves its history entries and left layout in place.
std::unique_ptr<VHyperBase> VHyperlinkRegister::RemoveFromText(VHyperBase* object) {
  const int32_t index = IndexOf(text_list_, object);
  if (index < 0) return nullptr;
  std::unique_ptr<VHyperBase> taken = std::move(text_list_[static_cast<size_t>(index)]);
  text_list_.erase(text_list_.begin() + index);
  return taken;
}

int32_t VHyperlinkRegister::FindInText(const VHyperBase* object) const {
  return object == nullptr ? -1 : IndexOf(text_list_, object);
}

bool VHyperlinkRegister::Holds(const VHyperBase* object) const {
  return object != nullptr &&
         (IndexOf(text_list_, object) >= 0 || IndexOf(presentation_list_, object) >= 0);
}

// The handle may wrap a pointer the list already owns, which is why it is checked by address
// first. A new object is appended as it is: no id, document or modified mark is set here.
int32_t VHyperlinkRegister::FindOrAppendText(std::unique_ptr<VHyperBase> object) {
  if (!object) return -1;
  if (const int32_t index = IndexOf(text_list_, object.get()); index >= 0) {
    // Already owned by the list: the caller's handle must not delete it.
    (void)object.release();
    return index;
  }
  text_list_.push_back(std::move(object));
  return static_cast<int32_t>(text_list_.size()) - 1;
}

// ---------------------------------------------------------------- the presentation list

void VHyperlinkRegister::AddToPresentation(std::unique_ptr<VHyperlink> link,
                                           const std::string& name) {
  if (!link) return;
  link->SetAnchorText(name);
  if (link->GetDocument() == nullptr) link->SetDocument(document_);
  presentation_list_.push_back(std::move(link));
  presentation_entry_shown_ = false;
  RefreshDataBarList();
}

void VHyperlinkRegister::InsertIntoPresentation(std::unique_ptr<VHyperlink> link,
                                                const std::string& name, int32_t before) {
  if (!link) return;
  // A position outside the list, the one just past the end included, means append.
  if (before < 0 || before >= static_cast<int32_t>(presentation_list_.size())) {
    AddToPresentation(std::move(link), name);
    return;
  }
  link->SetAnchorText(name);
  if (link->GetDocument() == nullptr) link->SetDocument(document_);
  presentation_list_.insert(presentation_list_.begin() + before, std::move(link));
  // Entries from before onwards have moved up by one: with current entry 2 and an insert at 1, the
  // same link is now at 3.
  if (current_entry_ >= before) ++current_entry_;
  presentation_entry_shown_ = false;
  RefreshDataBarList();
}

// The link is taken by reference so that a false return leaves it with the caller; on true it has
// been moved from and is null.
bool VHyperlinkRegister::ReplaceCurrentPresentationLink(std::unique_ptr<VHyperlink>& link) {
  if (!link || current_entry_ < 0 ||
      current_entry_ >= static_cast<int32_t>(presentation_list_.size())) {
    return false;
  }
  const size_t index = static_cast<size_t>(current_entry_);
  if (dynamic_cast<VHyperlink*>(presentation_list_[index].get()) == nullptr) return false;
  link->SetAnchorText(presentation_list_[index]->GetAnchorText());
  if (link->GetDocument() == nullptr) link->SetDocument(document_);
  // The new link fills the slot before the old one is destroyed. Remove then no longer finds the
  // old link in the list, so neither the slot nor current_entry_ is disturbed.
  std::unique_ptr<VHyperBase> old = std::move(presentation_list_[index]);
  presentation_list_[index] = std::move(link);
  // The old link leaves the history as it is destroyed; the new one is the current entry.
  old.reset();
  RefreshDataBarList();
  return true;
}

std::string VHyperlinkRegister::GetCurrentPresentationName() const {
  if (current_entry_ < 0 || current_entry_ >= static_cast<int32_t>(presentation_list_.size())) {
    return {};
  }
  return presentation_list_[static_cast<size_t>(current_entry_)]->GetAnchorText();
}

// ---------------------------------------------------------------- look-ups

VHyperBase* VHyperlinkRegister::FindInTextById(uint32_t id) const {
  for (const std::unique_ptr<VHyperBase>& object : text_list_) {
    if (object->GetId() == id) return object.get();
  }
  return nullptr;
}

// The text list is searched first and wins when both lists hold the id.
VHyperBase* VHyperlinkRegister::FindById(uint32_t id) const {
  if (VHyperBase* found = FindInTextById(id)) return found;
  for (const std::unique_ptr<VHyperBase>& object : presentation_list_) {
    if (object->GetId() == id) return object.get();
  }
  return nullptr;
}

std::string VHyperlinkRegister::DescribeById(uint32_t id) const {
  if (VHyperBase* object = FindById(id)) return object->Describe();
  return plat::res::load_string(resources::ids::kNoLinkFound) + "\r\n";
}

void VHyperlinkRegister::CollectReferencedNames(std::vector<std::string>& names,
                                                std::string_view suffix) const {
  for (const std::unique_ptr<VHyperBase>& object : text_list_) {
    object->CollectReferencedNames(names, suffix);
  }
  for (const std::unique_ptr<VHyperBase>& object : presentation_list_) {
    object->CollectReferencedNames(names, suffix);
  }
}

void VHyperlinkRegister::CollectKinds(std::map<uint32_t, int32_t>& kinds) const {
  for (const std::unique_ptr<VHyperBase>& object : text_list_) {
    kinds[object->GetId()] = object->GetKind();
  }
}

void VHyperlinkRegister::CollectTextFieldTexts(std::map<uint32_t, std::string>& texts,
                                               bool with_markers) const {
  for (const std::unique_ptr<VHyperBase>& object : text_list_) {
    if (object->GetKind() != VHyperBase::kKindTextField) continue;
    // The kind test above is what makes this unchecked cast valid.
    auto* field = static_cast<VTextField*>(object.get());
    std::string text = field->GetValueText(with_markers);
    // A field whose data is gone (its trial deleted or replaced) says so, rather than keep the
    // text of the data it showed last.
    if (text.empty() && !with_markers) text = plat::res::load_string(resources::ids::kDataNoData);
    texts[object->GetId()] = text;
  }
}

void VHyperlinkRegister::ApplyTextRanges(const std::map<uint32_t, TextRange>& ranges) {
  for (const std::unique_ptr<VHyperBase>& object : text_list_) {
    // Objects without a range keep their text and position, and ranges without an object are
    // ignored.
    const auto found = ranges.find(object->GetId());
    if (found == ranges.end()) continue;
    const auto& [start, end, text] = found->second;
    object->SetAnchorText(text);
    object->SetAnchorRange(start, end);
  }
}

void VHyperlinkRegister::RemoveUnmapped(const std::map<uint32_t, TextRange>& found_in_text) {
  // The person knows a link by the text of its run (a text field has no caption at all).
  for (size_t i = 0; i < text_list_.size();) {
    VHyperBase* object = text_list_[i].get();
    if (found_in_text.count(object->GetId()) != 0) {
      // The index advances only past kept objects; after an erase the next object already sits at
      // i.
      ++i;
      continue;
    }
    const int answer =
        plat::prompt::message_box(resources::ids::kRemoveUnmappedLink, {object->GetAnchorText()},
                                  plat::prompt::kYesNo, plat::prompt::kIconQuestion);
    if (answer != plat::prompt::kAnswerYes) {
      ++i;
      continue;
    }
    // Taken out of the list before it is destroyed, so Remove does not find its slot and erase a
    // second time. That also means the modified mark has to be set here.
    std::unique_ptr<VHyperBase> removed = std::move(text_list_[i]);
    text_list_.erase(text_list_.begin() + static_cast<std::ptrdiff_t>(i));
    removed.reset();
    MarkModified();
  }
}

// Links and text fields each have their own way to export; an object of any other type, or an
// unknown id, does nothing.
void VHyperlinkRegister::PrepareExportById(uint32_t id) {
  VHyperBase* object = FindInTextById(id);
  if (object == nullptr) return;
  if (auto* link = dynamic_cast<VHyperlink*>(object)) {
    link->PrepareExport();
  } else if (auto* field = dynamic_cast<VTextField*>(object)) {
    field->CopyValueForExport();
  }
}

// This and the two methods below reach the text list only; presentation links keep their sizes.
void VHyperlinkRegister::ApplyGraphSizeToAll(const VHyperBase& link) {
  for (const std::unique_ptr<VHyperBase>& object : text_list_) {
    object->SetGraphExportSize(link.GetGraphExportSize());
    object->SetSizePerGraph(link.GetSizePerGraph());
  }
}

void VHyperlinkRegister::ApplyWorkspaceSizeToAll(const VHyperBase& link) {
  for (const std::unique_ptr<VHyperBase>& object : text_list_) {
    object->SetWorkspaceExportSize(link.GetWorkspaceExportSize());
  }
}

void VHyperlinkRegister::ApplyMovieSizeToAll(const VHyperBase& link) {
  for (const std::unique_ptr<VHyperBase>& object : text_list_) {
    object->SetMovieExportSize(link.GetMovieExportSize());
  }
}

// ---------------------------------------------------------------- following and the history

void VHyperlinkRegister::FollowById(uint32_t id) {
  for (const std::unique_ptr<VHyperBase>& object : text_list_) {
    // An object with the right id that is not a link does not end the search.
    if (object->GetId() != id) continue;
    if (auto* link = dynamic_cast<VHyperlink*>(object.get())) {
      VHyperlink::ActivateHyperlink(link, true);
      return;
    }
  }
}

void VHyperlinkRegister::Follow(VHyperlink* link) {
  if (link == nullptr) return;
  if (const int32_t index = IndexOf(presentation_list_, link); index >= 0) {
    current_entry_ = index;
    presentation_mode_ = true;
    // The graphs of the report in front take the presentation's looks from the preferences.
    if (document_ != nullptr && document_ == VReportServices::Get().GetActiveReport()) {
      VPreferences::Instance().presentation_mode = 1;
    }
  }
  // The mode outlasts the link that switched it on: a later link from the text is then also
  // followed without history, until TogglePresentationMode ends it.
  if (presentation_mode_) presentation_entry_shown_ = true;
  VHyperlink::ActivateHyperlink(link, !presentation_mode_);
}

void VHyperlinkRegister::PushHistory(VHyperlink* link) {
  if (link == nullptr) return;
  // The position is the entry Go Forward would follow next, and -1 means there is none. With A, B,
  // C and position 1, pushing D drops B and C and leaves A, D at -1.
  if (history_position_ >= 0 && history_position_ < static_cast<int32_t>(history_.size())) {
    // The entries ahead can no longer be gone forward to, nor the layouts left at them.
    for (auto it = history_.begin() + history_position_; it != history_.end(); ++it)
      (void)TakeLeftLayout(*it);
    history_.erase(history_.begin() + history_position_, history_.end());
  }
  // A link followed anew shows its own snapshot.
  (void)TakeLeftLayout(link);
  // A link appears once in the history: pushing A onto A, B gives B, A.
  history_.erase(std::remove(history_.begin(), history_.end(), link), history_.end());
  history_.push_back(link);
  history_position_ = -1;
}

bool VHyperlinkRegister::CanGoBack() const {
  if (presentation_mode_) return current_entry_ > 0;
  // Position 0 means that the first jump has been undone too.
  return !history_.empty() && history_position_ != 0;
}

bool VHyperlinkRegister::CanGoForward() const {
  if (presentation_mode_) {
    return current_entry_ >= 0 &&
           current_entry_ + 1 < static_cast<int32_t>(presentation_list_.size());
  }
  return history_position_ >= 0;
}

void VHyperlinkRegister::OnGoBack() {
  MakeReportFolderCurrent();
  if (presentation_mode_) {
    if (presentation_list_.empty()) return;
    // With no current entry, going back starts at the last one. On the first entry the step gives
    // -1, which is set back to 0 and nothing is followed.
    current_entry_ = current_entry_ < 0 ? static_cast<int32_t>(presentation_list_.size()) - 1
                                        : current_entry_ - 1;
    if (current_entry_ < 0) {
      current_entry_ = 0;
      return;
    }
    FollowPresentationEntry();
    return;
  }
  if (history_.empty() || history_position_ == 0) return;
  // From -1 the last jump is undone first: with three entries the position goes to 2, then 1, then
  // 0.
  history_position_ =
      history_position_ < 0 ? static_cast<int32_t>(history_.size()) - 1 : history_position_ - 1;
  VHyperlink* entry = history_[static_cast<size_t>(history_position_)];
  // The layout shown now holds what the person did since the jump: Go Forward brings it back.
  std::unique_ptr<VHyperlinkPanedWnd> left;
  // Must be taken before GoBackAndDelete replaces the layout on screen. Passing false for the name
  // check keeps this link unnamed, so it is not handed to the register.
  if (entry->HasBackLink() && document_ != nullptr)
    left = std::make_unique<VHyperlinkPanedWnd>(document_, false, false, false);
  entry->GoBackAndDelete();
  (void)TakeLeftLayout(entry);
  // Kept only when there is a snapshot, the entry has used up its back link and it is still in the
  // history; otherwise Go Forward follows the link anew.
  if (left && left->GetSnapshot() != nullptr && !entry->HasBackLink() &&
      std::find(history_.begin(), history_.end(), entry) != history_.end()) {
    left_layouts_[entry] = std::move(left);
  }
  VPlaybackClockServices::Get().UpdateFrameBars();
}

void VHyperlinkRegister::OnGoForward() {
  MakeReportFolderCurrent();
  if (presentation_mode_) {
    if (!CanGoForward()) return;
    ++current_entry_;
    FollowPresentationEntry();
    return;
  }
  if (history_position_ < 0 || history_position_ >= static_cast<int32_t>(history_.size())) return;
  VHyperlink* link = history_[static_cast<size_t>(history_position_)];
  // Moved on before the link is followed. With three entries at position 2, the link is the last
  // one, the step gives 3, and the position becomes -1.
  ++history_position_;
  if (history_position_ >= static_cast<int32_t>(history_.size())) history_position_ = -1;
  if (std::unique_ptr<VHyperlinkPanedWnd> left = TakeLeftLayout(link)) {
    // Where the person was when they went back, their changes since the jump with it; the
    // layout shown now is kept to go back to, as a follow keeps it.
    link->KeepBackLink();
    VHyperlink::ActivateHyperlink(left.get(), false);
  } else {
    link->Follow(true);
  }
  VPlaybackClockServices::Get().UpdateFrameBars();
}

// Moves the layout out of the map to the caller; callers that discard the result destroy it. The
// link serves only as a key, so this works for one being destroyed.
std::unique_ptr<VHyperlinkPanedWnd> VHyperlinkRegister::TakeLeftLayout(const VHyperBase* link) {
  const auto found = left_layouts_.find(link);
  if (found == left_layouts_.end()) return nullptr;
  std::unique_ptr<VHyperlinkPanedWnd> taken = std::move(found->second);
  left_layouts_.erase(found);
  return taken;
}

void VHyperlinkRegister::DeleteFromPresentation(const std::vector<const VHyperBase*>& objects) {
  // Remembered by address, because the erasures below shift the indexes.
  const VHyperBase* current =
      current_entry_ >= 0 && current_entry_ < static_cast<int32_t>(presentation_list_.size())
          ? presentation_list_[static_cast<size_t>(current_entry_)].get()
          : nullptr;
  ObjectList gone;
  for (auto it = presentation_list_.begin(); it != presentation_list_.end();) {
    if (std::find(objects.begin(), objects.end(), it->get()) != objects.end()) {
      gone.push_back(std::move(*it));
      it = presentation_list_.erase(it);
    } else {
      ++it;
    }
  }
  if (gone.empty()) return;
  current_entry_ = -1;
  // With P, Q, R and R current, deleting P puts the current entry at 1. When the current link
  // itself was deleted, no entry matches and it stays -1.
  for (size_t i = 0; i < presentation_list_.size(); ++i) {
    if (presentation_list_[i].get() == current) current_entry_ = static_cast<int32_t>(i);
  }
  // Each deleted link leaves the history as it goes.
  gone.clear();
  MarkModified();
}

bool VHyperlinkRegister::MovePresentationEntry(int32_t from, int32_t before) {
  const auto count = static_cast<int32_t>(presentation_list_.size());
  if (from < 0 || from >= count || before < 0 || before >= count || from == before) return false;
  const VHyperBase* current = current_entry_ >= 0 && current_entry_ < count
                                  ? presentation_list_[static_cast<size_t>(current_entry_)].get()
                                  : nullptr;
  // The target is also held by address, since erasing the moved entry may shift it. Moving 0
  // before 2 in A, B, C, D gives B, C, D and then B, A, C, D. As before must name an existing
  // entry, nothing can be moved behind the last.
  const VHyperBase* target = presentation_list_[static_cast<size_t>(before)].get();
  std::unique_ptr<VHyperBase> moved = std::move(presentation_list_[static_cast<size_t>(from)]);
  presentation_list_.erase(presentation_list_.begin() + from);
  auto at = std::find_if(
      presentation_list_.begin(), presentation_list_.end(),
      [target](const std::unique_ptr<VHyperBase>& entry) { return entry.get() == target; });
  presentation_list_.insert(at, std::move(moved));
  for (int32_t i = 0; i < count; ++i) {
    if (current != nullptr && presentation_list_[static_cast<size_t>(i)].get() == current)
      current_entry_ = i;
  }
  MarkModified();
  return true;
}

void VHyperlinkRegister::OnPresentation() {
  VDlgPresentation dialog;
  for (size_t i = 0; i < presentation_list_.size(); ++i) {
    // The item's id is its index in the list as it is now, which leads back to the link after the
    // dialog has reordered the items.
    dialog.AddItem(static_cast<uint32_t>(i), presentation_list_[i]->GetAnchorText());
  }
  if (current_entry_ < 0 && !presentation_list_.empty()) current_entry_ = 0;
  dialog.m_current = static_cast<uint32_t>(std::max(current_entry_, 0));
  if (dialog.do_modal() == plat::dlg::kIdOk) {
    // The kept entries in the dialog's order; the ones left behind were deleted in it.
    ObjectList old = std::move(presentation_list_);
    presentation_list_.clear();
    int32_t current = -1;
    for (const VDlgPresentation::SItem& item : dialog.GetItems()) {
      // An id out of range, or one whose link has already been moved, is skipped.
      if (item.id >= old.size() || !old[item.id]) continue;
      // m_current is an id, not a position: if A, B, C comes back as ids 2, 0 with m_current 0,
      // the list becomes C, A and the current entry 1.
      if (item.id == dialog.m_current) current = static_cast<int32_t>(presentation_list_.size());
      presentation_list_.push_back(std::move(old[item.id]));
    }
    // Destroys the deleted links once the new list is complete, so Remove does not find them in
    // it.
    old.clear();
    current_entry_ = presentation_list_.empty() ? -1 : std::max(current, 0);
    if (dialog.m_start && current_entry_ >= 0) {
      // A current entry that is not a link casts to null, which Follow ignores.
      Follow(
          dynamic_cast<VHyperlink*>(presentation_list_[static_cast<size_t>(current_entry_)].get()));
    }
    MarkModified();
    presentation_entry_shown_ = true;
  }
  RefreshDataBarList();
}

void VHyperlinkRegister::TogglePresentationMode() {
  presentation_mode_ = !presentation_mode_;
  VPreferences::Instance().presentation_mode = presentation_mode_ ? 1 : 0;
}

// The caller must have put current_entry_ inside the list; it is not checked here. The step is
// made without history, since the list order is the way back.
void VHyperlinkRegister::FollowPresentationEntry() {
  auto* link =
      dynamic_cast<VHyperlink*>(presentation_list_[static_cast<size_t>(current_entry_)].get());
  if (link != nullptr) VHyperlink::ActivateHyperlink(link, false);
}

// ---------------------------------------------------------------- the document

void VHyperlinkRegister::MarkModified() {
  if (document_ != nullptr) document_->SetModified(1);
}

void VHyperlinkRegister::RefreshDataBarList() {
  if (document_ != nullptr) document_->RefreshDataBarList();
}

void VHyperlinkRegister::MakeReportFolderCurrent() {
  if (document_ == nullptr || document_->GetReportFolder().empty()) return;
  std::error_code error;
  // Sets the folder for the whole process, so relative paths resolve from the report. The error
  // code form does not throw on a folder that cannot be entered; the old one then stays.
  std::filesystem::current_path(document_->GetReportFolder(), error);
}
