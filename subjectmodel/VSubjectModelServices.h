#pragma once
// What the subject model's nodes ask of the 3-D workspace and of the report shell: the
// workspace visuals of a character and of a segment, the refresh of a character's visual after
// the model was edited, a redraw of the active report's views, and the editor of a subject
// measurement's legal range. The 3-D scene and the shell
// install their services at start-up; until then no visual is made and refreshes do nothing.
//
// User-interface thread only.

#include <cstdint>
#include <string>

#include "foundation/C3Matrix.h"
#include "prefstore/SRange.h"

class IElementEditor;
class VData;
class VDataCharacter;
class VDataMuscle;
class VDataWrapObject;
class VDataSegment;
class VDataTimeMKRDisplaySet;
class VTreeNode;
class VVisual;

// What a display set's appearance sheet edits: the sticks page (shape, thickness mode, absolute
// and relative thickness, length fraction) and the segments page (shape and mesh file).
struct SDisplaySetAppearance {
  std::string title;
  int32_t stick_shape = 0;
  int32_t stick_mode = 0;
  double absolute = 0.0;
  double relative = 0.0;
  double fraction = 1.0;
  int32_t segment_shape = 0;
  std::string mesh_file;
};

// What a segment's "Segment Type" dialog edits: the shape, the mesh file and the mesh's name, and
// the turn that places the mesh in the segment.
struct SSegmentAppearance {
  int32_t shape = 0;
  std::string mesh_file;
  std::string mesh_name;
  C3Matrix rotation;
};

// Opens the modeless editors of muscles and wrap objects; the model-building dialogs install one
// at start-up. Without one no editor opens.
class VModelEditorOpener {
 public:
  virtual ~VModelEditorOpener() = default;
  // The open editor for the element under the subject folder; null when its window could not
  // be made.
  virtual IElementEditor* OpenMuscleEditor(VDataMuscle& muscle, VTreeNode& subject) = 0;
  virtual IElementEditor* OpenWrapObjectEditor(VDataWrapObject& wrap, VTreeNode& subject) = 0;
  // The modal "Segment Type" dialog and a display set's appearance sheet; false when the person
  // cancelled or the dialog is not there.
  virtual bool EditSegmentAppearance(SSegmentAppearance&) { return false; }
  virtual bool EditDisplaySetAppearance(SDisplaySetAppearance&) { return false; }
};

class VSubjectModelServices {
 public:
  virtual ~VSubjectModelServices() = default;

  // The workspace visual of the whole model, in a group named after the path of the
  // character's folder, added to the parent; null when none is made.
  virtual VVisual* CreateCharacterVisual(VDataCharacter& character, VVisual* parent);
  // The workspace visual of one segment, placed in its subject's display set or in a new
  // character visual; null when none is made.
  virtual VVisual* CreateSegmentVisual(VDataSegment& segment, VVisual* parent);
  // The workspace visuals of a muscle (a tube along its path) and of a wrap object, added to
  // the parent; null when none is made.
  virtual VVisual* CreateMuscleVisual(VDataMuscle& muscle, VVisual* parent);
  virtual VVisual* CreateWrapObjectVisual(VDataWrapObject& wrap, VVisual* parent);
  // The workspace visual of a marker-based centre of mass; null when none is made.
  virtual VVisual* CreateCentreOfMassVisual(VData& centre, VVisual* parent);
  // The first character visual that observes the node re-reads the model.
  virtual void RefreshCharacterVisual(VDataCharacter& character);
  // The workspace visual of a marker set's display set, added to the parent; null when none is
  // made.
  virtual VVisual* CreateMarkerSetVisual(VDataTimeMKRDisplaySet& set, VVisual* parent);
  // The appearance sheet of a display set and the segment dialog, filled with the settings and
  // answering the person's choice; false when the person cancelled. The defaults ask the
  // editor opener the model dialogs installed.
  virtual bool EditDisplaySetAppearance(SDisplaySetAppearance& settings);
  virtual bool EditSegmentAppearance(SSegmentAppearance& settings);
  // The active report's clock announces a time change, so that its views redraw; nothing
  // without an open report.
  virtual void NotifyActiveTimeChanged();
  // Lets the person edit the legal range of a subject measurement whose value lies outside it
  // (the preferences' range editor); a range without a value when the person declined. The
  // default declines.
  virtual SRange EditMeasurementRange(const std::string& name, double value);

  // The services in force.
  static VSubjectModelServices& Get();
  // Installs services (not owned); null restores the defaults.
  static void Install(VSubjectModelServices* services);
  // Installs the opener of the muscle and wrap-object editors (not owned); null leaves none.
  static void InstallEditorOpener(VModelEditorOpener* opener);
  static VModelEditorOpener* GetEditorOpener();
};

// Installs services for a scope and restores the previous ones after it.
class ScopedSubjectModelServices {
 public:
  explicit ScopedSubjectModelServices(VSubjectModelServices& services);
  ~ScopedSubjectModelServices();
  ScopedSubjectModelServices(const ScopedSubjectModelServices&) = delete;
  ScopedSubjectModelServices& operator=(const ScopedSubjectModelServices&) = delete;

 private:
  VSubjectModelServices* previous_;
};
