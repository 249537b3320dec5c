/*
 * Loads a subject model file into the subject's tree. Load takes the whole text into memory,
 * parses it as XML, checks header and numbers and asks its questions; ReadModel then fills copies
 * and after them the real folders. Its order matters: parameters come first because sizes and
 * positions name them, segments before the markers placed in them, markers before the sticks that
 * join them. A failing step notes its text with SetError, tied to the element on top of the
 * reading stack, from which Load works out line and column.
 */
#include "subjectmodel/VKinematicModelReader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "datamodel/TreeNodeNames.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VDouble.h"
#include "datamodel/VDoubleGaussian.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeSegment.h"
#include "datamodel/VVector.h"
#include "datamodel/VVectorGaussian.h"
#include "foundation/C3Matrix.h"
#include "foundation/C3VectorMath.h"
#include "foundation/VMessageText.h"
#include "foundation/VParseErrorHandler.h"
#include "foundation/VXMLDocumentConstRef.h"
#include "foundation/VXMLDocumentReader.h"
#include "foundation/VXMLDocumentRef.h"
#include "platform/files/FileSystem.h"
#include "platform/files/WholeFile.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/RealtimeStrings.h"
#include "resources/strings/SubjectModelStrings.h"
#include "subjectmodel/ModelDataLinks.h"
#include "subjectmodel/ModelFolderData.h"
#include "subjectmodel/VDataCharacter.h"
#include "subjectmodel/VDataJoint.h"
#include "subjectmodel/VDataMarker.h"
#include "subjectmodel/VDataParameter.h"
#include "subjectmodel/VDataSegment.h"
#include "subjectmodel/VDataSubjectMeasurement.h"
#include "subjectmodel/VDlgParseLog.h"
#include "subjectmodel/VKinematicModelScaler.h"
#include "subjectmodel/VModelFileStage.h"
#include "subjectmodel/VModelFileStamps.h"
#include "units/VUnitManager.h"

namespace ids = resources::ids;
namespace et = element_type;

namespace {

using c3math::Scaled;

using model_data::Text;

// Lengths in the file are millimetres and the model holds metres. Used once for a length, so 450
// becomes 0.45, and twice for covariances (mm^2) and inertia (kg mm^2), so 4 becomes 0.000004.
constexpr double kMillimetre = 0.001;
constexpr double kUnknownVariance = 1e20;

VUnit* UnitNamed(const char* symbol) { return VUnitManager::Instance().FindUnit(symbol); }

C3Matrix DiagonalMatrix(double value) {
  C3Matrix matrix;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) matrix[i][j] = i == j ? value : 0.0;
  }
  matrix[3] = C3Vector(0, 0, 0);
  return matrix;
}

VVector ColourVector(const C3Vector& rgb) { return VVector(rgb); }

// The Subject Data node of the node: itself, else the first below it, else the nearest above.
VTreeNode* FindSubject(VTreeNode& node) {
  if (node.GetElementType() == et::kSubjectData) return &node;
  if (VTreeNode* below = node.FindNodeOfType(et::kSubjectData)) return below;
  return node.FindAncestorOfType(et::kSubjectData);
}

// Parses a number as stream extraction reads one (sign, digits, point, exponent) at `pos`;
// advances `pos` past it. Names such as "inf" or "nan" are no numbers.
bool ParseNumber(const std::string& text, size_t& pos, double& out) {
  size_t i = pos;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const size_t digits_start = i;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  size_t digit_count = i - digits_start;
  if (i < text.size() && text[i] == '.') {
    ++i;
    const size_t fraction_start = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    digit_count += i - fraction_start;
  }
  // A sign or a point alone is no number. pos and out keep their values here, so a caller can read
  // the same characters as a name instead; ".5" and "5." both pass, since digits on either side of
  // the point count.
  if (digit_count == 0) return false;
  // The exponent belongs to the number if a digit follows it: "2e-3" is taken whole, while "2e"
  // gives 2 and leaves pos on the "e".
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    const size_t exponent_start = j;
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
    if (j > exponent_start) i = j;
  }
  // strtod gets the characters checked above and no more, since by itself it would also accept
  // forms such as "0x10", which is read here as 0 with pos left on the "x".
  out = std::strtod(text.substr(pos, i - pos).c_str(), nullptr);
  pos = i;
  return true;
}

bool IsBlank(const std::string& text) {
  for (char c : text) {
    if (!std::isspace(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

std::string WithoutSpaces(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c != ' ') out += c;
  }
  return out;
}

// The parameter of the subject that a SIZE names: the one of that name, else the one whose name
// without its spaces is that name. A SIZE is read without its spaces, and the parameter made
// for a segment without SIZE is named after the segment, spaces and all ("Left ThighSize").
VDataParameter* FindParameterWithoutSpaces(VTreeNode& subject, const std::string& name) {
  if (VDataParameter* parameter = VDataParameter::FindByName(&subject, name)) return parameter;
  // Without this an empty reference would match a parameter whose name consists of blanks, as
  // WithoutSpaces turns that into an empty text too.
  if (name.empty()) return nullptr;
  std::vector<VDataParameter*> parameters;
  subject_model::CollectData(subject, parameters);
  for (VDataParameter* parameter : parameters) {
    // The searched name comes without spaces, so the parameter's own name is stripped before the
    // two are compared: "Left ThighSize" is found by "LeftThighSize", in any case. Of several that
    // fit, the first one collected wins.
    if (tree_names::EqualsIgnoringCase(WithoutSpaces(parameter->GetDisplayName()), name))
      return parameter;
  }
  return nullptr;
}

// The place of `wanted` among the elements from `from` on, in document order (`from` is 0).
bool CountElementsTo(const VXMLElementConstRef& from, const VXMLElementConstRef& wanted,
                     size_t& index) {
  if (from.IsSameNode(wanted)) return true;
  // Counted before its children, so the numbering follows the order of the start tags: root 0, its
  // first child 1, that child's first child 2. FindStartTag counts the same way in the text, and
  // the two must stay in step or errors would name the wrong line.
  ++index;
  std::vector<VXMLElementConstRef> children;
  from.GetChildren(children);
  for (const VXMLElementConstRef& child : children) {
    if (child.GetTagName().empty()) continue;
    if (CountElementsTo(child, wanted, index)) return true;
  }
  return false;
}

// Where the start tag of the element of that place in document order stands in the text of
// the file: its line and column, from 1. Comments, CDATA sections, processing instructions and
// the document type are passed over; an attribute value holds no "<".
bool FindStartTag(const std::string& text, size_t index, size_t& line, size_t& column) {
  size_t count = 0;
  size_t pos = 0;
  auto skip_to = [&](const char* end) {
    const size_t found = text.find(end, pos);
    // Something left unclosed moves pos to the end of the text, which ends the search without a
    // find.
    pos = found == std::string::npos ? text.size() : found + std::strlen(end);
  };
  while ((pos = text.find('<', pos)) != std::string::npos) {
    if (text.compare(pos, 4, "<!--") == 0) {
      skip_to("-->");
    } else if (text.compare(pos, 9, "<![CDATA[") == 0) {
      skip_to("]]>");
    } else if (text.compare(pos, 2, "<?") == 0) {
      skip_to("?>");
    } else if (text.compare(pos, 2, "<!") == 0) {
      // A "[" ahead of the first ">" opens a list of declarations that bring their own ">", so the
      // end is then looked for as "]>". Without a "[" the find gives npos, which is larger than
      // close, and the first ">" ends it.
      const size_t close = text.find('>', pos);
      const size_t subset = text.find('[', pos);
      skip_to(subset < close ? "]>" : ">");
    } else if (text.compare(pos, 2, "</") == 0) {
      pos += 2;
    } else if (count++ == index) {
      const size_t line_start = text.rfind('\n', pos);
      line = 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + pos, '\n'));
      column = pos - (line_start == std::string::npos ? 0 : line_start + 1) + 1;
      return true;
    } else {
      ++pos;
    }
  }
  return false;
}

