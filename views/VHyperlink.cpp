/*
 * Takes, stores, follows and describes links whose content is an object-stream image held in
 * memory. TakeSnapshot writes the content and then the clock state through one streamer, and
 * ReadSnapshot and ReadSnapshotViews have to read them back in that order. ActivateHyperlink wraps
 * Activate, which calls the kind's Follow, and adds the undo entry and the recovery after a stream
 * error. LoadBody and SaveBody keep the image behind the common link record. CollectStrings and
 * CollectReferencedNames search the raw image for length-prefixed strings, and Describe turns
 * those with the reference prefix into its list of data files.
 */
#include "views/VHyperlink.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <new>
#include <sstream>
#include <utility>

#include "datamodel/VDataBarElement.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VOperation.h"
#include "datamodel/VOperationStack.h"
#include "fileio/VDlgWordExportOptions.h"
#include "foundation/IStreamView.h"
#include "foundation/IStreamViewCollector.h"
#include "foundation/VObjectByteCounter.h"
#include "foundation/VObjectStreamer.h"
#include "foundation/VObjectStreamerChangeDependencies.h"
#include "foundation/VObjectStreamerClipboard.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "foundation/VStreamError.h"
#include "platform/fw/Wnd.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/MessageFormat.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/Cursor.h"
#include "resources/strings/ViewStrings.h"
#include "views/IHyperlinkTextTarget.h"
#include "views/IReportDocument.h"
#include "views/VHyperlinkCreate.h"
#include "views/VHyperlinkPanedWnd.h"
#include "views/VHyperlinkRegister.h"
#include "views/VPlaybackClockServices.h"
#include "views/VSnapshotStreamer.h"
#include "views/VUndoPane.h"
#include "views/VValdrinTimeManager.h"

namespace {

constexpr std::string_view kCrLf = "\r\n";

// The link's text as its record keeps it: no more characters than a stored text holds (each
// character is one byte there). A link's text in the rich text is read from its characters again
// when the text is shown, so the stored copy of a link over a long passage loses nothing by
// ending early, where a longer one could not be written and the report could not be saved.
std::string_view StoredAnchorText(std::string_view text) {
  size_t characters = 0;
  for (size_t at = 0; at < text.size(); ++at) {
    // A byte that starts a character (no UTF-8 continuation byte).
    if ((static_cast<uint8_t>(text[at]) & 0xC0) == 0x80) continue;
    // The test runs on the first byte of a character, so the cut falls between characters and
    // never inside one. With a limit of 3, "aébc" (5 bytes) is cut at byte 4 and "aéb" is kept.
    if (characters == VObjectStreamer::kMaxTextBytes) return text.substr(0, at);
    ++characters;
  }
  return text;
}

// Reads the two bytes before the position as a little-endian length: 0x05 0x01 gives 261. The
// position must be at least 2, which both scanning loops ensure by their bounds.
uint16_t LengthBefore(const std::vector<uint8_t>& bytes, size_t position) {
  return static_cast<uint16_t>(bytes[position - 2] | (bytes[position - 1] << 8));
}

// One line of the "Data Files Used" list for a data reference of a snapshot; empty when the
// reference names no trial.
std::string DescribeReference(IReportDocument* document, std::string_view reference) {
  if (reference.substr(0, VHyperlink::kReferencePrefix.size()) != VHyperlink::kReferencePrefix) {
    return {};
  }
  const std::string_view rest = reference.substr(VHyperlink::kReferencePrefix.size());
  const size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return {};
  // The trial key: an element type number, a blank and a count.
  const std::string_view key = rest.substr(0, slash);
  const size_t blank = key.find(' ');
  if (blank == std::string_view::npos) return {};

  // For "$/12 3/x" the key is "12 3" and the path looked up is "$/12 3/", so whatever follows the
  // second slash plays no part in finding the trial.
  const std::string path = std::string(VHyperlink::kReferencePrefix) + std::string(key) + "/";
  VDataBarElement* trial = document != nullptr ? document->FindData(path) : nullptr;
  if (trial != nullptr) return trial->GetDescription() + " (" + trial->GetName(false) + ")";

  // Without a trial object the line is built from the key alone. "12 3" gives resource string 12
  // followed by " 3", the blank coming from the key itself. If no number can be read before the
  // blank, type stays 0.
  uint32_t type = 0;
  std::from_chars(key.data(), key.data() + blank, type);
  return plat::res::load_string(type) + std::string(key.substr(blank)) + " (" +
         plat::res::load_string(resources::ids::kDataNotPresent) + ")";
}

// A followed link's jump among the report's edits: Undo shows the panes as they were before
// the jump, Redo as the link left them. Tabs made before the jump and hidden by it come back
// only this way once the report is saved, since a save keeps only the panes shown. The panes
// read back are new ones: they take over the identities the panes of their titles had then, so
// that the report's edits made on those panes before (or after) the jump are taken back (made
// again) on them.
class VOperationFollowLink : public VOperation {
 public:
  VOperationFollowLink(std::unique_ptr<VHyperlinkPanedWnd> before, VUndoPanes before_panes,
                       std::unique_ptr<VHyperlinkPanedWnd> after, VUndoPanes after_panes)
      : before_(std::move(before)),
        after_(std::move(after)),
        before_panes_(std::move(before_panes)),
        after_panes_(std::move(after_panes)) {}

