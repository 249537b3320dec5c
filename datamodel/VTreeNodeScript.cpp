// External scripts of a subject: a ".vxs" text file (Windows-1252) holding one expression value
// per line, "<element type> <name> = <expression>", the element type naming the folder of the
// Calculated folder the value belongs in.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "datamodel/VDataExpressionValue.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "platform/base/Cp1252.h"
#include "platform/files/FileSystem.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/DatamodelStrings.h"

namespace {

namespace et = element_type;

constexpr const char* kScriptExtension = "vxs";

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// Reads the next line into the value: its element type (0 at the end of the file or when the
// line does not start with a number), and its name and expression when the line has "=".
uint32_t ReadScriptLine(std::istream& in, VDataExpressionValue& value) {
  std::string line;
  if (!std::getline(in, line)) return 0;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  line = plat::cp1252_to_utf8(line);
  int32_t type = et::kOtherData;
  std::string rest = line;
  const size_t blank = line.find(' ');
  if (blank != std::string::npos && blank > 0) {
    type = std::atoi(line.substr(0, blank).c_str());
    rest = line.substr(blank + 1);
  }
  const size_t equals = rest.find('=');
  if (equals != std::string::npos && equals > 0) {
    value.SetName(Trimmed(rest.substr(0, equals)));
    const std::string expression = rest.substr(equals + 1);
    const size_t start = expression.find_first_not_of(' ');
    value.SetExpressionText(start == std::string::npos ? std::string() : expression.substr(start));
  }
  value.SetElementType(static_cast<uint32_t>(type));
  return static_cast<uint32_t>(type);
}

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
  if (GetElementType() != et::kSubjectData) return;
  const plat::prompt::FileAnswer answer = plat::prompt::choose_file(ScriptRequest(false));
  if (!answer.confirmed || answer.path().empty()) return;
  std::ifstream in(answer.path(), std::ios::binary);
  if (!in) return;

  VTreeNode* calculated = FindNodeOfType(et::kCalculated);
  if (!calculated) {
    VRef<VTreeNode> made = MakeRef<VTreeNode>(et::kCalculated);
    AddChild(made.get(), true);
    calculated = made.get();
  }
  calculated->SetDescriptionText(FileNameOf(answer.path()));

  for (;;) {
    VRef<VDataExpressionValue> value = MakeRef<VDataExpressionValue>();
    const uint32_t type = ReadScriptLine(in, *value);
    if (type == 0) break;
    VTreeNode* folder = nullptr;
    for (int32_t i = 0; i < calculated->GetChildCount() && !folder; ++i) {
      folder = calculated->GetChild(i)->FindNodeOfType(type);
    }
    if (!folder) {
      VRef<VTreeNode> made = MakeRef<VTreeNode>(type);
      calculated->AddChild(made.get(), true);
      folder = made.get();
    }
    folder->AddData(value.get());
  }
  if (VDataSource* source = GetDataSource()) source->UpdateDataBar(calculated, false);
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
    *out += std::to_string(static_cast<int32_t>(GetElementType())) + " " +
            plat::utf8_to_cp1252(value->GetDisplayName()) + " = " +
            plat::utf8_to_cp1252(value->GetExpression()) + "\n";
  }
  if (own_file && ReplaceFile(path, text)) SetDescriptionText(FileNameOf(path));
}