// The attributes whose texts hold numbers (with parameter names among them in item lists).
constexpr const char* kNumericAttributes[] = {"VALUE",
                                              "SIZE",
                                              "POSITION",
                                              "COVARIANCE",
                                              "ORIENTATION",
                                              "BOUNDS",
                                              "MASS",
                                              "MASS-CENTRE",
                                              "INERTIA",
                                              "RGB",
                                              "AXIS",
                                              "AXIS-PAIR",
                                              "MEAN",
                                              "T",
                                              "RADIUS",
                                              "LENGTH",
                                              "DIRECTION",
                                              "AXIS1",
                                              "AXIS2",
                                              "AXIS3",
                                              "CONSTRAINT",
                                              "COMPONENT",
                                              "RANGE",
                                              "MAX-FORCE",
                                              "OPTIMAL-LENGTH",
                                              "TENDON-SLACK-LENGTH",
                                              "PENNATION-ANGLE",
                                              "MAX-VELOCITY",
                                              "ORIGIN-POSITION",
                                              "INSERTION-POSITION",
                                              "FORCE",
                                              "VELOCITY"};

// "inf", "infinity" and "nan", with or without a sign and in any case: words a number never is.
bool IsNonFiniteWord(std::string word) {
  if (!word.empty() && (word[0] == '+' || word[0] == '-')) word.erase(0, 1);
  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return word == "inf" || word == "infinity" || word == "nan" || word.rfind("nan(", 0) == 0;
}

}  // namespace

// ---------------------------------------------------------------- messages and their lines

VKinematicModelReader::SReading::SReading(VKinematicModelReader& reader,
                                          const VXMLElementConstRef& element)
    : reader(reader) {
  // The element stays on top of the stack while this object lives, so an error set meanwhile
  // belongs to the innermost element being read, and an early return takes it off again without
  // further code. Objects must end in the reverse order of their making, as locals do.
  reader.reading_.push_back(element);
}

VKinematicModelReader::SReading::~SReading() { reader.reading_.pop_back(); }

void VKinematicModelReader::SetError(const std::string& text) {
  // A later error replaces an earlier one together with its element. With nothing on the stack the
  // element is left empty and NameTheLine adds no line to the text.
  error_ = text;
  error_element_ = reading_.empty() ? VXMLElementConstRef() : reading_.back();
}

// Load calls this at its start and again before the real folders are read: an error noted in the
// first reading without stopping it, such as a stick's unknown marker, must not stay for the
// second. reading_ is left out, as the SReading objects clear it themselves.
void VKinematicModelReader::Restart() {
  error_.clear();
  error_element_ = VXMLElementConstRef();
  read_segments_.clear();
}

void VKinematicModelReader::NameTheLine(const std::string& file_text) {
  if (error_element_.IsEmpty()) return;
  VXMLDocumentConstRef document;
  if (!error_element_.GetDocument(document) || !document.HasDocument()) return;
  size_t index = 0;
  size_t line = 0;
  size_t column = 0;
  // The place of the element is counted in the parsed document and then looked up in the text, so
  // file_text must be the very text that was parsed. If either step fails the error stays as it
  // is, without a line.
  if (!CountElementsTo(document.GetRootElement(), error_element_, index) ||
      !FindStartTag(file_text, index, line, column)) {
    return;
  }
  error_ = "Error at line " + std::to_string(line) + ", column " + std::to_string(column) + "\n" +
           error_;
}

bool FindBadNumber(const VXMLElementConstRef& element, char separator, SBadNumber& out) {
  // Walks the element's listed attributes and then its children, and stops at the first word that
  // fails. Names pass, since item lists may hold parameter references; the check is for numbers
  // too large to use and for words such as "nan".
  for (const char* attribute : kNumericAttributes) {
    std::string text;
    if (element.GetAttribute(attribute, text) != 0) continue;
    auto apart = [&](char c) {
      return std::isspace(static_cast<unsigned char>(c)) || c == separator || c == ',';
    };
    size_t pos = 0;
    while (pos < text.size()) {
      while (pos < text.size() && apart(text[pos])) ++pos;
      size_t end = pos;
      while (end < text.size() && !apart(text[end])) ++end;
      const std::string word = text.substr(pos, end - pos);
      pos = end;
      if (word.empty()) continue;
      size_t used = 0;
      double number = 0.0;
      // A word counts as a number when it is used up whole, so "1.5x" passes as a name. "1e999" is
      // read as infinity by strtod and refused by the test below.
      const bool is_number = ParseNumber(word, used, number) && used == word.size();
      if (IsNonFiniteWord(word) ||
          (is_number && !(std::isfinite(number) &&
                          std::fabs(number) <= VKinematicModelReader::kLargestNumber))) {
        out.element = element;
        out.attribute = attribute;
        out.word = word;
        return true;
      }
    }
  }
  std::vector<VXMLElementConstRef> children;
  element.GetChildren(children);
  for (const VXMLElementConstRef& child : children) {
    if (!child.GetTagName().empty() && FindBadNumber(child, separator, out)) return true;
  }
  return false;
}

bool VKinematicModelReader::CheckNumbers(const VXMLElementConstRef& root) {
  SBadNumber bad;
  if (!FindBadNumber(root, GetSeparator(), bad)) return true;
  // FindBadNumber keeps no reading stack, so the element it found is put there now; otherwise
  // SetError would have no element from which to tell the line.
  const SReading reading(*this, bad.element);
  SetError(
      Text(ids::kModelFileNumberOutOfRange, {bad.element.GetTagName(), bad.attribute, bad.word}));
  return false;
}

// ---------------------------------------------------------------- file name and filter

std::string KinematicModelFileFilter() {
  // The template's filter stands first and the model's second, matching the filter index that
  // IsTemplateToSave takes.
  return plat::res::load_string(ids::kFilterModelTemplate) +
         plat::res::load_string(ids::kFilterModel);
}