  void Redo() override {
    // The link has jumped already when the operation is pushed.
    if (std::exchange(jumped_, false)) return;
    // Replaying runs without history, so ActivateHyperlink pushes no further operation while the
    // stack is replaying this one. The identities are handed over only when the layout was really
    // shown, since otherwise there are no new panes to take them.
    if (VHyperlink::ActivateHyperlink(after_.get(), false))
      after_panes_.HandOver(after_->GetDocument());
  }
  void Undo() override {
    if (VHyperlink::ActivateHyperlink(before_.get(), false))
      before_panes_.HandOver(before_->GetDocument());
  }

 private:
  std::unique_ptr<VHyperlinkPanedWnd> before_;
  std::unique_ptr<VHyperlinkPanedWnd> after_;
  VUndoPanes before_panes_;
  VUndoPanes after_panes_;
  bool jumped_ = true;
};

// Whether two layout snapshots hold the same panes.
bool SameLayout(const VHyperlinkPanedWnd& a, const VHyperlinkPanedWnd& b) {
  // Compares the images byte for byte. A link without a snapshot equals nothing, not even another
  // link without one.
  const std::vector<uint8_t>* first = a.GetSnapshot();
  const std::vector<uint8_t>* second = b.GetSnapshot();
  return first != nullptr && second != nullptr && *first == *second;
}

}  // namespace

VHyperlink::VHyperlink(uint32_t format_string_id, IReportDocument* document)
    : VHyperBase(format_string_id, document) {}

VHyperlink::~VHyperlink() = default;

bool VHyperlink::ActivateHyperlink(VHyperlink* link, bool with_history) {
  if (link == nullptr) return false;
  IReportDocument* document = link->GetDocument();
  plat::ui::begin_wait_cursor();
  // Following without history keeps no layout to go back to, so a temporary link holds the one
  // shown now. It is used only if the follow fails.
  std::unique_ptr<VHyperlinkPanedWnd> safety;
  if (!with_history && document != nullptr) {
    safety = std::make_unique<VHyperlinkPanedWnd>(document, false, false, false);
  }
  // A jump the person makes is one of the report's edits, which Edit > Undo takes back.
  std::unique_ptr<VHyperlinkPanedWnd> before;
  // Layout and pane identities have to be collected before Activate runs, because the jump
  // replaces the panes. Without an operation stack there is nowhere to push an undo entry, and
  // neither is taken.
  VUndoPanes before_panes;
  if (with_history && document != nullptr && document->GetOperationStack() != nullptr) {
    before = std::make_unique<VHyperlinkPanedWnd>(document, false, false, false);
    before_panes = VUndoPanes::Collect(document);
  }
  bool followed = false;
  try {
    link->Activate(with_history);
    followed = link->WasFollowed();
    // Whether an undo entry is made depends on the layouts, not on the follow's answer: both must
    // have been captured and their bytes must differ. Following a link to what is already shown
    // therefore adds nothing to the stack.
    if (before && before->GetSnapshot() != nullptr) {
      auto after = std::make_unique<VHyperlinkPanedWnd>(document, false, false, false);
      if (after->GetSnapshot() != nullptr && !SameLayout(*before, *after)) {
        document->GetOperationStack()->Push(std::make_unique<VOperationFollowLink>(
            std::move(before), std::move(before_panes), std::move(after),
            VUndoPanes::Collect(document)));
      }
    }
  } catch (const VStreamError& error) {
    plat::prompt::message_box(error.GetText(), plat::prompt::kOk, plat::prompt::kIconWarning);
    // The link first goes back by its own means, and only then is the safety layout rebuilt, so
    // the layout shown before the call has the last word. Follow is called directly here, so a
    // second failure lands in the inner handler and is not tried again.
    link->GoBack();
    if (safety && safety->GetSnapshot() != nullptr) {
      try {
        safety->Follow(false);
      } catch (const VStreamError& again) {
        // The layout that was shown cannot be rebuilt either; say so once more and stop.
        plat::prompt::message_box(again.GetText(), plat::prompt::kOk, plat::prompt::kIconWarning);
      }
    }
  }
  safety.reset();
  if (document != nullptr) document->RefreshDataBarList();
  plat::ui::end_wait_cursor();
  return followed;
}

