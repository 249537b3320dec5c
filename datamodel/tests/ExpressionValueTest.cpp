// Expression values: parsing through the installed language, the time base taken from the
// subject's series, placing on the first accepted edit, script lines, editors, menus and visuals.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "datamodel/VDataExpressionValue.h"
#include "datamodel/VDataFunctionBase.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VDataTimeDoubles.h"
#include "datamodel/VDouble.h"
#include "datamodel/VElementType.h"
#include "datamodel/VExpressionServices.h"
#include "datamodel/VHintPointer.h"
#include "datamodel/VTraceMakers.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VVector.h"
#include "datamodel/VVisual.h"
#include "datamodel/tests/TreeDoubles.h"
#include "datamodel/tests/ValueTestSupport.h"
#include "drawing/tests/VisualGroupDouble.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/DatamodelStrings.h"

namespace {

namespace et = element_type;

// A chain reading one data object (at the frame asked) or holding one constant.
class FakeChain : public VExpressionChain {
 public:
  FakeChain(VData* data, double constant, int* evaluations)
      : data_(data), constant_(constant), evaluations_(evaluations) {}

  const VType& GetValue(int32_t frame, int32_t real_time) override {
    last_real_time = real_time;
    if (frame == cached_frame_ && !real_time && cached_) return *cached_;
    ++*evaluations_;
    last_frame_asked = frame;
    if (data_) {
      result_ = data_->GetValueAt(frame).Clone();
    } else {
      result_ = std::make_unique<VDouble>(constant_);
    }
    cached_ = result_->IsSet() ? result_.get() : nullptr;
    cached_frame_ = cached_ ? frame : -1;
    return *result_;
  }
  VData* GetDataNode(bool want_series) const override {
    if (!data_) return nullptr;
    if (want_series && !dynamic_cast<VDataTimeSeries*>(data_)) return nullptr;
    return data_;
  }
  void CollectDataNodes(std::vector<VData*>& nodes) const override {
    if (data_) nodes.push_back(data_);
  }
  int32_t GetCachedFrame() const override { return cached_frame_; }
  const VType* GetCachedValue() const override { return cached_; }
  void ResetCache() override {
    cached_frame_ = -1;
    cached_ = nullptr;
  }

  int32_t last_frame_asked = -1;
  int32_t last_real_time = -1;

 private:
  VData* data_;
  double constant_;
  int* evaluations_;
  std::unique_ptr<VType> result_;
  const VType* cached_ = nullptr;
  int32_t cached_frame_ = -1;
};

// The language: a data object's name, a plain number, or an error that names the text. Opened
// editors and made visuals are recorded.
class FakeExpressionServices : public VExpressionServices {
 public:
  std::unique_ptr<VExpressionChain> ParseExpression(const std::string& text,
                                                    VTreeNode& subject) override {
    ++parses;
    if (text.empty()) return nullptr;
    if (VData* data = subject.FindData(text, false, true))
      return std::make_unique<FakeChain>(data, 0.0, &evaluations);
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    if (end && *end == '\0') return std::make_unique<FakeChain>(nullptr, number, &evaluations);
    throw VExpressionError(text);
  }
  void FreePrototypes() override { ++frees; }
  std::optional<double> GetActiveCurrentTime() const override { return current_time; }
  void TickActiveClock() override { ++ticks; }
  IElementEditor* OpenExpressionEditor(const SExpressionEditorSetup& setup, VDataExpressionValue&,
                                       VTreeNode& subject, const std::string& name,
                                       const std::string& expression, intptr_t) override {
    setups.push_back(setup);
    edited_subject = &subject;
    edited_name = name;
    edited_expression = expression;
    return &editor;
  }
  VVisual* CreateWorkspaceVisual(EExpressionVisual kind, VData*) override;

