#pragma once
// A time series whose values are computed, frame by frame, from an expression over the data of
// its subject: virtual points made from markers, constants, time-dependent scalars, segments and
// the functions CHORD, NORM and PERP. The object keeps the text and the parsed chain
// (VExpressionServices.h: the language belongs to derived data), takes its time base from the
// first time series the expression reads (else from the subject's first trajectory), places
// itself in a folder of its element type inside the subject's "Calculated" folder on its first
// accepted edit, and travels inside reports and as one line of a subject's script file.
//
// An expression never reads itself, directly or through other expression values: such a text is
// refused when it is made, and one read with a report gives no value, so that values never hear
// each other's changes in a loop.
//
// No values are stored: the time range, the time unit and the bounds of the series describe the
// computed values. The time unit is the source series' own unit, of which the object holds a use,
// so it stays valid when the source goes.
//
// Record: the whole time-series record first, then version byte 2, the expression, the kind
// (u32; version 1 has none). Reading drops the parsed chain and clears the not-yet-placed flag.
//
// Script line: "%d %s = %s\n" with the element type of the object's folder, its name and its
// expression, in Windows-1252.
//
// User-interface thread only.

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/VDataTimeSeries.h"

class VExpressionChain;

class VDataExpressionValue : public VDataTimeSeries {
 public:
  static constexpr uint8_t kOwnRecordVersion = 2;

  // Commands of the subject's "Add" menu that make expression values; the kind refines the
  // editor an object opens.
  static constexpr uint32_t kKindVirtualMarker = 33214;
  static constexpr uint32_t kKindSegment = 33297;
  static constexpr uint32_t kKindChord = 33298;
  static constexpr uint32_t kKindNorm = 33299;
  static constexpr uint32_t kKindPerp = 33300;
  static constexpr uint32_t kKindConstant = 33301;
  static constexpr uint32_t kKindScalar = 33302;
  // The edit entry of the context menu.
  static constexpr uint32_t kCommandEditExpression = 33303;
  // Data changed, sent with a pointer hint naming the object.
  static constexpr int kCodeDataChanged = 45;

  explicit VDataExpressionValue(std::string expression = {});

  const std::string& GetExpression() const { return expression_; }
  // Stores the text and drops the parsed chain, without parsing.
  void SetExpressionText(std::string expression);
  // The command of the subject's "Add" menu that made the object (0 for scripts and files).
  uint32_t GetKind() const { return kind_; }
  void SetKind(uint32_t kind) { kind_ = kind; }
  bool IsNotYetPlaced() const { return not_yet_placed_ != 0; }
  bool IsParsed() const { return chain_ != nullptr; }
  bool IsTimeVarying() const { return time_varying_ != 0; }
  VExpressionChain* GetChain() const { return chain_.get(); }

  // The subject, name and expression as they were when the editor opened; the editor edits the
  // two texts.
  struct SNameParts {
    VTreeNode* subject = nullptr;
    std::string name;
    std::string expression;
  };
  SNameParts& GetEditRecord() { return edit_; }

  // Parses the text against the subject of the node (else of the object's parent) and takes the
  // time base of the source series; with refresh every data object of the subject is
  // invalidated and the clock ticked. 1 on success (also when already parsed), 0 otherwise; a
  // parse error is shown as "Error: %s".
  int ParseExpression(const std::string& expression, VTreeNode* node, bool refresh);
  // The series that gives the object its time base, or null.
  VDataTimeSeries* FindSourceSeries(VTreeNode* node);
  // Drops the parsed chain, stores the text and parses it with refresh.
  int SetExpression(const std::string& expression, VTreeNode* node);
  // Validates and applies an edit of the name and expression against the node: an empty name or
  // one another object of the node has is refused (the texts are kept, but the object is neither
  // placed nor announced). A new object is placed on its first accepted edit. Always true.
  bool Rename(const std::string& name, const std::string& expression, VTreeNode* node);
  // Whether Rename would refuse the name against the node; when so, the person has been told
  // why (the same message Rename gives).
  bool RefuseName(const std::string& name, VTreeNode* node) const;
  // Whether the expression, parsed against the node's subject, reads this object back (itself,
  // or another expression value that reads it, at any depth); when so, the person has been told
  // through which values, this one under the name given. A text that does not parse is not
  // refused here: parsing it tells why.
  bool RefuseExpression(const std::string& name, const std::string& expression, VTreeNode* node);
  // Writes the object's script line; nothing without a stream.
  void ExportScriptLine(std::ostream* file) const;
  // Reads one script line into the object and answers its element type; 0 at the end of the
  // file (the object unchanged) or without a file (element type set to 0).
  uint32_t ImportScriptLine(std::istream* file);

