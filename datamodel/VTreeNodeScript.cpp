// External scripts of a subject: a ".vxs" text file (Windows-1252) holding one expression value
// per line, "<element type> <name> = <expression>", the element type naming the folder of the
// Calculated folder the value belongs in.

#include <cstdio>
#include <fstream>
#include <sstream>

#include "datamodel/VDataExpressionValue.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "platform/files/FileSystem.h"
#include "platform/files/WholeFile.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/DatamodelStrings.h"

namespace {

namespace et = element_type;

constexpr const char* kScriptExtension = "vxs";

std::string FileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

plat::prompt::FileRequest ScriptRequest(bool save) {
  plat::prompt::FileRequest request;
  request.save = save;
  request.filter = plat::res::load_string(resources::ids::kScriptFileFilter);
  request.default_extension = kScriptExtension;
  return request;
}

// Writes the whole text in place of the file, or leaves the file as it was.
bool ReplaceFile(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    if (!out) {
      out.close();
      std::remove(temporary.c_str());
      return false;
    }
  }
  if (!plat::files::move_file(temporary, path, true)) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace

void VTreeNode::LoadExternalScript() {
  // The script's values belong to a subject: the command, offered on the Calculated folder and
  // the folders in it, acts on the nearest Subject Data folder at or above this one.
  VTreeNode* subject = this;
  while (subject && subject->GetElementType() != et::kSubjectData) subject = subject->GetParent();
  if (!subject) return;
  const plat::prompt::FileAnswer answer = plat::prompt::choose_file(ScriptRequest(false));
  if (!answer.confirmed || answer.path().empty()) return;
  if (!plat::files::is_readable_plain_file(answer.path())) return;
  std::ifstream in(answer.path(), std::ios::binary);
  if (!in) return;

  VTreeNode* calculated = subject->FindNodeOfType(et::kCalculated);
  if (!calculated) {
    VRef<VTreeNode> made = MakeRef<VTreeNode>(et::kCalculated);
    subject->AddChild(made.get(), true);
    calculated = made.get();
  }
  calculated->SetDescriptionText(FileNameOf(answer.path()));

  for (;;) {
    VRef<VDataExpressionValue> value = MakeRef<VDataExpressionValue>();
    if (value->ImportScriptLine(&in) == 0) break;
    if (VTreeNode* folder = value->GetPlacementNode(subject)) folder->AddData(value.get());
  }
  if (VDataSource* source = subject->GetDataSource()) source->UpdateDataBar(calculated, false);
}

void VTreeNode::ExportScript(std::string* out) {
  const bool own_file = out == nullptr;
  if (own_file && GetElementType() != et::kCalculated) return;
  std::string text;
  std::string path;
  if (own_file) {
    const plat::prompt::FileAnswer answer = plat::prompt::choose_file(ScriptRequest(true));
    if (!answer.confirmed || answer.path().empty()) return;
    path = answer.path();
    out = &text;
  }
  for (const VRef<VTreeNode>& child : children_) child->ExportScript(out);
  for (const VRef<VData>& data : data_) {
    auto* value = dynamic_cast<VDataExpressionValue*>(data.get());
    if (!value) continue;
    std::ostringstream line;
    value->ExportScriptLine(&line);
    *out += line.str();
  }
  if (own_file && ReplaceFile(path, text)) SetDescriptionText(FileNameOf(path));
}