void VHyperlink::Activate(bool with_history) {
  plat::ui::begin_wait_cursor();
  bool followed = false;
  // Cleared before the follow, so that one that throws leaves WasFollowed false and not at the
  // answer of an earlier call.
  followed_ = false;
  try {
    followed = Follow(with_history);
  } catch (...) {
    // The wait cursor begun above has to be ended on this path too. The exception then goes on to
    // the caller, which is where ActivateHyperlink shows its text.
    plat::ui::end_wait_cursor();
    throw;
  }
  followed_ = followed;
  if (followed && with_history && GetDocument() != nullptr) {
    if (VHyperlinkRegister* hyperlinks = GetDocument()->GetHyperlinkRegister()) {
      hyperlinks->PushHistory(this);
    }
  }
  VPlaybackClockServices::Get().UpdateFrameBars();
  plat::ui::end_wait_cursor();
}

std::string VHyperlink::Describe() {
  std::string text = plat::res::format_string(GetFormatStringId(), {GetId()});
  text += kCrLf;
  const std::string& description = GetDescription();
  // The heading is already formatted with the id, so a description that contains "ID =" gives up
  // its first line. "ID = 7\r\nGraph" adds just "Graph", and one with "ID =" but no line break
  // adds nothing.
  if (description.find("ID =") == std::string::npos) {
    text += description;
  } else if (const size_t line_end = description.find(kCrLf); line_end != std::string::npos) {
    text += description.substr(line_end + kCrLf.size());
  }

  std::vector<std::string> references;
  CollectStrings(references, kReferencePrefix);
  std::vector<std::string> entries;
  for (const std::string& reference : references) {
    std::string entry = DescribeReference(GetDocument(), reference);
    // A snapshot can refer to one trial many times, and CollectStrings keeps the duplicates.
    // Comparing the finished lines leaves one per trial text, in the order of first appearance.
    if (entry.empty() || std::find(entries.begin(), entries.end(), entry) != entries.end()) {
      continue;
    }
    entries.push_back(std::move(entry));
  }
  if (!entries.empty()) {
    text += std::string(kCrLf) + std::string(kCrLf) +
            plat::res::load_string(resources::ids::kDataFilesUsed) + std::string(kCrLf);
    for (const std::string& entry : entries) text += "* " + entry + std::string(kCrLf);
  }
  return text;
}