bool FindKinematicModelFile(VKinematicModelReader&, std::string& path,
                            const VKinematicModelFileInfo& header, bool prompt) {
  const size_t slash = path.find_last_of("\\/");
  const std::string initial_name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (!path.empty()) {
    if (!VKinematicModelFileInfo::HasModelFileExtension(path)) {
      // The header's kind decides the ending of a name that has none. The caller's path is changed
      // in place and keeps the ending even when the file is not found and false is returned.
      path += header.is_template ? VKinematicModelFileInfo::kTemplateExtension
                                 : VKinematicModelFileInfo::kModelExtension;
    }
    if (plat::files::file_exists(path)) return true;
  }
  if (!prompt) return false;
  plat::prompt::FileRequest request;
  request.filter = KinematicModelFileFilter();
  request.initial_name = initial_name;
  request.flags = plat::prompt::kFileHideReadOnly;
  const plat::prompt::FileAnswer answer = plat::prompt::choose_file(request);
  if (!answer.confirmed || answer.path().empty()) return false;
  path = answer.path();
  return true;
}

// ---------------------------------------------------------------- load

bool VKinematicModelReader::Load(const std::string& path, VTreeNode* node, bool update) {
  if (!node) return false;
  VTreeNode* subject = FindSubject(*node);
  if (!subject) return false;
  VRef<VTreeNode> keep_subject(subject);
  Restart();
  // A refused file leaves the report as it was, its modified mark too.
  VDataSource* report = subject->GetDataSource();
  const int32_t modified = report ? report->GetModified() : 0;

  bool done = false;
  std::string file_text;
  bool opened = false;
  // A file of another kind (a trial picked by mistake, a model kept under another name) is not
  // read at all; the person is told what a model file's name ends in.
  const bool model_name = VKinematicModelFileInfo::HasModelFileExtension(path);
  if (!model_name) {
    SetError(Text(ids::kModelFileNotAModelFile, {path}));
  } else if (plat::files::is_readable_plain_file(plat::files::native_path(path))) {
    std::ifstream file(plat::files::native_path(path), std::ios::binary);
    if (file.is_open()) {
      // The whole text is kept because it is needed three times: by the parser, by NameTheLine to
      // find a line, and by the stamp noted after a successful load.
      std::ostringstream whole;
      whole << file.rdbuf();
      file_text = whole.str();
      opened = !file.bad();
    }
  }
  if (!model_name) {
    // Told above.
  } else if (!opened) {
    SetError(Text(ids::kModelFileCannotOpenForLoading, {path}));
  } else {
    std::istringstream file(file_text);
    std::ostringstream log;
    VParseErrorHandler handler(log);
    VXMLDocumentReader parser;
    parser.SetErrorHandler(&handler);
    VXMLDocumentRef document = VXMLDocumentRef::None();
    const int parsed = parser.Load(file, document);
    // The parser may report trouble through its result, through the handler or by giving no
    // document; each of the three refuses the file, and the handler's log becomes the error text.
    if (parsed != 0 || handler.GetErrorCount() != 0 || !document.HasDocument()) {
      SetError(log.str());
    } else if (ReadHeader(path, document) && CheckNumbers(document.GetRootElement())) {
      // The questions come before anything is changed.
      VTreeNode* skeleton_before = subject->FindNodeOfType(et::kSkeleton);
      VTreeNode* muscle_set_before = subject->FindNodeOfType(et::kMuscleSet);
      const bool auto_update = update && VPreferences::Instance().auto_update_kinematic_models != 0;
      const uint32_t question = update ? ids::kModelUpdateFolder : ids::kModelReplaceFolder;
      auto ask = [&](VTreeNode& folder) {
        if (auto_update) return true;
        return plat::prompt::message_box(question, {folder.GetDisplayName()}, plat::prompt::kYesNo,
                                         plat::prompt::kIconQuestion) == plat::prompt::kAnswerYes;
      };
      // A "no" clears the flag and leaves the folder as it is; ReadModel goes by the flags.
      if (header_.has_skeleton && skeleton_before && !ask(*skeleton_before))
        header_.has_skeleton = 0;
      if (header_.has_muscle_set && muscle_set_before && !ask(*muscle_set_before))
        header_.has_muscle_set = 0;

      // The file is read into copies first; the subject's own folders only take a file read
      // whole. Without copies the folders are read into, and put back from their records; a file
      // whose skeleton is not read reads nothing and needs none.
      VModelFileStage stage(*subject);
      // Stays true when nothing was set aside, so the real folders are still read below; otherwise
      // the reading of the copies decides.
      bool whole = true;
      if (header_.has_skeleton && stage.SetAside()) {
        whole = ReadModel(*subject, document.GetRootElement());
        stage.PutBack();
      }
      if (whole) {
        Restart();
        if (ReadModel(*subject, document.GetRootElement())) {
          done = true;
          if (skeleton_before) skeleton_before->ResolveReferences();
          if (header_.has_skeleton) {
            if (VTreeNode* skeleton = subject->FindNodeOfType(et::kSkeleton))
              OfferScaling(*skeleton);
          }
          VDataParameter::RemoveUnbound(subject);
        } else {
          stage.Restore();
        }
      }
    }
  }
  if (done) {
    // With both sections declined or absent there is nothing to report: no stamp is noted and the
    // result is false, but no error is shown.
    const bool read = header_.has_muscle_set || header_.has_skeleton;
    // What the file held when the subject's model came from it: a later Save Subject Model can
    // tell whether another report or program has written the file since.
    if (read) model_file_stamps::Note(*subject, path, file_text);
    return read;
  }
  if (report) report->SetModified(modified);
  // Some steps fail without a text of their own, such as a segment node that has no segment data.
  if (error_.empty()) SetError(plat::res::load_string(ids::kModelFileUnspecifiedReadError));
  // Has to come before the shown text is put together, which takes in the line and column. error_
  // gets its box line breaks after that, so the log window receives the text without them.
  NameTheLine(file_text);
  // The log names the file first: a load that runs on its own (a trial imported into a report
  // that keeps a model file for it) says which file it could not take.
  std::string shown = Text(ids::kModelFileNotLoaded, {path}) + "\n" + error_;
  error_ = VDlgParseLog::WithBoxLineBreaks(error_);
  VDlgParseLog(shown).DoModal();
  return false;
}

// ---------------------------------------------------------------- header and model

bool VKinematicModelReader::ReadHeader(const std::string& path,
                                       const VXMLDocumentConstRef& document) {
  if (!VKinematicModelFileInfo::HasModelFileExtension(path)) {
    header_ = VKinematicModelFileInfo();
    return false;
  }
  // The kind comes from the path's ending and is not compared with the root's name, so either root
  // passes under either ending.
  header_ = VKinematicModelFileInfo(VKinematicModelFileInfo::kVersion10,
                                    VKinematicModelFileInfo::HasTemplateExtension(path));
  const VXMLElementConstRef root = document.GetRootElement();
  const SReading reading(*this, root);
  const std::string tag = root.GetTagName();
  if (tag != "KinematicModel" && tag != "KinematicModelTemplate") {
    SetError(Text(ids::kModelFileInvalidRoot, {tag}));
    header_.version = VKinematicModelFileInfo::kNoVersion;
    return false;
  }
  std::string version;
  // Result 2 leaves the version at "1.0"; after any other result the text must be one of the known
  // versions, since the separator of the lists and the mark of an unset T value depend on it.
  if (root.GetAttribute("VERSION", version) != 2) {
    header_.version = VKinematicModelFileInfo::VersionFromText(version);
    if (!header_.IsValid()) {
      SetError(Text(ids::kModelFileInvalidVersion, {version}));
      return false;
    }
  }
  std::vector<VXMLElementConstRef> children;
  header_.has_parameters = root.CollectChildren("Parameters", children) > 0;
  header_.has_skeleton = root.CollectChildren("Skeleton", children) > 0;
  header_.has_marker_set = root.CollectChildren("MarkerSet", children) > 0;
  header_.has_muscle_set = root.CollectChildren("MuscleSet", children) > 0;
  return true;
}

