#pragma once
// The visualisers: each turns a command the person chose on a selection of report-tree elements
// into something shown in the active report: traces in a graph view (often after giving the
// data a derived-data function), objects in the workspace, movies, web pages and rich-text
// documents in their views, event contexts in the time bar, and text fields or a table of
// values in the report's text. There is one visualiser per target kind; the data bar makes the
// one that belongs to a command (ForCommand), hands it the command and the selection, and lets
// it go. The 3-D visuals call the graph visualiser directly for their measuring commands.
//
// Every element reaches its view through the report frame's VisualiseData, which finds or makes
// a view of the kind.
//
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <vector>

class VDataBarElement;

class VVisualiseData {
 public:
  using Selection = std::vector<VDataBarElement*>;

  virtual ~VVisualiseData() = default;
  // Shows the selection (in the order the person selected it) as the command asks.
  virtual void Visualise(uint32_t command, const Selection& selection) = 0;
  virtual bool Reserved(uint32_t) { return false; }

  // The visualiser of a data-bar command; null for a command that visualises nothing.
  static std::unique_ptr<VVisualiseData> ForCommand(uint32_t command);
  // Whether a command can act on that many selected elements: "Moment" needs two, the time-bar
  // commands one, every other command one or more.
  static bool CanVisualise(uint32_t command, size_t selected);
};

class VVisualiseDataGraph : public VVisualiseData {
 public:
  // Commands of the measuring and muscle menus.
  static constexpr uint32_t kShowAngles = 33196;
  static constexpr uint32_t kEulerFirst = 33368;  // XYZ, XZY, YZX, YXZ, ZXY, ZYX
  static constexpr uint32_t kEulerLast = 33373;
  static constexpr uint32_t kDistanceBetween = 33201;
  static constexpr uint32_t kAddToGraph = 33203;
  static constexpr uint32_t kProjectedAngles = 33375;
  static constexpr uint32_t kDistanceFromOrigin = 33376;
  static constexpr uint32_t kAngleBetween = 33377;
  static constexpr uint32_t kMoment = 33382;
  static constexpr uint32_t kMassCentreAll = 33331;
  static constexpr uint32_t kMassCentreX = 33332;
  static constexpr uint32_t kShowAllCurves = 33320;
  static constexpr uint32_t kMomentFirst = 59400;
  static constexpr uint32_t kMomentArmFirst = 60200;
  static constexpr uint32_t kMuscleLast = 60999;

  void Visualise(uint32_t command, const Selection& selection) override;
};

class VVisualiseDataWorkspace : public VVisualiseData {
 public:
  void Visualise(uint32_t command, const Selection& selection) override;
};

class VVisualiseDataTimebar : public VVisualiseData {
 public:
  static constexpr uint32_t kShowContext = 32850;
  static constexpr uint32_t kDisplayContexts = 33195;
  void Visualise(uint32_t command, const Selection& selection) override;
};

class VVisualiseDataMovie : public VVisualiseData {
 public:
  void Visualise(uint32_t command, const Selection& selection) override;
};

class VVisualiseDataText : public VVisualiseData {
 public:
  static constexpr uint32_t kDisplayValue = 32840;
  static constexpr uint32_t kInsertTable = 33138;
  static constexpr uint32_t kInsertName = 33179;
  static constexpr uint32_t kInsertDbFields = 33227;
  void Visualise(uint32_t command, const Selection& selection) override;
};

class VVisualiseDataHTML : public VVisualiseData {
 public:
  void Visualise(uint32_t command, const Selection& selection) override;
};

class VVisualiseDataRTF : public VVisualiseData {
 public:
  void Visualise(uint32_t command, const Selection& selection) override;
};