// On success the register owns this object, which must therefore be on the heap and not be deleted
// by the creator. On false the creator still owns it. A link already anchored is refused at once,
// so it cannot be handed over twice.
bool VHyperlink::CheckName(const std::string& name) {
  if (anchored_) return false;
  IReportDocument* document = GetDocument();
  VHyperlinkRegister* hyperlinks = document != nullptr ? document->GetHyperlinkRegister() : nullptr;
  if (hyperlinks == nullptr) return false;

  if (hyperlinks->IsPresentationMode()) {
    const std::string current = hyperlinks->GetCurrentPresentationName();
    if (hyperlinks->IsPresentationEntryShown() && !current.empty() &&
        plat::prompt::ask_yes_no(plat::res::load_string(resources::ids::kReplaceCurrentLink) +
                                 current) == plat::prompt::kAnswerYes) {
      // The register takes this link in place of the current entry; when it cannot, the
      // creator keeps it.
      std::unique_ptr<VHyperlink> self(this);
      // The pointer is passed by reference, so the register can take the link out of it or leave
      // it. If it is left, self still points to this very object, and the release keeps it from
      // being deleted at the end of the block while the creator still holds it.
      const bool replaced = hyperlinks->ReplaceCurrentPresentationLink(self);
      (void)self.release();
      return replaced;
    }
    // Reached when no current entry is shown, when it has no name, or when the person declines to
    // replace it. The link is then added as a new entry under the name typed in the dialog.
    VHyperlinkCreate dialog;
    dialog.m_text = name;
    if (dialog.DoModal() != plat::prompt::kDialogOk || dialog.m_text.empty()) return false;
    hyperlinks->AddToPresentation(std::unique_ptr<VHyperlink>(this), dialog.m_text);
    return true;
  }

  IHyperlinkTextTarget* text = document->GetHyperlinkTextTarget();
  if (text == nullptr || !text->CheckHyperlinkInsertion()) return false;
  // Selected text becomes the anchor without a question. The dialog, with the proposed name filled
  // in, opens only when the selection gives nothing.
  std::string anchor = text->GetNonBlankSelection();
  if (anchor.empty()) {
    VHyperlinkCreate dialog;
    dialog.m_text = name;
    // A link needs characters to anchor it: an empty text makes none.
    if (dialog.DoModal() != plat::prompt::kDialogOk || dialog.m_text.empty()) return false;
    anchor = dialog.m_text;
  }
  SetAnchorText(anchor);
  // The order is fixed: the register gives the id, the text needs that id to mark the run, and the
  // run's start and end are known only after the insertion. From this call on the register owns
  // the link, so nothing below may fail back to the creator.
  const uint32_t id = hyperlinks->AddToText(std::unique_ptr<VHyperBase>(this), true);
  int32_t start = 0;
  int32_t end = 0;
  text->InsertHyperlinkText(anchor, id, GetKind(), start, end);
  SetAnchorRange(start, end);
  anchored_ = true;
  // The snapshot was taken before the link had its name and place: the data bar's list of links
  // shows it from now on.
  document->RefreshDataBarList();
  return true;
}

bool VHyperlink::IsAdopted() const {
  IReportDocument* document = GetDocument();
  VHyperlinkRegister* hyperlinks = document != nullptr ? document->GetHyperlinkRegister() : nullptr;
  return hyperlinks != nullptr && hyperlinks->Holds(this);
}

void VHyperlink::EditOptions(bool& all_graphs, bool& all_workspaces, bool& all_movies) {
  VDlgWordExportOptions dialog;
  dialog.m_export_to_word = export_to_word_;
  dialog.m_erase_on_export = erase_on_export_;
  dialog.m_page_break_before = page_break_before_;
  dialog.m_export_location = export_location_;
  dialog.m_caption = caption_;
  dialog.m_graph_width = graph_size_.width;
  dialog.m_graph_height = graph_size_.height;
  dialog.m_size_per_graph = size_per_graph_;
  dialog.m_workspace_width = workspace_size_.width;
  dialog.m_workspace_height = workspace_size_.height;
  dialog.m_movie_width = movie_size_.width;
  dialog.m_movie_height = movie_size_.height;
  // Any other answer returns with the link's options, the caller's three flags and the report's
  // modified state untouched.
  if (dialog.DoModal() != 1) return;

  export_to_word_ = dialog.m_export_to_word;
  erase_on_export_ = dialog.m_erase_on_export;
  page_break_before_ = dialog.m_page_break_before;
  export_location_ = dialog.m_export_location;
  caption_ = dialog.m_caption;
  graph_size_ = {dialog.m_graph_width, dialog.m_graph_height};
  size_per_graph_ = dialog.m_size_per_graph;
  workspace_size_ = {dialog.m_workspace_width, dialog.m_workspace_height};
  movie_size_ = {dialog.m_movie_width, dialog.m_movie_height};
  all_graphs = dialog.m_all_graphs;
  all_workspaces = dialog.m_all_workspaces;
  all_movies = dialog.m_all_movies;
  if (IReportDocument* document = GetDocument()) document->SetModified(1);
}

