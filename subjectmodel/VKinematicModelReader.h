#pragma once
// Loads a subject model file (".qsk" model or ".qst" template, XML) into the Subject Data node
// of a trial: the subject's named parameters, the skeleton (the segments the subject already
// has, nested as the file nests them, with their joints), the model markers and the sticks.
// The muscle set is read by its own section (ReadMuscleSet). Segments are never made: the file
// updates the segments the subject has.
//
// Units: the file holds millimetres (square millimetres for position covariances, kg mm^2 for
// inertia), radians and kilograms; the model holds metres, radians and kilograms. The values
// read are the model's absolute form; when the load is done the model is switched to the
// normalised form every model in a report holds.
//
// A load is all or nothing: the file is first read into copies of the subject's model folders
// that stand in their places (VModelFileStage), and only a file read whole there is read into
// the subject's own folders; a refused file leaves them, and all that follows them, as they were.
// Every number of the file is finite and within +-1e30 (kLargestNumber), or the file is refused
// before anything is asked. The error text of the last message, headed by the line and column of
// the element it concerns ("Error at line L, column C"), is shown in the parse-log dialog
// (VDlgParseLog) when the load fails.
//
// One reader serves one load. User-interface thread only; loads do not overlap.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/C3Vector.h"
#include "foundation/VXMLElementConstRef.h"
#include "subjectmodel/VKinematicModelFileInfo.h"

class VData;
class VDataCharacter;
class VDataParameter;
class VTreeNode;
class VXMLDocumentConstRef;

class VKinematicModelReader {
 public:
  VKinematicModelReader() = default;

  // True when the file was merged and held a skeleton or a muscle set that the person let
  // through. `update` chooses the question's wording ("Update %s?" instead of "Replace %s?") and
  // lets the preference "Automatically Update Kinematic Models with Files" answer it.
  bool Load(const std::string& path, VTreeNode* node, bool update);

  const std::string& GetErrorText() const { return error_; }
  const VKinematicModelFileInfo& GetHeader() const { return header_; }
  char GetSeparator() const { return header_.GetSeparator(); }

  // --- sections; each answers true on success and leaves its message in the error text
  bool ReadHeader(const std::string& path, const VXMLDocumentConstRef& document);
  bool ReadModel(VTreeNode& subject, const VXMLElementConstRef& root);
  bool ReadParameters(VTreeNode& folder, const VXMLElementConstRef& element);
  bool ReadSkeleton(VDataCharacter& character, VTreeNode& skeleton,
                    const VXMLElementConstRef& element);
  bool ReadSegment(VDataCharacter& character, VTreeNode& parent,
                   const VXMLElementConstRef& element);
  bool ReadJoint(VTreeNode& segment_node, const VXMLElementConstRef& segment_element);
  bool ReadMarkerSet(VDataCharacter& character, VTreeNode& skeleton,
                     const VXMLElementConstRef& element);
  bool ReadMarkers(VDataCharacter& character, VTreeNode& skeleton,
                   const VXMLElementConstRef& element);
  bool ReadSticks(VDataCharacter& character, VTreeNode& skeleton,
                  const VXMLElementConstRef& element);
  // The muscle models, wrap objects and muscles of the file into the Muscle Set folder. Models,
  // wrap objects and muscles are updated by name, missing ones made. A wrap object's name in a
  // file is its name without spaces (the writer's rule): a wrap object is found by that form of
  // its name, so a file read again updates the wrap objects it wrote.
  bool ReadMuscleSet(VTreeNode& subject, VTreeNode& muscle_set, const VXMLElementConstRef& element);
  bool ReadMuscleModel(VTreeNode& muscle_set, const VXMLElementConstRef& element);
  // The points of one curve, keyed by abscissa (a repeated abscissa keeps its first ordinate).
  bool ReadCurvePoints(const std::string& abscissa, const std::string& ordinate,
                       const VXMLElementConstRef& element,
                       std::vector<std::pair<double, double>>& points);
  bool ReadWrapObjects(VDataCharacter& character, VTreeNode& subject, VTreeNode& muscle_set,
                       const VXMLElementConstRef& element);
  bool ReadMuscles(VDataCharacter& character, VTreeNode& muscle_set,
                   const VXMLElementConstRef& element);
  // Marks the character as holding its absolute values, offers the scaling of the model, and
  // switches it to the normalised form.
  void OfferScaling(VTreeNode& skeleton);