VTreeNode* VKinematicModelReader::FindOrMakeFolder(VTreeNode& subject, uint32_t type) {
  if (VTreeNode* folder = subject.FindNodeOfType(type)) return folder;
  VRef<VTreeNode> folder = MakeRef<VTreeNode>(type);
  subject.AddChild(folder.get(), true);
  return folder.get();
}

bool VKinematicModelReader::ReadModel(VTreeNode& subject, const VXMLElementConstRef& root) {
  // The skeleton carries the rest: without it, or after a "no" to replacing it, neither
  // parameters, markers nor muscles are read, and that counts as success.
  if (!header_.has_skeleton) return true;
  const SReading reading(*this, root);
  std::vector<VXMLElementConstRef> found;
  bool ok = true;
  VTreeNode* parameters = FindOrMakeFolder(subject, et::kSubjectParameters);
  // SIZE and POSITION may name a parameter instead of giving a number, so the parameters have to
  // be in the folder before the skeleton is read. A file without the section is accepted; the
  // folder is made anyway.
  if (root.CollectChildren("Parameters", found) > 0) ok = ReadParameters(*parameters, found[0]);
  if (!ok) return false;

  VTreeNode* skeleton = FindOrMakeFolder(subject, et::kSkeleton);
  // The character data is reused when the skeleton has it and made otherwise, so a repeated load
  // does not add a second one.
  auto* character = dynamic_cast<VDataCharacter*>(skeleton->FindDataOfType(et::kSkeleton));
  if (!character) {
    VRef<VDataCharacter> made = MakeRef<VDataCharacter>();
    skeleton->AddData(made.get());
    character = made.get();
  }
  character->SetName(plat::res::load_string(ids::kRealTimeDisplaySet));
  // Values are read in the absolute form.
  character->SetNormalised(false);
  // A model read anew is not scaled yet.
  character->MarkScaled(false);

  root.CollectChildren("Skeleton", found);
  if (!ReadSkeleton(*character, *skeleton, found[0])) return false;
  if (root.CollectChildren("MarkerSet", found) > 0 &&
      !ReadMarkerSet(*character, *skeleton, found[0])) {
    return false;
  }
  if (header_.has_muscle_set) {
    VTreeNode* muscle_set = FindOrMakeFolder(subject, et::kMuscleSet);
    root.CollectChildren("MuscleSet", found);
    if (!found.empty() && !ReadMuscleSet(subject, *muscle_set, found[0])) return false;
  }
  return true;
}

bool VKinematicModelReader::MissingAttribute(const std::string& element,
                                             const std::string& attribute) {
  SetError(Text(ids::kModelFileMissingAttribute, {element, attribute}));
  return false;
}

// ---------------------------------------------------------------- parameters

bool VKinematicModelReader::ReadParameters(VTreeNode& folder, const VXMLElementConstRef& element) {
  std::vector<VXMLElementConstRef> items;
  element.CollectChildren("Parameter", items);
  for (const VXMLElementConstRef& item : items) {
    const SReading reading(*this, item);
    std::string name;
    if (item.GetAttribute("NAME", name) != 0) return MissingAttribute("Parameter", "NAME");
    auto* parameter = dynamic_cast<VDataParameter*>(folder.FindData(name, false, true));
    if (!parameter) {
      VRef<VDataParameter> made = MakeRef<VDataParameter>(VDouble(), VDouble());
      made->SetName(name);
      folder.AddData(made.get());
      parameter = made.get();
    }
    // A subject measurement keeps its own value: the file's VALUE is not read for it, nor missed
    // when absent.
    if (dynamic_cast<VDataSubjectMeasurement*>(parameter)) continue;
    double value = 0.0;
    if (item.GetDoubleAttribute("VALUE", value) != 0) return MissingAttribute("Parameter", "VALUE");
    // The number goes in as metres with the unit "mm" beside it, 450 as 0.45, and with a variance
    // of 1e20, since no variance is read.
    parameter->SetValueAt(0, std::make_unique<VDouble>(value * kMillimetre, UnitNamed("mm")),
                          std::make_unique<VDouble>(kUnknownVariance, UnitNamed("mm")));
  }
  return true;
}

// ---------------------------------------------------------------- item lists

std::vector<VKinematicModelReader::SItem> VKinematicModelReader::ReadItems(const std::string& text,
                                                                           size_t count) const {
  // Cuts a text into at most count items, each a number or a reference with a factor of 1 or -1.
  // In "2.0" the text "12.5, Knee ,-,Hip" gives 12.5, then "Knee" with the factor 1 (written "
  // Knee "), then "Hip" with -1.
  const char separator = GetSeparator();
  std::vector<SItem> items;
  size_t pos = 0;
  auto skip = [&] {
    while (pos < text.size() && (text[pos] == separator || text[pos] == ' ')) ++pos;
  };
  while (items.size() < count) {
    while (pos < text.size() && text[pos] == separator) ++pos;
    // Remembered before blanks are passed, so that written_name keeps the blanks a name begins
    // with; in the older versions the blank is the separator and is gone already.
    size_t written = pos;
    skip();
    if (pos >= text.size()) break;
    SItem item;
    const char first = text[pos];
    if (ParseNumber(text, pos, item.number)) {
      item.is_number = true;
    } else {
      // A failed number takes its sign with it.
      if (first == '-' || first == '+') {
        // A "-" may be followed by a separator before the name, as in "-,Hip". written steps over
        // that one separator, so that blanks after it stay part of the written name; the name
        // itself starts where skip ends below.
        ++pos;
        written = pos < text.size() && text[pos] == separator ? pos + 1 : pos;
      }
      skip();
      const size_t end = text.find(separator, pos);
      const size_t stop = end == std::string::npos ? text.size() : end;
      // The cut keeps blanks at both ends for an exact lookup first; min stops the length from
      // wrapping should written lie beyond the end.
      item.written_name = text.substr(std::min(written, stop), stop - std::min(written, stop));
      item.name = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
      while (!item.name.empty() && item.name.back() == ' ') item.name.pop_back();
      pos = end == std::string::npos ? text.size() : end;
      item.factor = first == '-' ? -1.0 : 1.0;
    }
    items.push_back(std::move(item));
  }
  return items;
}

std::vector<std::string> VKinematicModelReader::SplitItems(const std::string& text) const {
  // Splits at the separator and drops empty pieces, so "Flex,,Rot" gives two items and not three;
  // a list with an empty label in it comes out short. Blanks inside an item stay in "2.0", where
  // the separator is a comma.
  const char separator = GetSeparator();
  std::vector<std::string> items;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t end = text.find(separator, pos);
    std::string item = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    if (!item.empty()) items.push_back(std::move(item));
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  return items;
}

