// Report templates: "Save As &Template..." writes the open report, with the trials the person
// marks as placeholders, as a ".tpl" file; a new report can start from one.
//
// Template file, after the stream head: the number of the report's texts (i32), then per text
// its file name (empty for a placeholder text) followed, for a named text, by its rich text (a
// buffer), then the hyperlink register and the report's data record. In the rich text each text
// field shows its placeholder ("<" the name of its data ">"). Files of build 63 or below hold
// one rich text and no count or names.
//
// The report's panes follow as a second stream of their own (its own head, then the layout
// snapshot, as a report's layout file begins), which a new report takes as its layout. The
// first stream's head then gives that stream's length in bytes (head included), so that the
// second is found where the first ends; a template without panes gives 0 there, as the
// templates written before the panes were kept do, and its report opens with one text pane.
//
// The names come from the file: a new report takes only plain names, inside its own folder, and
// creates each text file anew (an existing file is never written over).

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "datamodel/IDataManagementControl.h"
#include "datamodel/VDataHTML.h"
#include "datamodel/VDataRTF.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "fileio/VFileManager.h"
#include "foundation/VException.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "foundation/VStreamError.h"
#include "platform/dlg/Dialog.h"
#include "platform/files/FileSystem.h"
#include "platform/files/NameCase.h"
#include "platform/files/WholeFile.h"
#include "platform/fw/CommandState.h"
#include "platform/fw/View.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "prefs/templates/VDlgPlaceholder.h"
#include "prefstore/VPreferences.h"
#include "resources/ReportExportResources.h"
#include "resources/strings/FoundationStrings.h"
#include "shell/ShellHelpers.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFrame.h"
#include "shell/VValdrinApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "views/VHyperBase.h"
#include "views/VHyperlinkPanedWnd.h"
#include "views/VHyperlinkRegister.h"
#include "views/VViewText.h"

namespace ids = resources::ids;

namespace {

using shell::main_window;
using shell::make_current;

// The oldest build whose templates carry the text count and names.
constexpr uint16_t kLastSingleTextBuild = 63;
// A stream's head: the build number (16 bits), then the 32-bit total.
constexpr size_t kStreamTotalOffset = 2;
constexpr size_t kStreamHeadBytes = 6;
constexpr uint16_t kFirstBuildWithByteTotal = 78;

// The panes' stream of a template: the bytes after the first stream, whose length the first
// stream's head gives; none when the template holds no panes, empty when its head gives a length
// that the file does not reach (its panes were cut away).
std::optional<std::string_view> panes_stream(std::string_view file) {
  if (file.size() <= kStreamHeadBytes) return std::nullopt;
  // Only a head with a byte total (build 78 on) gives a length.
  const uint16_t build =
      static_cast<uint16_t>(static_cast<uint8_t>(file[0]) | (static_cast<uint8_t>(file[1]) << 8));
  if (build < kFirstBuildWithByteTotal) return std::nullopt;
  uint32_t length = 0;
  for (size_t i = 0; i < sizeof length; ++i)
    length |= static_cast<uint32_t>(static_cast<uint8_t>(file[kStreamTotalOffset + i])) << (8 * i);
  if (length <= kStreamHeadBytes) return std::nullopt;
  if (length >= file.size()) return std::string_view();
  return file.substr(length);
}

// The pictures and pages of the tree whose files are not there, one a line, each once; a web
// address, or a page named by an address, is no file.
void CollectMissingDocuments(const VTreeNode& folder, std::string& missing) {
  for (int32_t i = 0; i < folder.GetDataCount(); ++i) {
    const auto* page = dynamic_cast<const VDataHTML*>(folder.GetData(i));
    if (page == nullptr) continue;
    const std::string& address = page->GetDocumentName();
    if (address.find("://") != std::string::npos ||
        plat::files::equal_ignoring_case(address.substr(0, 5), "file:"))
      continue;
    const std::string name = plat::files::native_path(address);
    if (name.empty() || plat::files::file_exists(name)) continue;
    if (missing.find(name + "\n") == std::string::npos) missing += name + "\n";
  }
  for (int32_t i = 0; i < folder.GetChildCount(); ++i) {
    if (const VTreeNode* child = folder.GetChild(i)) CollectMissingDocuments(*child, missing);
  }
}

VViewText* first_text_view(VValdrinViewerDoc& document) {
  for (plat::fw::View* view : document.views()) {
    if (auto* text = dynamic_cast<VViewText*>(view)) return text;
  }
  return nullptr;
}

std::vector<VDataRTF*> report_texts(VTreeNode* root) {
  std::vector<VDataRTF*> texts;
  VTreeNode* folder = root != nullptr ? root->FindNodeOfType(element_type::kTextFiles) : nullptr;
  if (folder == nullptr) return texts;
  for (int32_t i = 0; i < folder->GetDataCount(); ++i) {
    if (auto* text = dynamic_cast<VDataRTF*>(folder->GetData(i))) texts.push_back(text);
  }
  return texts;
}

// Creates the file anew and writes the bytes; false when it exists already or cannot be written.
bool create_new_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool written =
      bytes.empty() ||
      plat::files::write_all(fd, reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    plat::files::delete_file(path);
    return false;
  }
  return true;
}