void VHyperlink::CollectStrings(std::vector<std::string>& strings, std::string_view prefix) {
  if (!snapshot_ || prefix.empty()) return;
  const std::vector<uint8_t>& bytes = *snapshot_;
  // Starting at 2 leaves room for a length field before the match. With the bytes 05 00 followed
  // by "$/1 2", the prefix matches at position 2, the length is 5, and 2 + 5 reaches exactly the
  // end, so "$/1 2" is taken.
  for (size_t position = 2; position + prefix.size() <= bytes.size(); ++position) {
    if (!std::equal(prefix.begin(), prefix.end(), bytes.begin() + position)) continue;
    const uint16_t length = LengthBefore(bytes, position);
    // The prefix can also turn up inside a longer string or in plain data, where the two bytes
    // before it are no length. Lengths above the limit or running past the image are dropped; this
    // is a plausibility test, not proof that a string was stored there.
    if (length > kLongestScannedString || position + length > bytes.size()) continue;
    strings.emplace_back(bytes.begin() + position, bytes.begin() + position + length);
  }
}

void VHyperlink::CollectReferencedNames(std::vector<std::string>& names, std::string_view suffix) {
  if (!snapshot_ || suffix.empty()) return;
  const std::vector<uint8_t>& bytes = *snapshot_;
  size_t position = 0;
  while (position + suffix.size() <= bytes.size()) {
    if (!std::equal(suffix.begin(), suffix.end(), bytes.begin() + position)) {
      ++position;
      continue;
    }
    const size_t end = position + suffix.size();
    // The stored string that ends exactly with the occurrence: its length field lies directly
    // before its first byte.
    for (size_t start = position; start >= 2; --start) {
      if (LengthBefore(bytes, start) != end - start) continue;
      std::string name(bytes.begin() + start, bytes.begin() + end);
      if (std::find(names.begin(), names.end(), name) == names.end()) {
        names.push_back(std::move(name));
      }
      break;
    }
    // The search goes on after the whole occurrence, whether or not a string was found for it.
    position = end;
  }
}

const std::vector<VDataBarElement*>& VHyperlink::GetLinkedData() {
  // ReadLinkInfo is run on each call, so the returned reference is to a list that a later call may
  // change in place.
  ReadLinkInfo();
  return linked_data_;
}

void VHyperlink::LoadLinkRecord(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version == 0 || version > kLinkRecordVersion) stream.FailUnknownVersion(version);
  const bool with_anchors = stream.GetBuildNumber() > kLastBuildWithoutAnchors;

  // The locals start with the values a field keeps when the record is too old to hold it. Version
  // 1 has no description, so the present one stays; export to Word and restore time default to
  // true.
  uint32_t id = GetId();
  std::string description = GetDescription();
  uint32_t mask = 0;
  std::string anchor;
  VExportSize graph, workspace, movie;
  std::string caption, location;
  bool erase = false, page_break = false, to_word = true, per_graph = false, restore = true;

  stream.ReadULong(id);
  if (version >= 2) stream.ReadString(description);
  if (with_anchors) {
    // The fields lie in stream order, not in order of their versions: the mask of version 7 comes
    // before the anchor of version 6, and the flag of version 5 before the location of version 4.
    // Sorting these lines by version would misread the streams.
    if (version >= 7) stream.ReadULong(mask);
    if (version >= 6) stream.ReadString(anchor);
  }
  if (version >= 3) {
    stream.ReadULong(graph.width).ReadULong(graph.height).ReadString(caption);
    stream.ReadBool(erase);
    stream.ReadBool(page_break);
    stream.ReadBool(to_word);
  }
  if (version >= 5) stream.ReadBool(per_graph);
  if (version >= 4) stream.ReadString(location);
  // The same version number means different things on either side of the build limit. A version 7
  // record of build 151 holds this flag but no mask or anchor; one of build 152 holds mask and
  // anchor but not the flag, and restore stays true.
  if (version >= (with_anchors ? 8 : 6)) stream.ReadBool(restore);
  if (version >= 9) stream.ReadULong(workspace.width).ReadULong(workspace.height);
  if (version >= 10) stream.ReadULong(movie.width).ReadULong(movie.height);

  // The members are set only after the last read, so a read that throws part way leaves the link
  // as it was.
  SetId(id);
  SetDescription(std::move(description));
  view_kind_mask_ = mask;
  SetAnchorText(std::move(anchor));
  graph_size_ = graph;
  caption_ = std::move(caption);
  erase_on_export_ = erase;
  page_break_before_ = page_break;
  export_to_word_ = to_word;
  size_per_graph_ = per_graph;
  export_location_ = std::move(location);
  restore_time_ = restore;
  workspace_size_ = workspace;
  movie_size_ = movie;
}

