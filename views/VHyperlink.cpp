#include "views/VHyperlink.h"

#include <algorithm>
#include <charconv>

#include "datamodel/VDataBarElement.h"
#include "datamodel/VDataSource.h"
#include "fileio/VDlgWordExportOptions.h"
#include "foundation/VObjectStreamer.h"
#include "platform/res/MessageFormat.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/ViewStrings.h"
#include "shell/VValdrinViewerDoc.h"

namespace {

constexpr std::string_view kCrLf = "\r\n";

uint16_t LengthBefore(const std::vector<uint8_t> &bytes, size_t position) {
  return static_cast<uint16_t>(bytes[position - 2] | (bytes[position - 1] << 8));
}

// One line of the "Data Files Used" list for a data reference of a snapshot; empty when the
// reference names no trial.
std::string DescribeReference(VValdrinViewerDoc *document, std::string_view reference) {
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

  const std::string path = std::string(VHyperlink::kReferencePrefix) + std::string(key) + "/";
  VDataBarElement *trial = document != nullptr ? document->FindData(path) : nullptr;
  if (trial != nullptr) return trial->GetDescription() + " (" + trial->GetName(false) + ")";

  uint32_t type = 0;
  std::from_chars(key.data(), key.data() + blank, type);
  return plat::res::load_string(type) + std::string(key.substr(blank)) + " (" +
         plat::res::load_string(resources::ids::kDataNotPresent) + ")";
}

}  // namespace

VHyperlink::VHyperlink(uint32_t format_string_id, VValdrinViewerDoc *document)
    : VHyperBase(format_string_id, document) {}

VHyperlink::~VHyperlink() = default;

std::string VHyperlink::Describe() {
  std::string text = plat::res::format_string(GetFormatStringId(), {GetId()});
  text += kCrLf;
  const std::string &description = GetDescription();
  if (description.find("ID =") == std::string::npos) {
    text += description;
  } else if (const size_t line_end = description.find(kCrLf); line_end != std::string::npos) {
    text += description.substr(line_end + kCrLf.size());
  }

  std::vector<std::string> references;
  CollectStrings(references, kReferencePrefix);
  std::vector<std::string> entries;
  for (const std::string &reference : references) {
    std::string entry = DescribeReference(GetDocument(), reference);
    if (entry.empty() || std::find(entries.begin(), entries.end(), entry) != entries.end()) {
      continue;
    }
    entries.push_back(std::move(entry));
  }
  if (!entries.empty()) {
    text += std::string(kCrLf) + std::string(kCrLf) +
            plat::res::load_string(resources::ids::kDataFilesUsed) + std::string(kCrLf);
    for (const std::string &entry : entries) text += "* " + entry + std::string(kCrLf);
  }
  return text;
}

bool VHyperlink::CheckName(const std::string &) {
  // An anchored link is never named again. Naming a new one places it in the report's text view
  // and its register, which take links once they are part of the report; until then no link can
  // be named.
  return false;
}

void VHyperlink::EditOptions(bool &all_graphs, bool &all_workspaces, bool &all_movies) {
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
  if (VValdrinViewerDoc *document = GetDocument()) document->SetModified(1);
}

void VHyperlink::CollectStrings(std::vector<std::string> &strings, std::string_view prefix) {
  if (!snapshot_ || prefix.empty()) return;
  const std::vector<uint8_t> &bytes = *snapshot_;
  for (size_t position = 2; position + prefix.size() <= bytes.size(); ++position) {
    if (!std::equal(prefix.begin(), prefix.end(), bytes.begin() + position)) continue;
    const uint16_t length = LengthBefore(bytes, position);
    if (length > kLongestScannedString || position + length > bytes.size()) continue;
    strings.emplace_back(bytes.begin() + position, bytes.begin() + position + length);
  }
}

void VHyperlink::CollectReferencedNames(std::vector<std::string> &names, std::string_view suffix) {
  if (!snapshot_ || suffix.empty()) return;
  const std::vector<uint8_t> &bytes = *snapshot_;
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
    position = end;
  }
}

const std::vector<VDataBarElement *> &VHyperlink::GetLinkedData() {
  ReadLinkInfo();
  return linked_data_;
}

void VHyperlink::LoadLinkRecord(VObjectStreamer &stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version == 0 || version > kLinkRecordVersion) stream.FailUnknownVersion(version);
  const bool with_anchors = stream.GetBuildNumber() > kLastBuildWithoutAnchors;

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
  if (version >= (with_anchors ? 8 : 6)) stream.ReadBool(restore);
  if (version >= 9) stream.ReadULong(workspace.width).ReadULong(workspace.height);
  if (version >= 10) stream.ReadULong(movie.width).ReadULong(movie.height);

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

void VHyperlink::SaveLinkRecord(VObjectStreamer &stream) {
  stream.WriteByte(kLinkRecordVersion);
  stream.WriteULong(GetId());
  stream.WriteString(GetDescription());
  stream.WriteULong(view_kind_mask_);
  stream.WriteString(GetAnchorText());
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

uint8_t VHyperlink::LoadBody(VObjectStreamer &stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version < 1 || version > 2) stream.FailUnknownVersion(version);
  LoadLinkRecord(stream);
  std::vector<uint8_t> snapshot;
  stream.ReadBuffer(snapshot);
  SetSnapshot(std::move(snapshot));
  return version;
}

void VHyperlink::SaveBody(VObjectStreamer &stream, uint8_t version) {
  stream.WriteByte(version);
  SaveLinkRecord(stream);
  stream.WriteBuffer(snapshot_ ? *snapshot_ : std::vector<uint8_t>{});
}