// The placeholder marks of a report's folders and texts as they were before the person chose a
// template's placeholders. The marks chosen for a template hold only while it is written: a
// folder marked as a placeholder is saved without its data, so marks left on the report would
// empty its trials at the next save.
class PlaceholderMarks {
 public:
  explicit PlaceholderMarks(VTreeNode* root) : root_(root) {
    if (root_ != nullptr) Record(*root_);
  }
  PlaceholderMarks(const PlaceholderMarks&) = delete;
  PlaceholderMarks& operator=(const PlaceholderMarks&) = delete;

  void Restore() {
    if (root_ == nullptr) return;
    root_->SetPlaceholder(0, true);
    for (VTreeNode* folder : marked_folders_) folder->SetPlaceholder(1, false);
    for (const auto& [text, marked] : texts_) text->SetPlaceholder(marked);
  }

 private:
  void Record(VTreeNode& folder) {
    if (folder.IsPlaceholder()) marked_folders_.push_back(&folder);
    for (int32_t i = 0; i < folder.GetDataCount(); ++i) {
      if (auto* text = dynamic_cast<VDataRTF*>(folder.GetData(i)))
        texts_.emplace_back(text, text->IsPlaceholder());
    }
    for (int32_t i = 0; i < folder.GetChildCount(); ++i) {
      if (VTreeNode* child = folder.GetChild(i)) Record(*child);
    }
  }

  VTreeNode* root_;
  std::vector<VTreeNode*> marked_folders_;
  std::vector<std::pair<VDataRTF*, bool>> texts_;
};

}  // namespace

void VValdrinViewerDoc::AddTemplateCommands() {
  on_command(kCmdSaveAsTemplate, [this](uint32_t) { OnSaveAsTemplate(); });
  on_update(kCmdSaveAsTemplate,
            [this](plat::fw::CommandState& state) { state.enable(CanSaveAsTemplate()); });
}

bool VValdrinViewerDoc::CanSaveAsTemplate() const {
  VTreeNode* root = const_cast<VValdrinViewerDoc*>(this)->GetRoot();
  if (root == nullptr || root->GetChildCount() == 0) return false;
  // A subject whose model has a skeleton of several segments cannot be rebuilt from a template.
  for (int32_t i = 0; i < root->GetChildCount(); ++i) {
    VTreeNode* trial = root->GetChild(i);
    if (trial == nullptr || !element_type::IsTrial(trial->GetElementType())) continue;
    std::vector<VTreeNode*> subjects;
    trial->CollectNodesOfType(element_type::kSubjectData, subjects);
    for (int32_t s = 0; s < static_cast<int32_t>(subjects.size()); ++s) {
      std::string model;
      if (!GetSubjectModelFile(trial, s, model)) continue;
      VTreeNode* skeleton =
          subjects[static_cast<size_t>(s)]->FindNodeOfType(element_type::kSkeleton);
      if (skeleton != nullptr && skeleton->GetChildCount() > 1) return false;
    }
  }
  return true;
}

