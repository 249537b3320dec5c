#pragma once
// Writes the kinematic model held under a trial's Subject Data node as a subject model file
// (".qsk" model or ".qst" template, XML): the parameters that drive the model, the skeleton with
// its joints, the marker set with its sticks, and the muscle set (WriteMuscleSet). The model is
// written in its absolute form (a normalised model is converted as it is written; the model
// itself is not changed), in millimetres (square millimetres for position covariances,
// kg mm^2 for inertia), radians and kilograms; the reader takes every value back as written.
//
// The file is replaced whole or not at all (VXMLSerializer): a save that fails leaves the old
// file as it was and shows its error text in the parse-log dialog (VDlgParseLog). A file holds
// one root segment, so a skeleton with several is not written (the text says how to make one
// the root); a wrap object or muscle that has lost its segment is left out, since the reader
// would refuse the whole file over it.
//
// The file is written in the version the caller gives, except that a model whose list items
// hold a blank (joint labels, names of parameters that positions refer to) is written in version
// "2.0", whose lists are separated by commas: the blank-separated versions cannot hold such an
// item, and would read it back as two.
//
// One writer serves one save. User-interface thread only.

#include <string>
#include <utility>
#include <vector>

#include "foundation/VXMLDocumentRef.h"
#include "foundation/VXMLElementRef.h"
#include "subjectmodel/VKinematicModelFileInfo.h"

class C3Matrix;
class C3Vector;
class VData;
class VDataCharacter;
class VDataJoint;
class VDataMarker;
class VDataParameter;
class VTreeNode;

class VKinematicModelWriter {
 public:
  VKinematicModelWriter() = default;

  // True when the file was written. False without a message when the node has no Subject Data
  // node, Skeleton folder or model.
  bool Save(const std::string& path, VTreeNode* node, const VKinematicModelFileInfo& header);
  // The document Save writes, built without writing it (the root's children for the subject);
  // an empty reference when the node holds no model.
  VXMLDocumentRef BuildDocument(VTreeNode* node, const VKinematicModelFileInfo& header);

  const std::string& GetErrorText() const { return error_; }
  char GetSeparator() const { return header_.GetSeparator(); }

  // --- sections; each answers true when every element was appended and every kind known
  bool WriteModel(VDataCharacter& character, VTreeNode& subject, VXMLDocumentRef& document,
                  VXMLElementRef& root);
  bool WriteParameters(VTreeNode& folder, VXMLDocumentRef& document, VXMLElementRef& root);
  bool WriteSkeleton(VDataCharacter& character, VTreeNode& skeleton, VXMLDocumentRef& document,
                     VXMLElementRef& root);
  bool WriteSegment(VDataCharacter& character, VTreeNode& segment_node, VXMLDocumentRef& document,
                    VXMLElementRef& parent, VXMLElementRef& markers);
  bool WriteJoint(VDataJoint& joint, VXMLDocumentRef& document, VXMLElementRef& segment);
  bool WriteMarker(VDataMarker& marker, VTreeNode& holder, VXMLDocumentRef& document,
                   VXMLElementRef& markers);
  bool WriteSticks(VDataCharacter& character, VXMLDocumentRef& document,
                   VXMLElementRef& marker_set);
  // The muscle models, wrap objects and muscles of the Muscle Set folder.
  bool WriteMuscleSet(VDataCharacter& character, VTreeNode& muscle_set, VXMLDocumentRef& document,
                      VXMLElementRef& root);
  bool WriteMuscleModels(VTreeNode& muscle_set, VXMLDocumentRef& document, VXMLElementRef& element);
  bool WriteCurvePoints(const std::vector<std::pair<double, double>>& points, const char* abscissa,
                        VXMLDocumentRef& document, VXMLElementRef& curve);
  // Each wrap object under its name without spaces, the form the reader finds it by.
  bool WriteWrapObjects(VTreeNode& muscle_set, VXMLDocumentRef& document, VXMLElementRef& element);
  bool WriteMuscles(VTreeNode& muscle_set, VXMLDocumentRef& document, VXMLElementRef& element);

  // --- attribute texts of the version
  // A number: 15 significant digits.
  static std::string Number(double value);
  // Numbers of a fixed count: with the blank separator each followed by a blank; otherwise
  // joined by the separator.
  std::string Numbers(const std::vector<double>& values) const;
  // Items joined by the separator.
  std::string Items(const std::vector<std::string>& items) const;
  // A parameter reference: the name, or "-", the separator and the name for a factor of -1.
  std::string Reference(const VDataParameter& parameter, double factor) const;
  // Notes an item of a list (a label, a name) that holds the separator between the items.
  void NoteItem(const std::string& item) const;

 private:
  VXMLElementRef Append(VXMLDocumentRef& document, VXMLElementRef& parent, const char* name,
                        bool& ok);

  std::string error_;
  VKinematicModelFileInfo header_;
  // While a document is built: whether the model is normalised, the size of the segment whose
  // children are written, and the factor of the segment whose joint and markers are written.
  bool normalised_ = false;
  double parent_size_ = 1.0;
  double own_scale_ = 1.0;
  // Whether an item of a list written so far holds the separator between the items.
  mutable bool item_holds_separator_ = false;
};