template <typename Bind>
bool VKinematicModelReader::ReadPosition(const VXMLElementConstRef& element, VTreeNode& subject,
                                         C3Vector& position, Bind&& bind) {
  // Position starts at zero, which is what a caller keeps when POSITION is missing. Otherwise
  // three items are read: a number is taken as millimetres, a reference takes the parameter's
  // value, already in metres, times its factor, and is handed to bind so that the caller can tie
  // the component to the parameter. For "100 Knee 0" with Knee at 0.45 the result is (0.1, 0.45,
  // 0).
  position = C3Vector(0, 0, 0);
  std::string text;
  if (element.GetAttribute("POSITION", text) != 0) return false;
  std::vector<SItem> items = ReadItems(text, 3);
  items.resize(3);  // missing items read as unidentified (empty) references
  for (int component = 0; component < 3; ++component) {
    const SItem& item = items[static_cast<size_t>(component)];
    if (item.is_number) {
      position[component] = item.number * kMillimetre;
      continue;
    }
    // The name with its blanks is tried first, since two parameters may differ in just those; the
    // trimmed name follows.
    VDataParameter* parameter = item.written_name != item.name
                                    ? VDataParameter::FindByName(&subject, item.written_name)
                                    : nullptr;
    if (!parameter) parameter = VDataParameter::FindByName(&subject, item.name);
    if (!parameter) {
      // An unknown name notes the error and ends the loop: this component and the later ones stay
      // 0, and the reading goes on.
      SetError(Text(ids::kModelFileUnidentifiedReference,
                    {element.GetTagName(), "POSITION", item.name}));
      break;
    }
    position[component] = parameter->GetValue() * item.factor;
    bind(*parameter, component, item.factor);
  }
  return true;
}

// ---------------------------------------------------------------- skeleton

bool VKinematicModelReader::ReadSkeleton(VDataCharacter& character, VTreeNode& skeleton,
                                         const VXMLElementConstRef& element) {
  const SReading reading(*this, element);
  std::string name;
  if (element.GetAttribute("NAME", name) != 0) name = "Unknown";
  character.SetSkeletonName(name);
  std::vector<VXMLElementConstRef> segments;
  // The skeleton is one tree, so exactly one segment may stand at its top; the others nest inside
  // it.
  if (element.CollectChildren("Segment", segments) != 1) {
    SetError(Text(ids::kModelFileOnlyChildren, {"Skeleton", "1", "Segment"}));
    return false;
  }
  read_segments_.clear();
  return ReadSegment(character, skeleton, segments[0]);
}

VTreeNode* VKinematicModelReader::FindSegmentNode(VDataCharacter& character,
                                                  const std::string& name) {
  VTreeNode* folder = character.GetParent();
  if (!folder) return nullptr;
  VTreeNode* found = folder->FindNode(name, true);
  return dynamic_cast<VTreeNodeSegment*>(found);
}