void VValdrinViewerDoc::WriteTemplateText(VObjectStreamer& stream, VDataRTF& text) {
  // A text that holds text fields is written as its pane shows it with the fields' placeholders.
  bool with_fields = false;
  if (hyperlinks_) {
    for (const auto& [id, count] : text.GetReferences()) {
      const VHyperBase* object = hyperlinks_->FindInTextById(id);
      with_fields =
          with_fields || (object != nullptr && object->GetKind() == VHyperBase::kKindTextField);
    }
  }
  std::optional<std::string> shown;
  if (with_fields) {
    AddTextData(VRef<VDataRTF>(&text), true);
    VViewText* pane = GetTextView();
    if (pane != nullptr && pane->GetTextData() == &text) {
      std::map<uint32_t, std::string> placeholders;
      std::map<uint32_t, std::string> values;
      hyperlinks_->CollectTextFieldTexts(placeholders, true);
      hyperlinks_->CollectTextFieldTexts(values, false);
      pane->ApplyHyperlinkFormats(&placeholders);
      shown = pane->StreamOutRtf();
      pane->ApplyHyperlinkFormats(&values);
      pane->SetModified(false);
    }
    if (!shown) {
      // The entry keeps its place in the record with an empty text.
      plat::prompt::message_box(ids::kTemplateTextSaveFailed);
      shown = std::string();
    }
  }
  std::vector<uint8_t> bytes;
  if (shown) {
    bytes.assign(shown->begin(), shown->end());
  } else if (text.IsTextHeld()) {
    bytes = text.GetText();
  } else {
    bytes = plat::files::read_whole_file_bytes(
                path_name() + "/" + plat::files::native_path(text.GetTitle()),
                plat::files::whole_file_limit::kText)
                .value_or(std::vector<uint8_t>());
  }
  stream.WriteBuffer(bytes);
}

bool VValdrinViewerDoc::ReadTemplateText(VObjectStreamer& stream, const std::string& file,
                                         std::vector<std::string>& created) {
  std::vector<uint8_t> bytes;
  stream.ReadBuffer(bytes);
  if (file.empty()) return true;
  const std::string path = path_name() + "/" + file;
  if (!create_new_file(path, bytes)) return false;
  created.push_back(path);
  return true;
}