void VHyperlink::SaveLinkRecord(VObjectStreamer& stream) {
  // The current version is written whatever version the link was read from. The fields below have
  // to keep the order in which LoadLinkRecord reads them, and a new one needs a higher version
  // here and a condition there.
  stream.WriteByte(kLinkRecordVersion);
  stream.WriteULong(GetId());
  stream.WriteString(GetDescription());
  stream.WriteULong(view_kind_mask_);
  stream.WriteString(StoredAnchorText(GetAnchorText()));
  stream.WriteULong(graph_size_.width).WriteULong(graph_size_.height);
  stream.WriteString(caption_);
  stream.WriteBool(erase_on_export_);
  stream.WriteBool(page_break_before_);
  stream.WriteBool(export_to_word_);
  stream.WriteBool(size_per_graph_);
  stream.WriteString(export_location_);
  stream.WriteBool(restore_time_);
  stream.WriteULong(workspace_size_.width).WriteULong(workspace_size_.height);
  stream.WriteULong(movie_size_.width).WriteULong(movie_size_.height);
}

uint8_t VHyperlink::LoadBody(VObjectStreamer& stream) {
  uint8_t version = 0;
  // This version belongs to the body and is separate from the one LoadLinkRecord reads right after
  // it. It is returned so that the caller can tell which body it has read.
  stream.ReadByte(version);
  if (version < 1 || version > 2) stream.FailUnknownVersion(version);
  LoadLinkRecord(stream);
  std::vector<uint8_t> snapshot;
  stream.ReadBuffer(snapshot);
  SetSnapshot(std::move(snapshot));
  return version;
}

void VHyperlink::SaveBody(VObjectStreamer& stream, uint8_t version) {
  stream.WriteByte(version);
  SaveLinkRecord(stream);
  // A missing snapshot is written as an empty buffer, so the record has the same shape either way.
  // After loading, such a link has an empty image and GetSnapshot is no longer null.
  stream.WriteBuffer(snapshot_ ? *snapshot_ : std::vector<uint8_t>{});
}

bool VHyperlink::TakeSnapshot(const ContentWriter& write_content, bool active_trial,
                              bool back_snapshot) {
  IReportDocument* document = GetDocument();
  VValdrinTimeManager* clock = document != nullptr ? document->GetTimeManager() : nullptr;

  // The content writer runs once for counting, once more if the active trial is asked for, and
  // once for the real image. It must write the same content each time and must not use anything
  // up.
  VObjectByteCounter counter(document);
  write_content(counter);
  if (clock != nullptr) clock->Write(counter);

  // References relative to the active trial only make sense for content that shows one trial.
  if (active_trial) active_trial = RefersToOneTrial(write_content);

  std::string bytes;
  try {
    bytes.reserve(counter.GetByteCount());
  } catch (const std::bad_alloc&) {
    // When the reservation fails the old image is dropped as well, while description, view kinds
    // and the active-trial flag keep their earlier values.
    snapshot_.reset();
    return false;
  }
  std::ostringstream memory(std::move(bytes), std::ios::binary);
  std::string description;
  uint32_t mask = 0;
  {
    // The writer works on the memory stream, so it is flushed and gone before the bytes are moved
    // out below. Its description and view kinds are copied first, because they end with it.
    VSnapshotStreamer writer(memory, document, this,
                             active_trial ? VSnapshotStreamer::kActiveTrialPaths : 0,
                             back_snapshot ? VSnapshotStreamer::kBackSnapshot : 0);
    write_content(writer);
    if (clock != nullptr) clock->Write(writer);
    writer.Flush();
    description = writer.GetDescription();
    mask = writer.GetViewKinds();
  }
  const std::string image = std::move(memory).str();
  SetSnapshot(std::vector<uint8_t>(image.begin(), image.end()));
  SetDescription(std::move(description));
  view_kind_mask_ = mask;
  // Stores the flag as it was used, which may have been turned off above for content with several
  // trials, and not as the caller asked for it.
  active_trial_ = active_trial;
  if (document != nullptr) document->RefreshDataBarList();
  return true;
}