bool VKinematicModelReader::ReadSegment(VDataCharacter& character, VTreeNode& parent,
                                        const VXMLElementConstRef& element) {
  const SReading reading(*this, element);
  std::string name;
  if (element.GetAttribute("NAME", name) != 0) return MissingAttribute("Segment", "NAME");
  // The reader does not make segments: a name must match a segment node the skeleton already has.
  auto* node = dynamic_cast<VTreeNodeSegment*>(FindSegmentNode(character, name));
  if (!node) {
    SetError(Text(ids::kModelFileUnknownSegment, {name}));
    return false;
  }
  // A segment named a second time (inside itself, or in a loop through others) would be moved
  // below itself: the skeleton would become a ring that no walk up the tree ever leaves.
  bool inside_itself = false;
  // Starts at the new parent and climbs, so both a segment directly inside itself and a longer
  // loop are seen; read_segments_ catches the name used again in another branch.
  for (const VTreeNode* above = &parent; above && !inside_itself; above = above->GetParent())
    inside_itself = above == node;
  if (inside_itself ||
      std::find(read_segments_.begin(), read_segments_.end(), node) != read_segments_.end()) {
    SetError(Text(ids::kModelFileNonUniqueName, {"Segment", "NAME", name}));
    return false;
  }
  read_segments_.push_back(node);
  // Removing the node from its old parent may drop the last reference to it, so one is held here
  // until it hangs below the new parent.
  VRef<VTreeNode> keep(node);
  if (node->GetParent() != &parent) {
    if (VTreeNode* old_parent = node->GetParent()) old_parent->RemoveChild(node);
    parent.AddChild(node, true);
  }
  // The markers of the previous model go.
  while (node->GetDataCount() > 0) {
    // A removal that is refused ends the loop, which would otherwise run forever on the same first
    // element.
    if (!node->RemoveElement(node->GetData(0))) break;
  }

  auto* segment = dynamic_cast<VDataSegment*>(node->GetSegmentData());
  if (!segment) return false;
  VTreeNode* subject = node->FindAncestorOfType(et::kSubjectData);
  if (!subject) return false;

  // The file says anew what drives the segment: a binding of an earlier model stays no longer.
  VDataParameter::RemoveBindingsOf(segment);
  // SIZE: a number, a parameter reference, or a parameter made for it.
  VDataParameter* size_parameter = nullptr;
  VDoubleGaussian size;
  size.SetUnit(UnitNamed("mm"));
  std::string size_text;
  if (element.GetAttribute("SIZE", size_text) != 0) {
    VTreeNode* folder = FindOrMakeFolder(*subject, et::kSubjectParameters);
    // Without SIZE a parameter named after the segment, "ThighSize" for "Thigh", is made and bound
    // with the factor 1. It starts at 1 m with an unknown variance.
    VRef<VDataParameter> made = MakeRef<VDataParameter>(VDouble(1.0, UnitNamed("mm")),
                                                        VDouble(kUnknownVariance, UnitNamed("mm")));
    made->SetName(name + "Size");
    folder->AddData(made.get());
    made->BindSegmentSize(segment, 1.0);
    size_parameter = made.get();
    size.SetMeanAndVariance(1.0, kUnknownVariance);
  } else {
    size_t pos = 0;
    while (pos < size_text.size() && size_text[pos] == ' ') ++pos;
    double number = 0.0;
    // A number counts if nothing but blanks follows it; "450" is a length, while "2ndToe" is
    // looked up as a parameter although it begins with a digit.
    if (ParseNumber(size_text, pos, number) && IsBlank(size_text.substr(pos))) {
      size.SetMeanAndVariance(number * kMillimetre, kUnknownVariance);
    } else {
      std::string reference = WithoutSpaces(size_text);
      double factor = 1.0;
      if (!reference.empty() && reference[0] == '-') {
        factor = -1.0;
        reference.erase(0, 1);
        // "-", the separator and the name, as the writer writes a factor of -1.
        while (!reference.empty() && reference[0] == GetSeparator()) reference.erase(0, 1);
      }
      // The name as written first: a parameter may be named with a blank at an end, beside
      // one of that name without it.
      std::string written = size_text;
      if (factor < 0) {
        // The same cut as for reference but keeping the blanks: in "2.0", "-,Left Thigh" gives
        // "Left Thigh" here and "LeftThigh" there. One separator is removed and no more, as
        // further blanks may belong to the name.
        written.erase(0, written.find('-') + 1);
        if (!written.empty() && written[0] == GetSeparator()) written.erase(0, 1);
      }
      if (written != reference) size_parameter = VDataParameter::FindByName(subject, written);
      if (!size_parameter) size_parameter = FindParameterWithoutSpaces(*subject, reference);
      if (!size_parameter) {
        SetError(Text(ids::kModelFileUnidentifiedReference, {"Segment", "SIZE", size_text}));
        return false;
      }
      size_parameter->BindSegmentSize(segment, factor);
      const VDouble* variance = size_parameter->GetVariance();
      // A subject measurement counts as exact; another parameter brings its own variance, or 1e20
      // if it has none.
      const bool measured = dynamic_cast<VDataSubjectMeasurement*>(size_parameter) != nullptr;
      size.SetMeanAndVariance(size_parameter->GetValue(), measured ? VDataParameter::kExactVariance
                                                          : variance ? variance->GetValue()
                                                                     : kUnknownVariance);
    }
  }
  segment->SetSize(size, false);

  // POSITION and COVARIANCE.
  C3Vector position;
  ReadPosition(element, *subject, position, [&](VDataParameter& p, int component, double f) {
    p.BindSegmentPosition(segment, component, f);
  });
  C3Matrix covariance = DiagonalMatrix(kUnknownVariance);
  if (element.GetMatrixAttribute("COVARIANCE", covariance, GetSeparator()) == 0) {
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) covariance[i][j] *= kMillimetre * kMillimetre;
    }
  } else {
    covariance = DiagonalMatrix(kUnknownVariance);
  }
  covariance[3] = C3Vector(0, 0, 0);
  segment->SetPosition(VVectorGaussian(VVector(position), VMatrix(covariance)), false);

  // ORIENTATION.
  C3Vector orientation(0, 0, 0);
  if (element.GetVectorAttribute("ORIENTATION", orientation, GetSeparator()) != 0)
    orientation = C3Vector(0, 0, 0);
  segment->SetOrientation(
      VVectorGaussian(VVector(orientation), VMatrix(DiagonalMatrix(kUnknownVariance))), false);

  // BOUNDS: absolute millimetres, as the writer writes them. Without them the box is a tenth of
  // the segment's length either side of its axis and its length along it, in the absolute form
  // the values read take here (the report's form holds them in units of that length).
  const double length = segment->GetSizeRef().GetMean();
  // A length of zero, below zero or not finite would give an empty or turned box, so 1 m is used
  // then. A length of 0.45 gives a box from -0.045 to 0.045 across and from 0 to 0.45 along the
  // third axis.
  const double absolute = length > 0.0 && std::isfinite(length) ? length : 1.0;
  C3Vector lower = Scaled(C3Vector(-0.1, -0.1, 0.0), absolute);
  C3Vector upper = Scaled(C3Vector(0.1, 0.1, 1.0), absolute);
  std::vector<double> bounds;
  if (element.GetNumberListAttribute("BOUNDS", bounds, 6, GetSeparator()) == 0) {
    lower = Scaled(C3Vector(bounds[0], bounds[1], bounds[2]), kMillimetre);
    upper = Scaled(C3Vector(bounds[3], bounds[4], bounds[5]), kMillimetre);
  }
  segment->SetBounds(VVector(lower), VVector(upper));

  // MASS, MASS-CENTRE (mm), INERTIA (kg mm^2), RGB.
  double mass = 1e-12;
  if (element.GetDoubleAttribute("MASS", mass) != 0) mass = 1e-12;
  segment->SetMass(VDouble(mass, UnitNamed("kg")));
  C3Vector centre(0, 0, 0);
  if (element.GetVectorAttribute("MASS-CENTRE", centre, GetSeparator()) != 0)
    centre = C3Vector(0, 0, 0);
  segment->SetMassCentre(VVector(Scaled(centre, kMillimetre)));
  C3Vector inertia(0, 0, 0);
  if (element.GetVectorAttribute("INERTIA", inertia, GetSeparator()) != 0)
    inertia = C3Vector(0, 0, 0);
  segment->SetInertia(VVector(Scaled(inertia, kMillimetre * kMillimetre)));
  C3Vector rgb;
  if (element.GetVectorAttribute("RGB", rgb, GetSeparator()) == 0) {
    segment->SetColour(ColourVector(rgb));
  } else {
    segment->SetColour(ColourToVector(VPreferences::Instance().bone_segment_colour));
  }

  if (!ReadJoint(*node, element)) return false;

  std::vector<VXMLElementConstRef> children;
  element.CollectChildren("Segment", children);
  for (const VXMLElementConstRef& child : children) {
    // This node is the parent of its children, so the nesting of the file becomes the nesting of
    // the tree; a failure anywhere below ends the whole reading.
    if (!ReadSegment(character, *node, child)) return false;
  }
  return true;
}

// ---------------------------------------------------------------- joint