bool VValdrinViewerDoc::WriteTemplate(const std::string& path) {
  // The template is written beside its name and renamed onto it only when whole; a template it
  // replaces keeps its permissions, a new one is made as the person's other files are.
  bool good = true;
  std::string bytes;
  // The files the report shows are named by their full paths: a report made from the template
  // lies in a folder of its own, finds them where this report keeps them, and takes them into
  // its folder at its save.
  const FullPathNames full_paths(this);
  try {
    std::ostringstream content;
    {
      VObjectStreamerIOStream writer(content, this, nullptr, 0, std::string());
      const std::vector<VDataRTF*> texts = report_texts(GetRoot());
      writer.WriteInt(static_cast<int32_t>(texts.size()));
      for (VDataRTF* text : texts) {
        const std::string name = text->IsPlaceholder() ? std::string() : text->GetTitle();
        writer.WriteString(name);
        if (!name.empty()) WriteTemplateText(writer, *text);
      }
      hyperlinks_->Save(writer);
      Write(writer);
      writer.Flush();
    }
    bytes = content.str();
    std::ostringstream panes;
    if (GetFrame() != nullptr) {
      VObjectStreamerIOStream writer(panes, this, nullptr, 0, std::string());
      VHyperlinkPanedWnd layout(this, false, false, false);
      writer.WriteObject(layout);
      writer.Flush();
    }
    if (!panes.str().empty() && bytes.size() >= kStreamHeadBytes && bytes.size() <= UINT32_MAX) {
      // The first stream's length in its head, where the panes' stream begins.
      const auto length = static_cast<uint32_t>(bytes.size());
      for (size_t i = 0; i < sizeof length; ++i)
        bytes[kStreamTotalOffset + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
      bytes += panes.str();
    }
  } catch (const VStreamError& error) {
    plat::prompt::message_box(error.GetText(), plat::prompt::kOk, plat::prompt::kIconWarning);
    good = false;
  }
  if (good) good = plat::files::replace_file(path, bytes);
  if (!good) plat::prompt::message_box(ids::kTemplateCreateFailed);
  return good;
}

void VValdrinViewerDoc::OnSaveAsTemplate() {
  const std::string folder = path_name();
  if (!OnSaveDocument(folder)) return;
  if (first_text_view(*this) == nullptr) {
    plat::prompt::message_box(ids::kTemplateNoTextView, plat::prompt::kOk,
                              plat::prompt::kIconWarning);
    return;
  }
  if (report_texts(GetRoot()).empty()) {
    plat::prompt::message_box(ids::kTemplateNoTextData, plat::prompt::kOk,
                              plat::prompt::kIconWarning);
    return;
  }
  plat::prompt::FileRequest request;
  request.save = true;
  request.default_extension = ".tpl";
  request.initial_name = report_name_;
  request.filter = plat::res::load_string(ids::kTemplateFilter);
  request.initial_folder = VPreferences::Instance().template_directory;
  request.flags = plat::prompt::kFileOverwritePrompt | plat::prompt::kFileHideReadOnly;
  const plat::prompt::FileAnswer answer = plat::prompt::choose_file(request);
  make_current(folder);
  if (!answer.confirmed) return;
  VTreeNode* root = GetRoot();
  PlaceholderMarks marks(root);
  // The shown path of each trial in this report, before the placeholder dialog names them: the
  // links name the trials by it.
  std::vector<std::pair<VTreeNode*, std::string>> shown;
  for (int32_t i = 0; root != nullptr && i < root->GetChildCount(); ++i) {
    if (VTreeNode* trial = root->GetChild(i)) shown.emplace_back(trial, trial->GetPath(false, 0));
  }
  VDlgPlaceholder dialog(root, main_window());
  if (VValdrinApp* app = VValdrinApp::GetApp(); app != nullptr && app->GetMainFrame() != nullptr)
    dialog.SetElementImages(app->GetMainFrame()->GetElementImages());
  if (dialog.do_modal() == plat::dlg::kIdOk) {
    // The template keeps that path with each placeholder trial, by which a report made from it
    // finds the trial that fills the placeholder; this report's trials stay as they were.
    std::vector<std::pair<VTreeNode*, std::optional<std::string>>> former;
    for (const auto& [trial, path] : shown) {
      if (!trial->IsPlaceholder(true)) continue;
      former.emplace_back(
          trial, GetFormerPaths(*trial).empty()
                     ? std::nullopt
                     : std::optional<std::string>(trial->GetAttribute(kFormerPathsProperty)));
      AddFormerPath(*trial, path);
    }
    // Placeholders show the names the person gave them, else their generic names.
    for (int32_t i = 0; root != nullptr && i < root->GetChildCount(); ++i) {
      VTreeNode* child = root->GetChild(i);
      if (child != nullptr && !child->GetSavedName()) child->ShowTemplateNames();
    }
    WriteTemplate(plat::files::native_path(answer.path()));
    for (const auto& [trial, lines] : former) {
      if (lines) {
        trial->SetAttribute(kFormerPathsProperty, *lines);
      } else {
        trial->RemoveAttribute(kFormerPathsProperty);
      }
    }
  }
  if (root != nullptr) root->RestoreDisplayNames();
  marks.Restore();
  SetModified(0);
}

bool VValdrinViewerDoc::LoadTemplate(const std::string& path) {
  VViewText* view = first_text_view(*this);
  if (view == nullptr) return false;
  std::optional<std::string> text = plat::files::read_whole_file(
      plat::files::native_path(path), plat::files::whole_file_limit::kText);
  if (!text) return false;
  std::istringstream file(*text);
  const std::string report_text = report_name_ + ".rtf";
  // A template that cannot be read leaves none of the text files it began to write.
  std::vector<std::string> created;
  auto fail = [&created] {
    for (const std::string& made : created) plat::files::delete_file(made);
    return false;
  };
  // The new report's folder refuses a text file: the template is not to blame.
  auto text_refused = [&fail] {
    plat::prompt::message_box(ids::kTemplateTextPaneFailed, plat::prompt::kOk,
                              plat::prompt::kIconWarning);
    return fail();
  };
  // A template that cannot be read is named: one made by a rule when trials are opened is not
  // the person's choice of the moment.
  auto unreadable = [&fail, &path](const std::string& what) {
    plat::prompt::message_box(ids::kTemplateUnreadable, {plat::files::native_path(path), what},
                              plat::prompt::kOk, plat::prompt::kIconWarning);
    return fail();
  };
  try {
    VObjectStreamerIOStream reader(file, this, nullptr, std::string());
    make_current(path_name());
    if (reader.GetBuildNumber() > kLastSingleTextBuild) {
      int32_t count = 0;
      reader.ReadInt(count);
      if (count < 0) reader.Fail(resources::ids::kStreamUnknownFormat);
      // Each entry holds at least its name's length: the count sizes nothing before it is read.
      for (int32_t i = 0; i < count; ++i) {
        std::string name;
        reader.ReadString(name);
        if (name.empty()) continue;
        if (i == 0) {
          name = report_text;
        } else if (!IsPlainFileName(name)) {
          // A name that leads out of the report folder is never written.
          plat::prompt::message_box(ids::kTemplateTextNameRefused, {name}, plat::prompt::kOk,
                                    plat::prompt::kIconWarning);
          return fail();
        }
        if (!ReadTemplateText(reader, name, created)) return text_refused();
      }
    } else if (!ReadTemplateText(reader, report_text, created)) {
      return text_refused();
    }
    hyperlinks_->Load(reader);
    Read(reader);
  } catch (const VStreamError& error) {
    return unreadable(error.GetText());
  } catch (const VException& error) {
    return unreadable(error.GetMessage());
  }
  // The panes the template keeps, read as a layout file's are, over the template's data. Panes
  // that cannot be read leave the report with its text pane, and the person is told.
  std::unique_ptr<VHyperlinkPanedWnd> layout;
  std::string panes_failure;
  if (const std::optional<std::string_view> panes = panes_stream(*text); panes && panes->empty()) {
    panes_failure = plat::res::load_string(resources::ids::kStreamUnknownFormat);
  } else if (panes) {
    std::istringstream in{std::string(*panes)};
    try {
      VObjectStreamerIOStream reader(in, this, nullptr, std::string());
      uint8_t first = 0;
      reader.ReadByte(first);
      if (first != std::string_view(VHyperlinkPanedWnd::kTag).size())
        reader.Fail(resources::ids::kStreamUnknownFormat);
      layout = ReadLayoutObject(reader, first);
    } catch (const VStreamError& error) {
      layout.reset();
      panes_failure = error.GetText();
    } catch (const VException& error) {
      layout.reset();
      panes_failure = error.GetMessage();
    }
  }
  if (!panes_failure.empty()) {
    plat::prompt::message_box(ids::kTemplatePanesUnreadable,
                              {plat::files::native_path(path), panes_failure}, plat::prompt::kOk,
                              plat::prompt::kIconWarning);
  }
  VTreeNode* root = GetRoot();
  VTreeNode* texts = root != nullptr ? root->FindNodeOfType(element_type::kTextFiles) : nullptr;
  if (texts == nullptr) return fail();
  VDataRTF* first =
      texts->GetDataCount() > 0 ? dynamic_cast<VDataRTF*>(texts->GetData(0)) : nullptr;
  if (first != nullptr) {
    first->SetName(report_text);
    first->SetTitle(report_text);
  } else {
    first = GetReportTextData();
  }
  // The text pane shows the new report's own text, read from its file.
  view->SetTextData(first);
  view->LoadSaveTextData(first, false, false, false);
  view->SetModified(false);
  if (VPanedWndFrame* frame = GetFrame()) frame->set_active_view(view, true);
  // Pictures and pages the template names by files that have gone are said at once: the report
  // cannot take them into its folder at its save.
  std::string missing;
  if (root != nullptr) CollectMissingDocuments(*root, missing);
  if (!missing.empty()) {
    plat::prompt::message_box(ids::kTemplateFilesMissing, {plat::files::native_path(path), missing},
                              plat::prompt::kOk, plat::prompt::kIconWarning);
  }
  // The 3-D panes name the trials by their paths in the template, under its report's name.
  RememberTrialPaths();
  SetRootName(report_name_);
  // The template's panes come back once its trials are in place (the new-report step).
  layout_snapshot_ = std::move(layout);
  unsaved_template_files_ = std::move(created);
  takes_template_files_ = true;
  template_files_said_ = std::move(missing);
  return true;
}

bool VValdrinViewerDoc::FillTemplateTrials() {
  VValdrinApp* app = VValdrinApp::GetApp();
  VFileManager* files = app != nullptr ? app->GetFileManager() : nullptr;
  IDataManagementControl* control = IDataManagementControl::Get();
  VTreeNode* root = GetRoot();
  if (files == nullptr || control == nullptr || root == nullptr) return true;
  int32_t session = control->GetActiveNode();
  if (session != 0 && control->GetNodeType(session) != "SESSION")
    session = control->GetParentNodeOfType(session, "SESSION");
  if (session == 0 || control->GetNodeType(session) != "SESSION") return true;

  std::set<int32_t> used;
  bool good = true;
  // The placeholders: the root's trials whose folders and data nothing else depends on.
  std::vector<VTreeNode*> placeholders;
  for (int32_t i = 0; i < root->GetChildCount(); ++i) {
    VTreeNode* trial = root->GetChild(i);
    if (trial != nullptr && trial->GetElementType() == element_type::kFile)
      placeholders.push_back(trial);
  }
  for (VTreeNode* placeholder : placeholders) {
    bool free = true;
    for (int32_t c = 0; c < placeholder->GetChildCount() && free; ++c)
      free = placeholder->GetChild(c)->HasNoDependents();
    for (int32_t d = 0; d < placeholder->GetDataCount() && free; ++d)
      free = placeholder->GetData(d)->HasNoDependents();
    const auto& rules = placeholder->GetInfoAttributes();
    if (!free || rules.empty()) continue;
    for (int32_t trial = control->FindFirstChild(session, "TRIAL"); trial != 0;
         trial = control->FindNextSibling(trial, "TRIAL")) {
      if (used.count(trial) != 0) continue;
      const std::string node_file = control->GetTNFNodePath(trial);
      bool matches = true;
      for (const auto& [attribute, expected] : rules) {
        const std::optional<std::string> value =
            control->GetDiscreteDataFromPath(node_file, placeholder->GetInfoSection(), attribute);
        bool any = false;
        if (value && !expected.empty()) {
          std::stringstream parts(expected);
          for (std::string part; std::getline(parts, part, ';');) any = any || part == *value;
        }
        if (!any) {
          matches = false;
          break;
        }
      }
      if (!matches) continue;
      used.insert(trial);
      // After a failed import the later matches are only taken as used.
      if (good) {
        good = files->ImportTessarkNodeIntoPlaceholder(control->GetNodePath(trial) + ".c3d", trial,
                                                       placeholder, this);
      }
      break;
    }
  }
  return good;
}