  int parses = 0;
  int frees = 0;
  int ticks = 0;
  int evaluations = 0;
  std::optional<double> current_time;
  std::vector<SExpressionEditorSetup> setups;
  VTreeNode* edited_subject = nullptr;
  std::string edited_name;
  std::string edited_expression;
  IElementEditor editor;
  std::vector<EExpressionVisual> made;
};

class TestVisual : public VisualGroupDouble {
 public:
  TestVisual() { ++live; }
  static inline int live = 0;

 protected:
  ~TestVisual() override { --live; }
};

VVisual* FakeExpressionServices::CreateWorkspaceVisual(EExpressionVisual kind, VData*) {
  made.push_back(kind);
  return new TestVisual;
}

class ExpressionValueTest : public valuetest::ValueTest {
 protected:
  void SetUp() override {
    ValueTest::SetUp();
    services_.active = &source_;
    trial_ = AddFolder(source_.GetRoot(), et::kFile);
    subject_ = AddFolder(trial_, et::kSubjectData);
    subject_->SetName("Jo");
    trajectories_ = AddFolder(subject_, et::kTrajectories);
  }
  void TearDown() override {
    // The tree goes before the units it points at.
    source_.GetRoot()->DeleteContents();
    ValueTest::TearDown();
  }

  static VTreeNode* AddFolder(VTreeNode* parent, uint32_t type) {
    VRef<VTreeNode> made = MakeRef<VTreeNode>(type);
    parent->AddChild(made.get(), true);
    return made.get();
  }

  // A series of 101 frames over 1 s whose value at frame f is f.
  VDataTimeDoubles* AddSeries(const std::string& name) {
    VRef<VDataTimeDoubles> series = MakeRef<VDataTimeDoubles>();
    series->SetName(name);
    const VDouble period(1.0, VUnitManager::Instance().FindUnit("s"));
    const VDouble frames(100);
    series->SetProperty("TimePeriod", "", &period);
    series->SetProperty("FrameRange", "", &frames);
    for (int32_t f = 0; f <= 100; ++f) series->AppendValue(std::make_unique<VDouble>(f), nullptr);
    trajectories_->AddData(series.get());
    return series.get();
  }

  // A new value named and placed through an accepted edit.
  VDataExpressionValue* Place(const std::string& name, const std::string& expression,
                              uint32_t type = et::kTrajectories) {
    VRef<VDataExpressionValue> value = MakeRef<VDataExpressionValue>();
    value->SetElementType(type);
    value->Rename(name, expression, subject_);
    return value.get();
  }