bool VKinematicModelReader::ReadJoint(VTreeNode& segment_node,
                                      const VXMLElementConstRef& segment_element) {
  auto* folder = dynamic_cast<VTreeNodeSegment*>(&segment_node);
  auto* joint = folder ? dynamic_cast<VDataJoint*>(folder->GetJointData()) : nullptr;
  if (!joint) return false;
  // An error found on the way makes the result false but does not end the method, so the joint is
  // filled with defaults where the file fails it; ReadSegment then stops on the result.
  bool result = true;

  struct SKind {
    const char* element;
    int32_t type;
  };
  constexpr SKind kKinds[] = {{"JointDummy", VKinematicJoint::kDummy},
                              {"JointFree", VKinematicJoint::kFree},
                              {"JointBall", VKinematicJoint::kBall},
                              {"JointHinge", VKinematicJoint::kHinge},
                              {"JointHardySpicer", VKinematicJoint::kHardySpicer}};
  VXMLElementConstRef element;
  std::vector<VXMLElementConstRef> found;
  for (const SKind& kind : kKinds) {
    // Kinds are tried in the order of the table, and the first element found decides; further
    // joint elements in the segment are not looked at.
    if (segment_element.CollectChildren(kind.element, found) == 0) continue;
    element = found[0];
    // SetType makes the data per degree of freedom afresh, so it has to come before labels, signs,
    // mean, covariance and T are stored.
    joint->SetType(kind.type);
    break;
  }
  const std::string tag = element.GetTagName();
  const char separator = GetSeparator();
  const SReading reading(*this, element.IsEmpty() ? segment_element : element);
  if (element.IsEmpty()) {
    SetError(Text(ids::kModelFileMissingElement, {"Segment", "Joint"}));
    result = false;
  } else if (joint->GetType() == VKinematicJoint::kHinge) {
    C3Vector axis;
    if (element.GetVectorAttribute("AXIS", axis, separator) == 0) {
      joint->SetAxis(0, axis);
    } else {
      result = MissingAttribute(tag, "AXIS");
    }
  } else if (joint->GetType() == VKinematicJoint::kHardySpicer) {
    std::vector<double> axes;
    if (element.GetNumberListAttribute("AXIS-PAIR", axes, 6, separator) == 0) {
      joint->SetAxis(0, C3Vector(axes[0], axes[1], axes[2]));
      joint->SetAxis(1, C3Vector(axes[3], axes[4], axes[5]));
    } else {
      result = MissingAttribute(tag, "AXIS-PAIR");
    }
  }
  // Read after SetType, since the type decides it: 1 for a hinge, 2 for a hardy-spicer, 3 for a
  // ball. The lists below are sized by it.
  const int32_t n = joint->GetDegreesOfFreedom();
  const size_t count = static_cast<size_t>(n);

  // NAME: the series that drives the joint.
  std::string name;
  element.GetAttribute("NAME", name);
  VTreeNode* subject = segment_node.FindAncestorOfType(et::kSubjectData);
  if (!name.empty()) {
    if (subject) {
      if (auto* series = dynamic_cast<VDataTimeSeries*>(subject->FindData(name, false, true)))
        joint->SetSource(series);
    }
    joint->SetName(name);
  } else {
    joint->SetName(FormatMessageText("%s Joint", {segment_node.GetDisplayName()}));
  }

  // LABELS.
  std::vector<std::string> labels;
  std::string text;
  // A text of separators alone (a joint whose labels were all empty) counts as missing too.
  if (element.GetAttribute("LABELS", text) == 0 &&
      text.find_first_not_of(std::string(" ") + separator) != std::string::npos) {
    labels = SplitItems(text);
    // Too few labels fail the file, yet the list is filled up with empty ones so that it has one
    // per degree of freedom; surplus labels are cut off.
    if (labels.size() < count) {
      SetError(Text(ids::kModelFileBadData, {tag, "LABELS", text}));
      result = false;
    }
    labels.resize(count);
  } else {
    for (int32_t k = 1; k <= n; ++k) {
      // Uses the joint's name, which has to be set before this. For a ball joint "Knee" the
      // preferences are asked about "Knee(1)", "Knee(2)" and "Knee(3)"; where they have no text
      // the label is "0", "1" or "2".
      const std::string variable =
          FormatMessageText("%s(%d)", {joint->GetDisplayName(), std::to_string(k)});
      std::string label =
          VPreferences::Instance().GetComponentDescription(variable, UnitNamed("m"));
      labels.push_back(label.empty() ? std::to_string(k - 1) : label);
    }
  }
  joint->SetLabels(labels);

  // SIGNS.
  std::vector<bool> signs(count, false);
  if (element.GetAttribute("SIGNS", text) == 0) {
    size_t pos = 0;
    for (size_t k = 0; k < count; ++k) {
      while (pos < text.size() && (text[pos] == separator || text[pos] == ' ')) ++pos;
      // Separators between signs are optional, so "+-+" and "+ - +" read alike. Missing or wrong
      // characters fail the file; the signs not reached stay clear.
      if (pos >= text.size() || (text[pos] != '+' && text[pos] != '-')) {
        SetError(Text(ids::kModelFileBadData, {tag, "SIGNS", text}));
        result = false;
        break;
      }
      signs[k] = text[pos++] == '-';
    }
  }
  joint->SetSigns(signs);

  // EULER-ORDER.
  constexpr const char* kOrders[] = {"XYZ", "XZY", "YXZ", "YZX", "ZXY", "ZYX"};
  uint32_t order = VKinematicJoint::kDefaultEulerOrder;
  if (element.GetAttribute("EULER-ORDER", text) == 0) {
    std::string upper = text;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (uint32_t i = 0; i < 6; ++i) {
      if (upper == kOrders[i]) order = i;
    }
  }
  joint->SetEulerOrder(order);

  // POSITION (covariance the identity) and ORIENTATION.
  C3Vector position;
  if (subject) {
    // Old bindings go before ReadPosition makes the new ones; the other way round the new ones
    // would be removed again.
    VDataParameter::RemoveBindingsOf(joint);
    ReadPosition(element, *subject, position, [&](VDataParameter& p, int component, double f) {
      p.BindJointPosition(joint, component, f);
    });
  }
  joint->SetPosition(VVectorGaussian(VVector(position), VMatrix(DiagonalMatrix(1.0))), false);
  C3Vector orientation(0, 0, 0);
  if (element.GetVectorAttribute("ORIENTATION", orientation, separator) != 0)
    orientation = C3Vector(0, 0, 0);
  joint->SetOrientation(
      VVectorGaussian(VVector(orientation), VMatrix(DiagonalMatrix(kUnknownVariance))));

  // MEAN, COVARIANCE, BOUNDS, T. A list shorter than the joint needs keeps the defaults in the
  // places it does not reach.
  auto numbers = [&](const char* attribute, std::vector<double>& out) {
    // Takes the numbers up to the first item that is not one. The result tells whether the
    // attribute is there, not whether it held enough numbers, so the callers check the length.
    out.clear();
    if (element.GetAttribute(attribute, text) != 0) return false;
    for (const SItem& item : ReadItems(text, std::string::npos)) {
      if (!item.is_number) break;
      out.push_back(item.number);
    }
    return true;
  };
  std::vector<double> values;
  std::vector<double> mean(count, 0.0);
  if (numbers("MEAN", values)) {
    for (size_t k = 0; k < count && k < values.size(); ++k) mean[k] = values[k];
  }
  joint->SetMean(mean);
  model_records::Matrix covariance;
  covariance.rows = covariance.columns = static_cast<uint32_t>(count);
  covariance.entries.assign(count * count, 0.0);
  // The default is the identity, stored row by row: for three parameters the ones stand at 0, 4
  // and 8. A shorter list overwrites the beginning and leaves the rest so.
  for (size_t k = 0; k < count; ++k) covariance.entries[k * count + k] = 1.0;
  if (numbers("COVARIANCE", values)) {
    for (size_t k = 0; k < count * count && k < values.size(); ++k)
      covariance.entries[k] = values[k];
  }
  joint->SetCovariance(covariance);
  if (numbers("BOUNDS", values) && values.size() >= 2 * count) {
    // The first half holds the lower bounds, the second the upper ones: "-1 -2 1 2" on a
    // hardy-spicer gives (-1, -2) and (1, 2). A list that is too short leaves the joint's bounds
    // as they were, because SetType does not reset them.
    joint->SetBounds(std::vector<double>(values.begin(), values.begin() + n),
                     std::vector<double>(values.begin() + n, values.begin() + 2 * n));
  }
  if (element.GetAttribute("T", text) == 0 && !text.empty()) {
    std::vector<double> t(count, 0.0);
    std::vector<bool> given(count, false);
    // At most count items are read, so k fits both lists. The mark of an unset value, "?" in "2.0"
    // and "*" before, reads as a name and is passed: "0.1,?,0.3" gives 0.1, 0 and 0.3 with the
    // second not given.
    const std::vector<SItem> items = ReadItems(text, count);
    for (size_t k = 0; k < items.size(); ++k) {
      if (!items[k].is_number) continue;
      t[k] = items[k].number;
      given[k] = true;
    }
    joint->SetT(t, given);
  }
  return result;
}

