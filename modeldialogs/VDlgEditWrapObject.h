#pragma once
// "Add/Edit Wrap Object" (dialog 256): the modeless editor of a wrap object. It writes straight
// into the wrap object (name, attachment point, segment, kind, placement, constraint point and
// active ranges), so that the workspace follows; OK, Cancel and "Preview" are those of
// VDlgNonModal.
//
// The kind decides what the 3 x 3 grid means: a cylinder's major axis (row X), length (row Y)
// and radius (row Z); a sphere's radius (row X); an ellipsoid's three axes; nothing for a
// point. A number is read and checked when the person leaves its field, and again before OK and
// "Preview" apply: a value that is no number or lies beyond +-1e12, a too small vector, or a
// radius or length not above zero is refused with its message (the focused field gets its
// previous value back) and changes nothing; an accepted one rebuilds the wrap object's
// placement. A change of kind shows the new kind's defaults. OK without a segment is refused
// with its message, and the editor stays open on the segment list.
//
// User-interface thread only.

#include <array>

#include "datamodel/VMatrix.h"
#include "views/VDlgNonModal.h"

class VDataWrapObject;

class VDlgEditWrapObject : public VDlgNonModal {
 public:
  static constexpr uint32_t kTemplateId = 256;
  static constexpr int32_t kNameControl = 1077;
  static constexpr std::array<int32_t, 3> kOriginControls = {1358, 1360, 1363};
  static constexpr int32_t kSegmentControl = 1356;
  static constexpr int32_t kKindControl = 1357;
  // Rows X, Y, Z of the grid, three columns each.
  static constexpr std::array<std::array<int32_t, 3>, 3> kGridControls = {
      {{1359, 1364, 1365}, {1361, 1366, 1368}, {1362, 1367, 1369}}};
  static constexpr std::array<int32_t, 3> kRowLabels = {1224, 1027, 1226};
  static constexpr std::array<int32_t, 3> kConstraintControls = {1374, 1375, 1377};
  static constexpr int32_t kConstraintLabel = 1393;
  static constexpr int32_t kRangeListControl = 1406;
  static constexpr int32_t kAddRangeControl = 1378;
  static constexpr int32_t kDeleteRangeControl = 1379;
  static constexpr int32_t kEditRangeControl = 1380;
  static constexpr double kLimit = 1e12;
  static constexpr double kEpsilon = 2.220446049250313e-16;

  using Grid = std::array<std::array<double, 3>, 3>;

  VDlgEditWrapObject(VDataWrapObject& wrap, VTreeNode& subject,
                     plat::Handle parent = plat::kNullHandle);

  VDataWrapObject& GetWrapObject() const;
  const Grid& GetGrid() const { return grid_; }
  // The defaults a kind shows when the person turns to it.
  static Grid DefaultGrid(int32_t kind);
  // The placement's axis rows for the kind from the grid (the translation is the matrix's).
  static C3Matrix AxesFromGrid(int32_t kind, const Grid& grid, const C3Matrix& current,
                               double envelope_millimetres);

  // Reads and checks the fields (a refused one keeps the editor as it was) before applying.
  bool Apply() override;

 protected:
  // Reads the fields and checks the grid for the kind; false when busy, when a value is
  // refused, or when the grid fails its check (told to the person).
  virtual bool ReadFields();

  bool on_init_dialog() override;
  void do_data_exchange(plat::dlg::DataExchange& dx) override;
  bool on_command(uint32_t id, uint16_t code, plat::Handle control) override;
  void on_ok() override;
  // What the editor changed, kept with OK, is a change of the report that holds the element.
  void ApplyOnOk() override;
  bool IsNewElement() const override;

 private:
  bool ReadAndCheckFields();
  void ShowKind(int32_t kind);
  void ShowGrid();
  void GridChanged();
  // The wrap object's placement and constraint point from the fields read last.
  void RebuildPlacement();
  void KindChanged();
  void FillRanges();
  void AddRange();
  void EditRange();
  void DeleteRange();

  Grid grid_{};
  std::array<double, 3> origin_{};
  std::array<double, 3> constraint_{};
  int32_t shown_kind_ = 0;
  bool busy_ = false;
  bool reading_ = false;
  // The number field typed in last.
  plat::Handle last_edited_ = plat::kNullHandle;
};