  tree_doubles::TestServices services_;
  ScopedDataModelServices scoped_services_{services_};
  FakeExpressionServices language_;
  ScopedExpressionServices scoped_language_{language_};
  VDataSource source_;
  VTreeNode* trial_ = nullptr;
  VTreeNode* subject_ = nullptr;
  VTreeNode* trajectories_ = nullptr;
};

TEST_F(ExpressionValueTest, FollowsTheSeriesItReadsFrameByFrame) {
  VDataTimeDoubles* knee = AddSeries("LKNE");
  language_.current_time = 0.25;
  VDataExpressionValue* value = Place("Copy", "LKNE");

  ASSERT_TRUE(value->IsParsed());
  EXPECT_EQ(value->GetOwnTimeUnit(), knee->GetOwnTimeUnit());
  EXPECT_EQ(value->GetTimeUnit(), knee->GetOwnTimeUnit());
  EXPECT_EQ(value->GetRange(), knee->GetRange());
  EXPECT_EQ(value->GetValueCount(), 101);
  EXPECT_EQ(value->GetUnit(), knee->GetUnit());
  EXPECT_DOUBLE_EQ(value->GetValueAt(42).AsDouble(), 42.0);
  // The display text is the value at the clock's current time (frame 25).
  EXPECT_EQ(value->GetDisplayText(true, false).rfind("Copy: ", 0), 0u);
  EXPECT_DOUBLE_EQ(std::atof(value->GetDisplayText(false, false).c_str()), 25.0);
  // The source's bounds extend the object's own.
  EXPECT_TRUE(value->GetBounds().IsSet());
}

TEST_F(ExpressionValueTest, ConstantExpressionGivesItsValueAtEveryFrameAndOneValue) {
  VDataExpressionValue* value = Place("Ten", "10", et::kScalars);
  ASSERT_TRUE(value->IsParsed());
  EXPECT_FALSE(value->IsTimeVarying());
  EXPECT_EQ(value->GetValueCount(), 1);
  EXPECT_EQ(value->GetOwnTimeUnit(), nullptr);
  EXPECT_EQ(value->GetUnit(), VUnitManager::GetDefaultUnit());
  const int evaluations = language_.evaluations;
  EXPECT_DOUBLE_EQ(value->GetValueAt(57).AsDouble(), 10.0);
  EXPECT_DOUBLE_EQ(value->GetValueAt(3).AsDouble(), 10.0);
  // Frame 0 each time: the cache answers.
  EXPECT_EQ(language_.evaluations, evaluations);
}

TEST_F(ExpressionValueTest, FirstAcceptedEditPlacesTheValueUnderCalculated) {
  AddSeries("LKNE");
  int changes = 0;
  struct Watcher : VObservationNode {
    int* count;
    int Update(int code, VHint* hint) override {
      if (code == VDataExpressionValue::kCodeDataChanged) ++*count;
      return VObservationNode::Update(code, hint);
    }
  } watcher;
  watcher.count = &changes;

  VRef<VDataExpressionValue> value = MakeRef<VDataExpressionValue>();
  value->SetElementType(et::kTrajectories);
  watcher.Observe(value.get());
  EXPECT_TRUE(value->Rename("Knee", "LKNE", subject_));

  EXPECT_FALSE(value->IsNotYetPlaced());
  VTreeNode* folder = value->GetParent();
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(folder->GetElementType(), et::kTrajectories);
  ASSERT_NE(folder->GetParent(), nullptr);
  EXPECT_EQ(folder->GetParent()->GetElementType(), et::kCalculated);
  EXPECT_EQ(folder->GetParent()->GetParent(), subject_);
  EXPECT_GE(changes, 1);
  EXPECT_GE(language_.ticks, 1);
  // The data bar showed the folder made first and then the object's folder.
  ASSERT_GE(services_.refreshed.size(), 2u);
  EXPECT_EQ(services_.refreshed.front(), folder->GetParent());
  EXPECT_EQ(services_.refreshed.back(), folder);

  // A second value of another type shares the Calculated folder.
  VDataExpressionValue* ten = Place("Ten", "10", et::kScalars);
  EXPECT_EQ(ten->GetParent()->GetParent(), folder->GetParent());
  watcher.StopObserving(value.get());
}

TEST_F(ExpressionValueTest, RefusedNamesKeepTheTextsButNeitherPlaceNorAnnounce) {
  AddSeries("LKNE");
  prompts().expect_message_box(resources::ids::kExpressionEnterValidName);
  VRef<VDataExpressionValue> unnamed = MakeRef<VDataExpressionValue>();
  unnamed->SetElementType(et::kTrajectories);
  EXPECT_TRUE(unnamed->Rename("", "LKNE", subject_));
  EXPECT_TRUE(unnamed->IsNotYetPlaced());
  EXPECT_EQ(unnamed->GetExpression(), "LKNE");

  prompts().expect_message_box(resources::ids::kExpressionNameInUse);
  VRef<VDataExpressionValue> twin = MakeRef<VDataExpressionValue>();
  twin->SetElementType(et::kTrajectories);
  twin->Rename("LKNE", "10", subject_);
  EXPECT_TRUE(twin->IsNotYetPlaced());
  EXPECT_EQ(twin->GetDisplayName(), "LKNE");
  EXPECT_EQ(twin->GetParent(), nullptr);
}

TEST_F(ExpressionValueTest, ParseErrorIsShownOnceAndLeavesNoValues) {
  AddSeries("LKNE");
  prompts().expect_message_box(resources::ids::kExpressionError).with_text("Error: LKNE +");
  VRef<VDataExpressionValue> value = MakeRef<VDataExpressionValue>();
  value->SetElementType(et::kTrajectories);
  value->Rename("Bad", "LKNE +", subject_);
  EXPECT_FALSE(value->IsParsed());
  EXPECT_TRUE(value->IsNotYetPlaced());

  // Views asking frame after frame see no values, without a box each time.
  EXPECT_FALSE(value->GetValueAt(0).IsSet());
  EXPECT_FALSE(value->GetValueAt(1).IsSet());
  EXPECT_EQ(value->GetValueCount(), 1);
  EXPECT_EQ(value->GetUnit(), VUnitManager::GetDefaultUnit());

  // No open report: nothing parses, nothing is shown.
  services_.active = nullptr;
  VRef<VDataExpressionValue> closed = MakeRef<VDataExpressionValue>("LKNE");
  EXPECT_EQ(closed->ParseExpression("LKNE", subject_, false), 0);
}

TEST_F(ExpressionValueTest, InvalidateResetsTheCacheOrDropsTheChain) {
  AddSeries("LKNE");
  VDataExpressionValue* value = Place("Knee", "LKNE");
  value->GetValueAt(5);
  ASSERT_NE(value->GetChain()->GetCachedValue(), nullptr);

  value->Invalidate(nullptr);
  ASSERT_TRUE(value->IsParsed());
  EXPECT_EQ(value->GetChain()->GetCachedFrame(), -1);
  const int evaluations = language_.evaluations;
  value->GetValueAt(5);
  EXPECT_EQ(language_.evaluations, evaluations + 1);

  struct View : VObservationNode {
  } view;
  const int parses = language_.parses;
  value->Invalidate(&view);
  EXPECT_FALSE(value->IsParsed());
  EXPECT_DOUBLE_EQ(value->GetValueAt(7).AsDouble(), 7.0);
  EXPECT_EQ(language_.parses, parses + 1);
}

TEST_F(ExpressionValueTest, DataThatGoesAwayIsNotReadAgain) {
  VDataTimeDoubles* knee = AddSeries("LKNE");
  VDataExpressionValue* value = Place("Knee", "LKNE");
  ASSERT_TRUE(value->IsParsed());

  trajectories_->RemoveElement(knee);
  EXPECT_FALSE(value->IsParsed());
  // Parsed again on the next request: the name no longer resolves.
  prompts().expect_message_box(resources::ids::kExpressionError);
  EXPECT_FALSE(value->GetValueAt(3).IsSet());
}

// An expression that reads its own value, directly or through another expression, is refused
// when it is made: the person is told the loop, and the value is not computed from itself.
TEST_F(ExpressionValueTest, AnExpressionReadingItselfIsRefusedWithTheLoop) {
  AddSeries("LKNE");
  VDataExpressionValue* first = Place("VA", "LKNE");
  VDataExpressionValue* second = Place("VB", "VA");
  ASSERT_TRUE(second->IsParsed());

  struct Case {
    const char* expression;
    const char* loop;
  } cases[] = {{"VB", "VA > VB > VA"}, {"VA", "VA > VA"}};
  for (const Case& c : cases) {
    prompts()
        .expect_message_box(resources::ids::kExpressionReadsItself)
        .with_text(std::string("The expression of VA reads its own value (") + c.loop +
                   ")!\nAn expression cannot be computed from itself.");
    EXPECT_TRUE(first->RefuseExpression("VA", c.expression, subject_)) << c.expression;
    ASSERT_TRUE(prompts().verify());

    // Made all the same (as the data bar does): refused the same way, and without a value.
    prompts().expect_message_box(resources::ids::kExpressionReadsItself);
    first->Rename("VA", c.expression, subject_);
    ASSERT_TRUE(prompts().verify());
    EXPECT_FALSE(first->IsParsed()) << c.expression;
    EXPECT_FALSE(first->GetValueAt(2).IsSet()) << c.expression;
    EXPECT_EQ(first->GetValueCount(), 1);
  }
  // The value the loop went through reads on, without a value from the refused one.
  EXPECT_FALSE(second->GetValueAt(2).IsSet());
  first->Invalidate(nullptr);
  second->Invalidate(nullptr);
  // An expression that reads others, none of them back, is not refused.
  EXPECT_FALSE(first->RefuseExpression("VA", "LKNE", subject_));
}

// A loop made in steps that the check cannot see at the time (the value read is made after the
// one that reads it, under a name that was free), or read with a report: the values of the loop
// give no value, say nothing while views ask, and a change of either reaches the other once.
TEST_F(ExpressionValueTest, AnExpressionLoopMadeInStepsOrReadGivesNoValueAndEnds) {
  VDataTimeDoubles* mid = AddSeries("MID");
  VDataExpressionValue* reader = Place("VC", "MID");
  ASSERT_TRUE(reader->IsParsed());
  trajectories_->RemoveElement(mid);
  // The reader, asked while MID is not there, names what it misses.
  prompts().expect_message_box(resources::ids::kExpressionError);
  VDataExpressionValue* remade = Place("MID", "VC");
  ASSERT_NE(remade->GetParent(), nullptr) << "the loop is not seen while MID is not there yet";
  EXPECT_FALSE(reader->GetValueAt(1).IsSet());
  EXPECT_FALSE(reader->IsParsed());
  EXPECT_FALSE(remade->GetValueAt(1).IsSet());
  // Asked frame after frame, the loop is not parsed again until the data change.
  const int parses = language_.parses;
  EXPECT_FALSE(reader->GetValueAt(2).IsSet());
  EXPECT_EQ(language_.parses, parses);
  reader->Invalidate(nullptr);
  EXPECT_FALSE(reader->GetValueAt(2).IsSet());
  EXPECT_GT(language_.parses, parses);
  // OK in the reader's editor, unchanged: the loop is named.
  prompts().expect_message_box(resources::ids::kExpressionReadsItself);
  EXPECT_TRUE(reader->RefuseExpression("VC", "MID", subject_));
  ASSERT_TRUE(prompts().verify());

  // Two values read with a report, each naming the other: neither is parsed yet.
  for (const auto& [name, expression] : {std::pair{"P", "Q"}, std::pair{"Q", "P"}}) {
    VRef<VDataExpressionValue> read = MakeRef<VDataExpressionValue>(expression);
    read->SetName(name);
    read->SetElementType(et::kTrajectories);
    trajectories_->AddData(read.get());
  }
  auto* p = dynamic_cast<VDataExpressionValue*>(subject_->FindData("P", false, true));
  auto* q = dynamic_cast<VDataExpressionValue*>(subject_->FindData("Q", false, true));
  ASSERT_TRUE(p && q);
  EXPECT_FALSE(p->GetValueAt(3).IsSet());
  EXPECT_FALSE(q->GetValueAt(3).IsSet());
  subject_->InvalidateAllData(nullptr);
  p->Invalidate(nullptr);
}

TEST_F(ExpressionValueTest, LiveDataIsReadWithoutCacheAndDrawnAsAScrollingTrace) {
  // A live node: sub kind 1, one current value.
  struct LiveData : VData {
    std::string GetClassName() const override { return "VTestLive"; }
    VRef<VDataBarElement> CreateInstance() const override { return MakeRef<LiveData>(); }
    int32_t GetSubKind() const override { return 1; }
    const VType& GetValueAt(int32_t) const override { return value; }
    VDouble value{2.5};
  };
  VRef<LiveData> live = MakeRef<LiveData>();
  live->SetName("Live");
  trajectories_->AddData(live.get());

  VDataExpressionValue* value = Place("Follow", "Live", et::kScalars);
  EXPECT_EQ(value->GetSubKind(), 1);
  EXPECT_DOUBLE_EQ(value->GetValueAt(9).AsDouble(), 2.5);
  auto* chain = dynamic_cast<FakeChain*>(value->GetChain());
  ASSERT_NE(chain, nullptr);
  EXPECT_EQ(chain->last_real_time, 1);
  EXPECT_EQ(chain->last_frame_asked, 9);

  // The drawing layer's makers stand in as visuals that remember which maker made them.
  struct MadeTrace : VisualGroupDouble {
    MadeTrace(VData& made_for, bool made_live) : data(&made_for), live(made_live) {}
    VData* data;
    bool live;
  };
  VTraceMakers makers;
  makers.graph_trace = [](VData& data, VDataFunctionBase* function, uint32_t) -> VVisual* {
    VDataFunctionBase::Release(function);
    return new MadeTrace(data, false);
  };
  makers.live_trace = [](VData& data, VDataFunctionBase* function) -> VVisual* {
    VDataFunctionBase::Release(function);
    return new MadeTrace(data, true);
  };
  const VTraceMakers previous = VTraceMakers::Get();
  VTraceMakers::Install(makers);
  VVisual* graph = new TestVisual;
  auto* trace = dynamic_cast<MadeTrace*>(value->CreateVisual(VData::kViewGraph, graph));
  ASSERT_NE(trace, nullptr);
  EXPECT_TRUE(trace->live);
  EXPECT_EQ(trace->data, value);
  VDataExpressionValue* ten = Place("Ten", "10", et::kScalars);
  auto* stored = dynamic_cast<MadeTrace*>(ten->CreateVisual(VData::kViewGraph, graph));
  ASSERT_NE(stored, nullptr);
  EXPECT_FALSE(stored->live);
  EXPECT_EQ(graph->GetChildCount(), 2);
  graph->Release();

  // Without makers no trace is made and the pane is left as it was.
  VTraceMakers::Install(VTraceMakers{});
  graph = new TestVisual;
  EXPECT_EQ(ten->CreateVisual(VData::kViewGraph, graph), nullptr);
  EXPECT_EQ(graph->GetChildCount(), 0);
  graph->Release();
  VTraceMakers::Install(previous);
}

TEST_F(ExpressionValueTest, ScriptLinesReadTypeNameAndExpression) {
  const struct {
    const char* line;
    uint32_t type;
    const char* name;
    const char* expression;
  } cases[] = {
      {"14 LKJC = (LKNE + LANK) / 2", 14, "LKJC", "(LKNE + LANK) / 2"},
      {"10   Knee Width  =   0.1 m", 10, "Knee Width", "0.1 m"},
      {"14 NoEquals", 14, "", ""},
      {"Width=0.1", 8, "Width", "0.1"},
      {"abc = 1", 0, "", ""},
      {"43 \xE9paule = [a, b, c, xyz]\r", 43, "\xC3\xA9paule", "[a, b, c, xyz]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::istringstream file(std::string(c.line) + "\n");
    VRef<VDataExpressionValue> value = MakeRef<VDataExpressionValue>();
    EXPECT_EQ(value->ImportScriptLine(&file), c.type);
    EXPECT_EQ(value->GetElementType(), c.type);
    EXPECT_EQ(value->GetDisplayName(), c.name);
    EXPECT_EQ(value->GetExpression(), c.expression);
  }

  // At the end of the file nothing changes; without a file the type becomes 0.
  VRef<VDataExpressionValue> value = MakeRef<VDataExpressionValue>();
  value->SetElementType(14);
  std::istringstream empty;
  EXPECT_EQ(value->ImportScriptLine(&empty), 0u);
  EXPECT_EQ(value->GetElementType(), 14u);
  EXPECT_EQ(value->ImportScriptLine(nullptr), 0u);
  EXPECT_EQ(value->GetElementType(), 0u);
}

TEST_F(ExpressionValueTest, ScriptLineWrittenIsReadBack) {
  AddSeries("LKNE");
  VDataExpressionValue* value = Place("\xC3\xA9l", "LKNE");
  std::ostringstream out;
  value->ExportScriptLine(&out);
  EXPECT_EQ(out.str(), "14 \xE9l = LKNE\n");
  value->ExportScriptLine(nullptr);

  std::istringstream in(out.str());
  VRef<VDataExpressionValue> copy = MakeRef<VDataExpressionValue>();
  EXPECT_EQ(copy->ImportScriptLine(&in), 14u);
  EXPECT_EQ(copy->GetDisplayName(), value->GetDisplayName());
  EXPECT_EQ(copy->GetExpression(), "LKNE");
}

TEST_F(ExpressionValueTest, EditOpensTheEditorOfItsKindOnce) {
  using Kind = SExpressionEditorSetup::Kind;
  const struct {
    uint32_t type;
    uint32_t kind;
    Kind editor;
    uint32_t function_name;
    bool fourth;
  } cases[] = {
      {et::kTrajectories, VDataExpressionValue::kKindChord, Kind::kFunction, 53000, true},
      {et::kTrajectories, VDataExpressionValue::kKindNorm, Kind::kFunction, 53006, false},
      {et::kTrajectories, VDataExpressionValue::kKindPerp, Kind::kFunction, 53011, false},
      {et::kTrajectories, VDataExpressionValue::kKindVirtualMarker, Kind::kVirtualMarker, 0, false},
      {et::kScalars, VDataExpressionValue::kKindScalar, Kind::kVirtualMarker, 0, false},
      {et::kSegments, VDataExpressionValue::kKindSegment, Kind::kSegment, 0, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    VDataExpressionValue* value = Place("V" + std::to_string(++n), "1", c.type);
    value->SetKind(c.kind);
    language_.setups.clear();
    EXPECT_EQ(value->Edit(0, 7), 1);
    ASSERT_EQ(language_.setups.size(), 1u);
    EXPECT_EQ(language_.setups[0].kind, c.editor);
    EXPECT_EQ(language_.setups[0].function_name_id, c.function_name);
    EXPECT_EQ(language_.setups[0].uses_fourth_prompt, c.fourth);
    if (c.editor == Kind::kVirtualMarker) {
      EXPECT_EQ(language_.setups[0].title_id, c.kind);
    }
    EXPECT_EQ(language_.edited_subject, subject_);
    EXPECT_EQ(language_.edited_expression, "1");
    // While the editor is open a second edit opens nothing.
    EXPECT_EQ(value->Edit(0, 7), 0);
    EXPECT_EQ(language_.setups.size(), 1u);
    value->EndEdit(reinterpret_cast<intptr_t>(subject_), 0);
    EXPECT_EQ(value->GetEditor(), nullptr);
  }

  VDataExpressionValue* other = Place("Other", "1", et::kOtherData);
  EXPECT_EQ(other->Edit(0, 0), 0);
}

TEST_F(ExpressionValueTest, AcceptedEditAppliesTheEditedTexts) {
  AddSeries("LKNE");
  VDataExpressionValue* value = Place("Ten", "10", et::kScalars);
  ASSERT_EQ(value->Edit(reinterpret_cast<intptr_t>(subject_), 0), 1);
  value->GetEditRecord().name = "Eleven";
  value->GetEditRecord().expression = "11";
  value->EndEdit(reinterpret_cast<intptr_t>(subject_), 1);
  EXPECT_EQ(value->GetDisplayName(), "Eleven");
  EXPECT_DOUBLE_EQ(value->GetValueAt(0).AsDouble(), 11.0);
}

TEST_F(ExpressionValueTest, ContextMenuOffersShowAndTheEditEntryOfTheType) {
  using namespace plat::menu;
  VRef<VDataTimeDoubles> points = MakeRef<VDataTimeDoubles>();
  // A trajectory-like series of points in metres.
  struct PointSeries : VDataTimeSeries {
    const VType& GetValueAt(int32_t) const override { return point; }
    int32_t GetValueCount() const override { return 3; }
    VVector point{1, 2, 3, VUnitManager::Instance().FindUnit("m")};
  };
  VRef<PointSeries> series = MakeRef<PointSeries>();
  series->SetName("LKNE");
  trajectories_->AddData(series.get());

  VDataExpressionValue* value = Place("Knee", "LKNE");
  Menu menu;
  value->BuildContextMenu(menu);
  EXPECT_GE(menu.position_of(VData::kCommandShowObject), 0);
  EXPECT_EQ(menu.default_item(), VData::kCommandShowObject);
  EXPECT_EQ(menu.text(VDataExpressionValue::kCommandEditExpression, kByCommand),
            plat::res::load_string(resources::ids::kExpressionEditVirtualPoint));

  // A second object of the selection greys the entry and renames it after itself.
  VDataExpressionValue* ten = Place("Ten", "10", et::kScalars);
  ten->BuildContextMenu(menu);
  EXPECT_EQ(menu.text(VDataExpressionValue::kCommandEditExpression, kByCommand),
            plat::res::load_string(resources::ids::kExpressionEdit));
  EXPECT_TRUE(menu.state(VDataExpressionValue::kCommandEditExpression, kByCommand) & kGrayed);

  // The viewer adds nothing.
  services_.viewer = true;
  Menu viewer_menu;
  value->BuildContextMenu(viewer_menu);
  EXPECT_TRUE(viewer_menu.empty());
}

TEST_F(ExpressionValueTest, WorkspaceVisualsAreWrappedAndHoldNoExtraReferences) {
  AddSeries("LKNE");
  VDataExpressionValue* point = Place("Knee", "LKNE");
  VDataExpressionValue* segment = Place("Thigh", "LKNE", et::kSegments);
  {
    VVisual* root = new TestVisual;
    VVisual* container = point->CreateVisual(VData::kViewWorkspace, root);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->GetName(), point->GetParent()->GetPath(false, 0));
    ASSERT_EQ(container->GetChildCount(), 1);
    EXPECT_EQ(container->ChildAt(0)->GetReferenceCount(), 1);

    // Without a group of the subject the segment comes in a display set named after it.
    VVisual* wrapped = segment->CreateVisual(VData::kViewWorkspace, root);
    ASSERT_NE(wrapped, nullptr);
    ASSERT_EQ(wrapped->GetChildCount(), 1);
    VVisual* set = wrapped->ChildAt(0);
    EXPECT_EQ(set->GetName(), "Jo");
    EXPECT_EQ(set->GetChildCount(), 1);

    // With the subject's group under the parent the segment joins it.
    VVisual* group = new TestVisual;
    group->SetName("Jo");
    root->AddChild(group);
    group->Release();
    VVisual* joined = segment->CreateVisual(VData::kViewWorkspace, root);
    EXPECT_EQ(joined->GetParentVisual(), group);
    EXPECT_EQ(point->CreateVisual(4, root), nullptr);
    root->Release();
  }
  EXPECT_EQ(TestVisual::live, 0);
}

TEST_F(ExpressionValueTest, RecordCarriesTheTimeUnitInUse) {
  VDataTimeDoubles* knee = AddSeries("LKNE");
  VDataExpressionValue* value = Place("Knee", "LKNE");
  value->SetKind(VDataExpressionValue::kKindVirtualMarker);
  const std::string bytes = tree_doubles::WriteRecord([&](VObjectStreamer& s) { value->Write(s); });
  VRef<VDataExpressionValue> copy = MakeRef<VDataExpressionValue>();
  tree_doubles::ReadRecord(bytes, [&](VObjectStreamer& s) { copy->Read(s); });
  EXPECT_EQ(copy->GetExpression(), "LKNE");
  EXPECT_EQ(copy->GetKind(), VDataExpressionValue::kKindVirtualMarker);
  EXPECT_FALSE(copy->IsNotYetPlaced());
  ASSERT_NE(copy->GetOwnTimeUnit(), nullptr);
  EXPECT_DOUBLE_EQ(copy->GetOwnTimeUnit()->GetScale(), knee->GetOwnTimeUnit()->GetScale());
  EXPECT_DOUBLE_EQ(copy->GetRange().GetMaximum(), knee->GetRange().GetMaximum());
}

}  // namespace