bool VHyperlink::RefersToOneTrial(const ContentWriter& write_content) {
  std::ostringstream scratch(std::ios::binary);
  VObjectStreamerChangeDependencies collector(scratch, GetDocument(), 0);
  // A pass that only collects asks the person nothing.
  AskingSnapshotScope quiet(false);
  write_content(collector);
  // The scratch bytes are thrown away and only the prefixes found count. Content without any data
  // reference passes as well, since 0 is below 2.
  return collector.GetFoundPrefixes().size() < 2;
}

bool VHyperlink::ReadSnapshot(int32_t options, const ContentReader& read_content,
                              int32_t read_flags) {
  IReportDocument* document = GetDocument();
  if (!snapshot_ || document == nullptr) return false;
  // A copy: following may replace this link's snapshot while the reader still reads.
  const std::string image(snapshot_->begin(), snapshot_->end());
  std::istringstream memory(image, std::ios::binary);
  VSnapshotStreamer reader(memory, document, this, options, read_flags);
  // The link is the default owner. The content reader gets this pointer by reference and may put a
  // view in its place before the clock reads.
  const void* time_owner = this;
  // A refused content stops here, before the clock, the report's messages and the link's view
  // kinds are touched.
  if (!read_content(reader, time_owner)) return false;
  VValdrinTimeManager* clock = document->GetTimeManager();
  if (clock != nullptr) {
    if (restore_time_) {
      // The time state lies directly behind the content, so it can be read only once the content
      // has been read. In the other branch it stays unread, which costs nothing because it is the
      // last part of the image.
      clock->Read(reader, time_owner);
    } else {
      clock->NotifyTimeChanged(false);
    }
  }
  document->SetLastMessages(reader.GetMessageText());
  view_kind_mask_ = reader.GetViewKinds();
  return true;
}

namespace {

// Keeps the view objects a windowless read makes, and destroys them with itself.
class ViewKeeper : public IStreamViewCollector {
 public:
  // A view that is also a framework window has its window destroyed first, while the object is
  // still whole; the vector then deletes the objects. Other views are only deleted.
  ~ViewKeeper() override {
    for (std::unique_ptr<IStreamView>& view : views_) {
      if (auto* window = dynamic_cast<plat::fw::Wnd*>(view.get()); window != nullptr) {
        window->destroy();
      }
    }
  }
  void CollectView(std::unique_ptr<IStreamView> view, const std::string&) override {
    views_.push_back(std::move(view));
  }
  // The pointers are borrowed and end with the keeper.
  std::vector<IStreamView*> Views() const {
    std::vector<IStreamView*> out;
    for (const std::unique_ptr<IStreamView>& view : views_) out.push_back(view.get());
    return out;
  }

 private:
  std::vector<std::unique_ptr<IStreamView>> views_;
};

}  // namespace

bool VHyperlink::ReadSnapshotViews(const ContentReader& read_content, const ViewAction& act) {
  IReportDocument* document = GetDocument();
  if (!snapshot_ || document == nullptr) return false;
  const std::string image(snapshot_->begin(), snapshot_->end());
  std::istringstream memory(image, std::ios::binary);
  // Declared before the reader, which holds a pointer to it, so the keeper outlives the reader. It
  // also cleans up the views already collected when the content is refused or a read throws.
  ViewKeeper keeper;
  {
    VObjectStreamerClipboard reader(memory, document, nullptr, std::string());
    reader.SetDriverContext(&keeper);
    const void* time_owner = this;
    if (!read_content(reader, time_owner)) return false;
    if (VValdrinTimeManager* clock = document->GetTimeManager()) {
      if (restore_time_) {
        clock->Read(reader, time_owner);
      } else {
        clock->NotifyTimeChanged(false);
      }
    }
  }
  std::vector<IStreamView*> views = keeper.Views();
  // The reader is closed by now, but the views still live in the keeper. The action may use them
  // during the call and must neither delete them nor keep the pointers, since they are destroyed
  // on return.
  act(views);
  return true;
}