// ---------------------------------------------------------------- marker set

bool VKinematicModelReader::ReadMarkerSet(VDataCharacter& character, VTreeNode& skeleton,
                                          const VXMLElementConstRef& element) {
  const SReading reading(*this, element);
  std::string name;
  if (element.GetAttribute("NAME", name) == 0) character.SetMarkerSetName(name);
  std::vector<VXMLElementConstRef> found;
  if (element.CollectChildren("Markers", found) > 0 &&
      !ReadMarkers(character, skeleton, found[0])) {
    return false;
  }
  if (element.CollectChildren("Sticks", found) > 0)
    return ReadSticks(character, skeleton, found[0]);
  return true;
}

bool VKinematicModelReader::ReadMarkers(VDataCharacter& character, VTreeNode& skeleton,
                                        const VXMLElementConstRef& element) {
  VTreeNode* holder = character.GetParent() ? character.GetParent() : &skeleton;
  VTreeNode* subject = skeleton.FindAncestorOfType(et::kSubjectData);
  const char separator = GetSeparator();
  std::vector<VXMLElementConstRef> items;
  element.CollectChildren("Marker", items);
  for (const VXMLElementConstRef& item : items) {
    const SReading reading(*this, item);
    std::string name;
    if (item.GetAttribute("NAME", name) != 0) return MissingAttribute("Marker", "NAME");
    // Works as a check for doubled names because ReadSegment has emptied the segments it read;
    // markers of the earlier model would otherwise clash with their own names.
    if (dynamic_cast<VDataMarker*>(holder->FindData(name, false, true))) {
      SetError(Text(ids::kModelFileNonUniqueName, {"Marker", "NAME", name}));
      return false;
    }
    std::string segment_name;
    if (item.GetAttribute("SEGMENT", segment_name) != 0)
      return MissingAttribute("Marker", "SEGMENT");
    VTreeNode* segment_node = FindSegmentNode(character, segment_name);
    if (!segment_node) {
      SetError(Text(ids::kModelFileUnidentifiedReference, {"Marker", "SEGMENT", segment_name}));
      return false;
    }
    VRef<VDataMarker> marker = MakeRef<VDataMarker>();
    segment_node->AddData(marker.get());
    marker->SetName(name);
    marker->SetLabel(name);

    C3Vector position;
    std::string text;
    // Asked for separately, because a marker needs a POSITION, while ReadPosition would pass over
    // a missing one and leave zero.
    if (item.GetAttribute("POSITION", text) != 0) return MissingAttribute("Marker", "POSITION");
    if (subject) {
      ReadPosition(item, *subject, position, [&](VDataParameter& p, int component, double f) {
        p.BindMarkerPosition(marker.get(), component, f);
      });
    }
    C3Matrix covariance;
    // A marker must bring its covariance, unlike a segment, which falls back to an unknown one.
    if (item.GetMatrixAttribute("COVARIANCE", covariance, separator) != 0)
      return MissingAttribute("Marker", "COVARIANCE");
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) covariance[i][j] *= kMillimetre * kMillimetre;
    }
    covariance[3] = C3Vector(0, 0, 0);
    marker->SetPosition(VVectorGaussian(VVector(position), VMatrix(covariance)), false);

    double radius = 0.0;
    if (item.GetDoubleAttribute("RADIUS", radius) == 0) {
      marker->SetRadius(radius * kMillimetre);
    } else {
      // Half the diameter and millimetres to metres in one factor: 25 gives 0.0125.
      marker->SetRadius(VPreferences::Instance().marker_diameter * 0.0005);
    }
    C3Vector rgb;
    if (item.GetVectorAttribute("RGB", rgb, separator) == 0) {
      marker->SetColour(ColourVector(rgb));
    } else {
      marker->SetColour(ColourToVector(VPreferences::Instance().marker_colour));
    }
  }
  return true;
}

bool VKinematicModelReader::ReadSticks(VDataCharacter& character, VTreeNode& skeleton,
                                       const VXMLElementConstRef& element) {
  VTreeNode* holder = character.GetParent() ? character.GetParent() : &skeleton;
  std::vector<VMarkerStick> sticks;
  std::vector<VXMLElementConstRef> items;
  element.CollectChildren("Stick", items);
  for (const VXMLElementConstRef& item : items) {
    const SReading reading(*this, item);
    std::string first, second;
    if (item.GetAttribute("MARKER1", first) != 0) return MissingAttribute("Stick", "MARKER1");
    if (item.GetAttribute("MARKER2", second) != 0) return MissingAttribute("Stick", "MARKER2");
    const bool has_first = dynamic_cast<VDataMarker*>(holder->FindData(first, false, true));
    const bool has_second = dynamic_cast<VDataMarker*>(holder->FindData(second, false, true));
    if (!has_first || !has_second) {
      // The text names the end that was not found, the first if both are missing. The stick is
      // left out and the reading goes on, so the model still loads with the sticks that remain.
      SetError(Text(ids::kModelFileUnidentifiedReference,
                    {"Stick", has_first ? "MARKER2" : "MARKER1", has_first ? second : first}));
      continue;
    }
    C3Vector rgb;
    if (item.GetVectorAttribute("RGB", rgb, GetSeparator()) == 0) {
      sticks.emplace_back(first, second, ColourVector(rgb));
    } else {
      sticks.emplace_back(first, second);
    }
  }
  character.SetSticks(sticks);
  return true;
}

// ---------------------------------------------------------------- scaling

void VKinematicModelReader::OfferScaling(VTreeNode& skeleton) {
  auto* character = dynamic_cast<VDataCharacter*>(skeleton.FindDataOfType(et::kSkeleton));
  if (!character) return;
  // The values read are absolute.
  character->MarkAbsolute();
  VKinematicModelScaler scaler(&skeleton);
  // A trial in which no segment of the model has a measured pose gives nothing to scale to:
  // the model is taken as read, without a question.
  const bool asked =
      scaler.HasPosesToFit() &&
      (VPreferences::Instance().auto_scale_kinematic_models != 0 ||
       plat::prompt::message_box(ids::kModelScaleQuestion, {}, plat::prompt::kYesNo,
                                 plat::prompt::kIconQuestion) == plat::prompt::kAnswerYes);
  if (!asked) {
    // The model takes the normalised form that a model in a report holds.
    character->SetNormalised(true);
    return;
  }
  if (scaler.Scale()) {
    // The parameters are updated while the model is in the absolute form, in which their lengths
    // in metres fit its sizes and positions; the normalised form a report holds is taken last.
    // Swapping these steps would mix metres with fractions of a segment's length.
    character->SetNormalised(false);
    VDataParameter::UpdateAllInSubject(&skeleton, false);
    character->SetNormalised(true);
  } else {
    // The scaling put the model back as it was read, in the normalised form.
    plat::prompt::message_box(ids::kModelScaleFailed, {}, plat::prompt::kOk,
                              plat::prompt::kIconWarning);
  }
}