  // The own time unit: the source series' unit once parsed (parsing first when there is neither
  // a unit nor a chain); may be null.
  VUnit* GetOwnTimeUnit() const;

  // --- element and data operations
  int Update(int code, VHint* hint) override;
  void BuildContextMenu(plat::menu::Menu& menu) override;
  // Workspace (kind 1): a marker for a point, a segment for a transform, in a container named
  // after the object's folder; graph (kind 2): a graph trace, or a scrolling trace for live
  // data.
  VVisual* CreateVisual(uint32_t view_kind, VVisual* parent) override;
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;
  bool HasNoObservers() const override;
  std::string GetClassName() const override { return "VDataExpressionValue"; }
  // The element's description with the data origin and the subject, without sample counts.
  std::string GetDescription() const override;
  // first: the subject folder (VTreeNode*); second: non-zero when the edit was accepted.
  void EndEdit(intptr_t first, intptr_t second) override;
  // first: the folder (VTreeNode*, else the parent is used); second: the caller's extra
  // argument. 1 when an editor opened.
  int Edit(intptr_t first, intptr_t second) override;
  VRef<VDataBarElement> CreateInstance() const override;
  int32_t GetValueCount() const override;
  // The folder of the object's element type inside the node's "Calculated" folder, made when
  // missing.
  VTreeNode* GetPlacementNode(VTreeNode* node) override;
  std::string GetDisplayText(bool with_name, bool with_unit) const override;
  // With a view the chain is dropped (parsed again on next use); without one only its cache.
  void Invalidate(VObservationNode* view) override;
  int32_t GetSubKind() const override { return real_time_; }
  const VType& GetValueAt(int32_t index) const override;
  VUnit* GetUnit() const override;
  VUnit* GetTimeUnit() const override;

 protected:
  ~VDataExpressionValue() override;

 private:
  // Parsing asked for by a value request: a failure already shown for the same text is not
  // shown again, since views ask frame after frame.
  int ParseQuietly() const;
  // The frame of the active report's current time in the own time unit; 0 without a unit.
  int32_t CurrentFrame() const;
  // The subject folder of the node, else of the parent (searching below too); null when none.
  VTreeNode* FindSubject(VTreeNode* node) const;
  void NotifyChanged();
  VVisual* CreateWorkspaceVisual(VVisual* parent);
  // Evaluates the chain; a request made while the object is being evaluated (an expression
  // that reads itself, directly or through others) gives the no-value instead of recursing.
  const VType& Evaluate(int32_t frame, int32_t real_time) const;
  // Drops the chain and stops watching the data it read.
  void DropChain();
  // Whether the chain reads this object back; `through` then holds the expression values it
  // reads it through, in order. Values not parsed yet are read from their text.
  bool ReadsItselfThrough(const VExpressionChain& chain,
                          std::vector<const VDataExpressionValue*>& through) const;
  // Whether the expression, given to this value under the name, would read it back by that name:
  // the text names it, or an expression value it reads (at any depth) names it in its own text;
  // `through` then holds those values in order. A name that finds another object is not this
  // value's.
  bool ReadsNameThrough(const std::string& expression, const std::string& name, VTreeNode& subject,
                        std::vector<const VDataExpressionValue*>& through) const;
  // The data objects the value reads: its chain's, else those its text names; none when the
  // text does not parse.
  std::vector<VData*> ReadDataObjects() const;
  void ShowLoop(const std::string& name,
                const std::vector<const VDataExpressionValue*>& through) const;

  std::string expression_;
  std::unique_ptr<VExpressionChain> chain_;
  uint32_t kind_ = 0;
  int32_t time_varying_ = 1;
  int32_t real_time_ = 0;
  SNameParts edit_;
  int32_t not_yet_placed_ = 1;
  // The source series' time unit once a parse has set it (not owned); before that the unit
  // read with the record, which the series base owns.
  bool time_unit_taken_ = false;
  VUnitHold time_unit_;
  // The text whose parse failure was last shown.
  std::string failure_shown_;
  bool failure_was_shown_ = false;
  // The data objects the chain reads; a change resets its cache, their end drops it.
  std::vector<VData*> watched_;
  mutable bool evaluating_ = false;
  // The text was found reading the object's own value; cleared when the data change.
  bool reads_itself_ = false;
};