  // --- attribute lists of the version's separator
  // One item of a POSITION, T or SIZE list: a number, or a parameter's name with the sign that
  // stood before it.
  struct SItem {
    bool is_number = false;
    double number = 0.0;
    std::string name;
    // The name as the text holds it, blanks at its ends and all (the writer puts exactly one
    // separator after a sign): a parameter may be named with a blank at an end.
    std::string written_name;
    double factor = 1.0;
  };
  // Up to `count` items; fewer when the text ends.
  std::vector<SItem> ReadItems(const std::string& text, size_t count) const;
  // Items split at the separator alone (labels, names).
  std::vector<std::string> SplitItems(const std::string& text) const;

  // Records a message: it replaces the error text, and concerns the element being read.
  void SetError(const std::string& text);

  // The largest magnitude a number of a model file may have. Model files hold millimetres,
  // kilograms and radians of a body, and unknown variances of 1e20 square metres (written
  // as 1e26 square millimetres); a larger number is no measure, and its square or its sum with
  // another overflows to infinity, which no file can hold.
  static constexpr double kLargestNumber = 1e30;
  // Refuses, with its message, a number of a numeric attribute that is not finite ("inf",
  // "nan", or beyond what a double holds) or lies beyond kLargestNumber (FindBadNumber). True
  // when all are good.
  bool CheckNumbers(const VXMLElementConstRef& root);

 private:
  // Reads a POSITION list of three items into `position` (metres), binding references with
  // `bind(parameter, component, factor)`. An unidentified reference records its message and
  // ends the list. False when the attribute is missing.
  template <typename Bind>
  bool ReadPosition(const VXMLElementConstRef& element, VTreeNode& subject, C3Vector& position,
                    Bind&& bind);
  VTreeNode* FindSegmentNode(VDataCharacter& character, const std::string& name);
  VTreeNode* FindOrMakeFolder(VTreeNode& subject, uint32_t type);
  bool MissingAttribute(const std::string& element, const std::string& attribute);

  // While an element is read, the messages recorded concern it.
  struct SReading {
    SReading(VKinematicModelReader& reader, const VXMLElementConstRef& element);
    ~SReading();
    SReading(const SReading&) = delete;
    SReading& operator=(const SReading&) = delete;
    VKinematicModelReader& reader;
  };
  friend struct SReading;
  // The reading again from the start (a file read into copies, then into the folders).
  void Restart();
  // "Error at line L, column C" and a line end before the error text, for the element the
  // message concerns, counted in the file's text.
  void NameTheLine(const std::string& file_text);

  std::string error_;
  VXMLElementConstRef error_element_;
  std::vector<VXMLElementConstRef> reading_;
  VKinematicModelFileInfo header_;
  // The segment folders the skeleton section has read so far: a file names each only once.
  std::vector<const VTreeNode*> read_segments_;
};

// "Left" when the name begins, ignoring case, with "Left" or "L"; "Right" when it begins with
// "Right" or "R" (tested in the order Left, Right, L, R); else empty.
std::string SideFromName(const std::string& name);

// The first number, in document order from `root`, of a numeric attribute that is not finite
// or lies beyond VKinematicModelReader::kLargestNumber: its element, attribute and text. Items
// are split at white space, commas and the separator; names in item lists are passed over.
struct SBadNumber {
  VXMLElementConstRef element;
  std::string attribute;
  std::string word;
};
bool FindBadNumber(const VXMLElementConstRef& root, char separator, SBadNumber& out);

// A wrap object's name as model files hold it: every space removed.
std::string WrapObjectFileName(const std::string& name);

// Resolves a model file's name: a name that is no model file's (VKinematicModelFileInfo) gets
// the header's extension; a missing file is asked for with the open-file dialog when
// `prompt` is set. True when a file to read was chosen; the path is updated in place.
bool FindKinematicModelFile(VKinematicModelReader& reader, std::string& path,
                            const VKinematicModelFileInfo& header, bool prompt);

// "Quelm Skeleton Template (*.qst)|*.qst|Quelm Skeleton (*.qsk)|*.qsk|" from the string table.
std::string KinematicModelFileFilter();
