/*
 * Checks what the kinds of VDataFunction have in common: creation from a two-letter code, labels,
 * records, use counts, and references to other nodes. ReferringFunction stands for the kinds with
 * a reference, and VDataFunctionIdentity for those without. Records go through Write and Read,
 * which put a marker number behind the data so that a load which reads too much or too little is
 * noticed. References are tested by destroying, replacing and looking up nodes, with PathServices
 * answering for the application when a saved path is resolved.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "datamodel/VData.h"
#include "datamodel/VDataModelServices.h"
#include "datamodel/VDataMultipleValue.h"
#include "datamodel/VDataSingleValue.h"
#include "datamodel/VDouble.h"
#include "datamodel/VHintPointer.h"
#include "datamodel/VObservationNode.h"
#include "datamodel/VString.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTypeRegistry.h"
#include "derived/VDataFunction.h"
#include "derived/VDataFunctionFactory.h"
#include "derived/VDataFunctionIdentity.h"
#include "derived/VDataFunctionRef.h"
#include "derived/VDataFunctionReference.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "foundation/VStreamError.h"
#include "platform/testkit/Fixture.h"
#include "prefstore/VPreferences.h"
#include "units/VUnitManager.h"

namespace {

// Written behind each record and read back after it. If a load leaves bytes over or takes too
// many, this number comes back wrong.
constexpr uint32_t kSentinel = 0x5EC0DEDu;

// A function with one reference to a single-value object, shaped like the kinds that refer to
// other nodes: its record is a version byte, the reference and one number, without the base
// byte. It evaluates to the referenced object's value at the frame.
class ReferringFunction : public VDataFunction, public VObservationNode {
 public:
  // Counts the objects alive, so that a test can see when one is deleted. The tests compare it
  // with fixed numbers, which works as long as each test leaves none behind.
  static inline int live = 0;

  ReferringFunction() { ++live; }
  ~ReferringFunction() override { --live; }

  const VType* Evaluate(VData&, int32_t frame, bool) override {
    // The result is emptied first, so an unbound reference returns an unset value and not the one
    // of the previous call. The returned pointer leads into this object and its content changes
    // with the next evaluation.
    value_ = VDouble();
    if (VData* node = reference.Get()) value_.Assign(node->GetValueAt(frame));
    return &value_;
  }
  std::string& GetTypeCode(std::string& text) const override {
    text = "DF";
    return text;
  }
  std::string MakeLabel(const VString* label) const override { return LabelText(label); }
  std::string MakeShortLabel(const VString* label) const override {
    return ShortLabelWithIndex(label, index);
  }
  std::unique_ptr<VDataFunction> CloneFor(VTreeNode* tree) const override {
    // Without a tree there is nowhere to look and no clone is made. With a tree that lacks the
    // name a clone is still returned, but its reference stays empty.
    if (!tree) return nullptr;
    auto clone = std::make_unique<ReferringFunction>();
    clone->index = index;
    clone->reference.BindSameNameUnder(reference, tree);
    return clone;
  }
  void Save(VObjectStreamer& stream) const override {
    // Load has to read the same three parts in the same order. The number comes last, so it can be
    // right just when the reference before it was read to its exact end.
    stream.WriteByte(1);
    reference.Write(stream);
    stream.WriteInt(index);
  }
  void Load(VObjectStreamer& stream) override {
    // Lowest and highest version are both 1, so any other byte is refused before the reference is
    // touched.
    ReadVersion(stream, 1, 1);
    reference.Read(stream);
    stream.ReadInt(index);
  }
  int Update(int code, VHint* hint) override {
    // The reference handles the notice first, so that it has already moved to a replacement or let
    // go of its node when the base class passes the notice on.
    reference.OnNotify(code, hint);
    return VObservationNode::Update(code, hint);
  }

  // The reference observes through this object. As a member it is built after the VObservationNode
  // base and destroyed before it, so that base is there for its whole life. The class check limits
  // it to VDataSingleValue nodes.
  VDataFunctionReference reference{*this, &VDataFunctionReference::IsOfClass<VDataSingleValue>};
  int32_t index = 0;

 private:
  VDouble value_;
};

// The application's data look-up, by exact path.
class PathServices : public VDataModelServices {
 public:
  VDataBarElement* FindApplicationData(const std::string& name) override {
    // Unknown paths give null, and so does a path entered with a null target, which one test uses
    // for a node that has gone. The map does not own its elements.
    auto found = paths.find(name);
    return found == paths.end() ? nullptr : found->second;
  }
  std::map<std::string, VDataBarElement*> paths;
};

class DataFunctionTest : public plat::testkit::Fixture {
 protected:
  void TearDown() override {
    // These three are shared by the whole process. Releasing them after each test keeps registered
    // types, preferences and units from reaching the next one.
    VTypeRegistry::Release();
    VPreferences::DeleteInstance();
    VUnitManager::Release();
    Fixture::TearDown();
  }

  static VRef<VDataSingleValue> Single(const std::string& name, double value,
                                       double deviation = 0) {
    VRef<VDataSingleValue> data = MakeRef<VDataSingleValue>();
    data->SetName(name);
    data->SetValueAt(0, std::make_unique<VDouble>(value), std::make_unique<VDouble>(deviation));
    return data;
  }

  static std::string Write(const std::function<void(VObjectStreamer&)>& write) {
    std::ostringstream out;
    // The stream puts 6 bytes of its own in front, which is why the tests look for a record from
    // position 6.
    VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
    write(stream);
    stream.WriteUInt(kSentinel);
    // Flushed before the text is taken, so that nothing is still waiting in the stream.
    stream.Flush();
    return out.str();
  }

  // Reads with `read`, then checks that the record ended where the writer's did.
  static void Read(const std::string& file, const std::function<void(VObjectStreamer&)>& read) {
    std::istringstream in(file);
    VObjectStreamerIOStream stream(in, nullptr, nullptr, "");
    read(stream);
    uint32_t sentinel = 0;
    stream.ReadUInt(sentinel);
    EXPECT_EQ(sentinel, kSentinel) << "the record was not read exactly";
  }

  static double Evaluated(VDataFunction& function, VData& input) {
    const VType* value = function.Evaluate(input, 0, false);
    // The number -999 stands for "no value"; none of the nodes in these tests holds it.
    return value && value->IsSet() ? value->AsDouble() : -999.0;
  }
};

TEST_F(DataFunctionTest, Factory_KnowsTheSeventeenCodesExactly) {
  // Codes match as a whole: the second list holds wrong case, a code cut short, one with a letter
  // too many and ones with a space, and each is refused without an object.
  for (const char* code : {"DI", "DC", "DE", "DW", "EU", "AN", "DF", "DD", "ML", "MF", "MA", "MM",
                           "CM", "DM", "RM", "SV", "MV"}) {
    EXPECT_TRUE(IsDataFunctionCode(code)) << code;
  }
  for (const char* code : {"di", "Di", "XX", "", "D", "DIX", " DI", "DI "}) {
    EXPECT_FALSE(IsDataFunctionCode(code)) << '"' << code << '"';
    EXPECT_EQ(CreateDataFunctionFromCode(code), nullptr) << '"' << code << '"';
  }
}

TEST_F(DataFunctionTest, Factory_BuildsAnIdentityWithoutUsesAndWithoutResultRange) {
  std::unique_ptr<VDataFunction> function = CreateDataFunctionFromCode("DI");
  ASSERT_NE(function, nullptr);
  ASSERT_NE(dynamic_cast<VDataFunctionIdentity*>(function.get()), nullptr);
  // Both texts start with old content to show that the call replaces it and does not append.
  std::string code = "something longer";
  EXPECT_EQ(function->GetTypeCode(code), "DI");
  EXPECT_EQ(code, "DI");
  // A new function has no user yet; the count starts when a holder takes it.
  EXPECT_EQ(function->GetUseCount(), 0);
  EXPECT_FALSE(function->GetResultRange().IsSet());
  EXPECT_EQ(function->GetResultRange().GetUnit(), VUnitManager::GetDefaultUnit());
  EXPECT_EQ(function->GetUnit(), nullptr);
  EXPECT_EQ(function->GetEventContext(), nullptr);
  EXPECT_FALSE(function->OnOptionCommand(36600));
  std::string parameters = "stale";
  EXPECT_EQ(function->GetParameterText(parameters), "");
}

TEST_F(DataFunctionTest, Identity_ReturnsTheInputsOwnValueOrDeviation) {
  VRef<VDataSingleValue> data = Single("LKneeAngles", 2.5, 0.5);
  VDataFunctionIdentity identity;
  // Addresses are compared: the identity passes on the input's own object and makes no copy, so
  // the result lives as long as the input's value does.
  EXPECT_EQ(identity.Evaluate(*data, 0, false), &data->GetValueAt(0));
  EXPECT_EQ(identity.Evaluate(*data, 0, true), &data->GetDeviationAt(0));
  EXPECT_DOUBLE_EQ(identity.Evaluate(*data, 0, true)->AsDouble(), 0.5);

  // Unlike ReferringFunction, the identity has no reference to look up, so it can be cloned
  // without a tree.
  std::unique_ptr<VDataFunction> clone = identity.CloneFor(nullptr);
  ASSERT_NE(dynamic_cast<VDataFunctionIdentity*>(clone.get()), nullptr);
  EXPECT_EQ(clone->GetUseCount(), 0);
}

TEST_F(DataFunctionTest, Labels_IdentityKeepsTheTextAndComponentKindsAppendTheirIndex) {
  VDataFunctionIdentity identity;
  VString label("LKneeAngles (deg)");
  EXPECT_EQ(identity.MakeLabel(&label), "LKneeAngles (deg)");
  EXPECT_EQ(identity.MakeShortLabel(&label), "LKneeAngles (deg)");
  EXPECT_EQ(identity.MakeLabel(nullptr), "");
  EXPECT_EQ(identity.MakeShortLabel(nullptr), "");

  struct Case {
    const char* text;
    int32_t index;
    const char* expected;
  };
  // The text is cut at its first opening bracket and the index is added: "LKneeAngles (deg)(x)"
  // with 2 keeps "LKneeAngles " and becomes "LKneeAngles (2)". A bracket at the very start does
  // not cut, since nothing would be left of the name. An empty or missing text gives the index
  // alone.
  for (const Case& c :
       {Case{"LKneeAngles(deg)", 1, "LKneeAngles(1)"},
        Case{"LKneeAngles (deg)(x)", 2, "LKneeAngles (2)"}, Case{"(deg)Knee", 0, "(deg)Knee(0)"},
        Case{"Knee", 3, "Knee(3)"}, Case{"", -1, "(-1)"}}) {
    VString text(c.text);
    EXPECT_EQ(VDataFunction::ShortLabelWithIndex(&text, c.index), c.expected) << c.text;
  }
  EXPECT_EQ(VDataFunction::ShortLabelWithIndex(nullptr, 4), "(4)");
}

TEST_F(DataFunctionTest, Record_WritesTheCodeAndTheBaseByteAndReadsThemBack) {
  VDataFunctionIdentity identity;
  const std::string file = Write([&](VObjectStreamer& s) { WriteDataFunctionRecord(s, identity); });
  // The literal is split because a hex escape takes in all hex digits that follow: in one piece
  // the D of "DI" would join "\x00". The length 5 is given because of the zero byte. The parts are
  // the code's length in two bytes, the code, and the base byte 1.
  const std::string expected_record = std::string(
      "\x02\x00"
      "DI"
      "\x01",
      5);
  EXPECT_EQ(file.substr(6, 5), expected_record);
  Read(file, [](VObjectStreamer& s) {
    std::unique_ptr<VDataFunction> read = ReadDataFunctionRecord(s);
    ASSERT_NE(dynamic_cast<VDataFunctionIdentity*>(read.get()), nullptr);
    EXPECT_EQ(read->GetUseCount(), 0);
  });
}

TEST_F(DataFunctionTest, Record_RefusesUnknownCodesAndVersions) {
  struct Case {
    const char* name;
    std::function<void(VObjectStreamer&)> write;
    uint32_t string_id;
    const char* text;
  };
  // The first three cases fail at the code, the last two after a valid code at the base byte,
  // where 1 is the accepted value. The two kinds of failure have different message numbers.
  const Case cases[] = {
      {"unknown code", [](VObjectStreamer& s) { s.WriteString("XX").WriteByte(1); }, 51906,
       "File invalid!"},
      {"lower-case code", [](VObjectStreamer& s) { s.WriteString("di").WriteByte(1); }, 51906,
       "File invalid!"},
      {"empty code", [](VObjectStreamer& s) { s.WriteString("").WriteByte(1); }, 51906,
       "File invalid!"},
      {"base byte 2", [](VObjectStreamer& s) { s.WriteString("DI").WriteByte(2); }, 52401,
       "Unknown version number 2 found!"},
      {"base byte 0", [](VObjectStreamer& s) { s.WriteString("DI").WriteByte(0); }, 52401,
       "Unknown version number 0 found!"},
  };
  for (const Case& c : cases) {
    std::istringstream in(Write(c.write));
    VObjectStreamerIOStream stream(in, nullptr, nullptr, "");
    try {
      ReadDataFunctionRecord(stream);
      ADD_FAILURE() << c.name << ": read without error";
    } catch (const VStreamError& error) {
      EXPECT_EQ(error.GetStringId(), c.string_id) << c.name;
      EXPECT_EQ(error.GetText(), c.text) << c.name;
      // The message must be kept by the stream as well as carried by the exception.
      EXPECT_EQ(stream.GetErrorText(), c.text) << c.name;
    }
  }
}

TEST_F(DataFunctionTest, ReadVersion_AcceptsTheKindsVersionsAndNamesAnyOther) {
  // Covers the accepted range 1 to 3 and the first number outside each end.
  for (int version = 0; version <= 4; ++version) {
    const std::string file =
        Write([&](VObjectStreamer& s) { s.WriteByte(static_cast<uint8_t>(version)); });
    std::istringstream in(file);
    VObjectStreamerIOStream stream(in, nullptr, nullptr, "");
    if (version >= 1 && version <= 3) {
      EXPECT_EQ(VDataFunction::ReadVersion(stream, 1, 3), version);
      continue;
    }
    try {
      VDataFunction::ReadVersion(stream, 1, 3);
      ADD_FAILURE() << "version " << version << " accepted";
    } catch (const VStreamError& error) {
      EXPECT_EQ(error.GetText(), "Unknown version number " + std::to_string(version) + " found!");
    }
  }
}

TEST_F(DataFunctionTest, UseCount_LastReleaseAndReplacedPendingFunctionDestroyIt) {
  {
    auto function = std::make_unique<ReferringFunction>();
    function->AddUse();
    EXPECT_EQ(function->GetUseCount(), 1);
    // The smart pointer gives up the object first, since Release deletes it when the last use
    // goes; otherwise it would be deleted twice.
    VDataFunctionBase::Release(function.release());
    EXPECT_EQ(ReferringFunction::live, 0);
  }
  VRef<VDataSingleValue> data = Single("Knee", 1);
  // The node takes over the raw pointer. Nobody has counted a use on it yet, so the node is what
  // must delete it.
  data->SetFunction(std::make_unique<ReferringFunction>().release());
  EXPECT_EQ(ReferringFunction::live, 1);
  // A pending function replaced before any trace took it goes at once.
  data->SetFunction(std::make_unique<ReferringFunction>().release());
  EXPECT_EQ(ReferringFunction::live, 1);
  data->ReleaseFunction();
  EXPECT_EQ(ReferringFunction::live, 0);
}

TEST_F(DataFunctionTest, FunctionRef_EachHolderCountsOneUseAndTheLastDeletes) {
  VDataFunctionRef<ReferringFunction> first(std::make_unique<ReferringFunction>());
  EXPECT_EQ(first->GetUseCount(), 1);
  {
    // A copy counts as another holder. The move hands that use on, so the count stays 2 and the
    // source is left empty; leaving the block brings it back to 1.
    VDataFunctionRef<ReferringFunction> second = first;
    EXPECT_EQ(first->GetUseCount(), 2);
    VDataFunctionRef<ReferringFunction> moved = std::move(second);
    EXPECT_EQ(first->GetUseCount(), 2);
    EXPECT_FALSE(second);
  }
  EXPECT_EQ(first->GetUseCount(), 1);
  // Assigning over the last holder deletes the old function, so one object remains and not two.
  first = VDataFunctionRef<ReferringFunction>(std::make_unique<ReferringFunction>());
  EXPECT_EQ(ReferringFunction::live, 1);
  first.reset();
  EXPECT_EQ(ReferringFunction::live, 0);
}

TEST_F(DataFunctionTest, Reference_DestroyedNodeLeavesNoValueAndNoDanglingLink) {
  VRef<VDataSingleValue> input = Single("Input", 0);
  VRef<VDataSingleValue> second = Single("Knee", 7.5);
  ReferringFunction function;
  ASSERT_TRUE(function.reference.Bind(second.get()));
  EXPECT_EQ(second->GetObserverCount(), 1u);
  EXPECT_DOUBLE_EQ(Evaluated(function, *input), 7.5);

  // The test's is the last reference to the node, as binding observes it without keeping it alive.
  // The function must then drop its link, and its result must not repeat the earlier 7.5.
  second.reset();
  EXPECT_FALSE(function.reference.IsBound());
  EXPECT_EQ(function.GetSubjectCount(), 0u);
  EXPECT_EQ(Evaluated(function, *input), -999.0);
}

TEST_F(DataFunctionTest, Reference_FollowsAReplacementOfTheExpectedClassOnly) {
  VRef<VDataSingleValue> input = Single("Input", 0);
  VRef<VDataSingleValue> old_node = Single("Knee", 1);
  VRef<VDataSingleValue> new_node = Single("Knee", 2);
  ReferringFunction function;
  function.reference.Bind(old_node.get());

  VHintPointer hint(old_node.get(), new_node.get());
  // Code 44 announces that the sender is replaced by the pointer in the hint. The observer counts,
  // 0 on the old node and 1 on the new, show that the reference has moved and is not held twice.
  old_node->Notify(44, &hint);
  EXPECT_EQ(function.reference.Get(), new_node.get());
  EXPECT_EQ(old_node->GetObserverCount(), 0u);
  EXPECT_EQ(new_node->GetObserverCount(), 1u);
  EXPECT_DOUBLE_EQ(Evaluated(function, *input), 2);

  // A node that stands in for itself (an averaged folder rebuilt) stays bound.
  VHintPointer itself(new_node.get(), new_node.get());
  // Old and new are the same node here, so letting go of the old one must not end the link to the
  // new one; the count has to remain exactly 1.
  new_node->Notify(44, &itself);
  EXPECT_EQ(function.reference.Get(), new_node.get());
  EXPECT_EQ(new_node->GetObserverCount(), 1u);

  // The replacement is of a class the reference does not accept. The old node is let go all the
  // same, since it is being replaced, and the new one is not observed.
  VRef<VDataMultipleValue> other_class = MakeRef<VDataMultipleValue>();
  VHintPointer wrong(new_node.get(), other_class.get());
  new_node->Notify(44, &wrong);
  EXPECT_FALSE(function.reference.IsBound());
  EXPECT_EQ(new_node->GetObserverCount(), 0u);
  EXPECT_EQ(other_class->GetObserverCount(), 0u);
}

TEST_F(DataFunctionTest, Reference_RecordIsResolvedThroughTheApplicationAndReadExactly) {
  VRef<VTreeNode> trial = MakeRef<VTreeNode>("Walk 1", 0);
  VRef<VDataSingleValue> knee = Single("Knee", 3);
  VRef<VDataMultipleValue> series = MakeRef<VDataMultipleValue>();
  series->SetName("Series");
  trial->AddData(knee.get());
  trial->AddData(series.get());
  PathServices services;
  // Makes these look-ups the application's own for the length of the test. A record holds a path
  // and not a pointer, so loading depends on them.
  ScopedDataModelServices scope(services);
  const std::string knee_path = knee->GetPath(true, 0);
  ASSERT_FALSE(knee_path.empty());
  services.paths[knee_path] = knee.get();
  services.paths[series->GetPath(true, 0)] = series.get();

  ReferringFunction written;
  written.reference.Bind(knee.get());
  written.index = 2;
  const std::string file = Write([&](VObjectStreamer& s) { written.Save(s); });
  // Version 1, then "T" for a reference that is present; "F" marks an empty one.
  const std::string record = std::string("\x01T", 2);
  EXPECT_EQ(file.substr(6, 2), record);

  ReferringFunction read;
  Read(file, [&](VObjectStreamer& s) { read.Load(s); });
  EXPECT_EQ(read.reference.Get(), knee.get());
  EXPECT_EQ(read.index, 2);

  // A path that no longer resolves, or names an object of another class, leaves the
  // reference empty without a message; the rest of the record is still read.
  for (VDataBarElement* target :
       {static_cast<VDataBarElement*>(nullptr), static_cast<VDataBarElement*>(series.get())}) {
    services.paths[knee_path] = target;
    ReferringFunction unresolved;
    // Bound before loading, so that the empty reference afterwards is the work of the load. The
    // index 2 shows that the path was read to its end even though it led nowhere.
    unresolved.reference.Bind(knee.get());
    Read(file, [&](VObjectStreamer& s) { unresolved.Load(s); });
    EXPECT_FALSE(unresolved.reference.IsBound());
    EXPECT_EQ(unresolved.index, 2);
  }

  ReferringFunction empty;
  const std::string empty_file = Write([&](VObjectStreamer& s) { empty.Save(s); });
  // 6 bytes from the stream, then version, "F", the 4-byte index and the 4-byte marker number: 16
  // in all.
  EXPECT_EQ(empty_file.size(), 6u + 1 + 1 + 4 + 4);
  EXPECT_EQ(empty_file[7], 'F');
  // Loads into the function that is still bound to the knee node; an "F" must clear that link.
  Read(empty_file, [&](VObjectStreamer& s) { read.Load(s); });
  EXPECT_FALSE(read.reference.IsBound());
}

TEST_F(DataFunctionTest, CloneFor_LooksReferencesUpByNameUnderTheOtherTrial) {
  VRef<VTreeNode> first = MakeRef<VTreeNode>("Walk 1", 0);
  VRef<VTreeNode> second = MakeRef<VTreeNode>("Walk 2", 0);
  VRef<VDataSingleValue> knee1 = Single("Knee", 1);
  VRef<VDataSingleValue> knee2 = Single("Knee", 2);
  first->AddData(knee1.get());
  second->AddData(knee2.get());

  ReferringFunction function;
  function.index = 5;
  function.reference.Bind(knee1.get());

  std::unique_ptr<VDataFunction> clone = function.CloneFor(second.get());
  auto* typed = dynamic_cast<ReferringFunction*>(clone.get());
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(typed->reference.Get(), knee2.get());
  EXPECT_EQ(typed->index, 5);
  EXPECT_EQ(typed->GetUseCount(), 0);

  VRef<VTreeNode> without = MakeRef<VTreeNode>("Static", 0);
  // The assignment deletes the earlier clone, so typed must not be used from here on. The trial
  // "Static" has no node named Knee, which leaves the new clone unbound.
  clone = function.CloneFor(without.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_FALSE(dynamic_cast<ReferringFunction*>(clone.get())->reference.IsBound());
  EXPECT_EQ(function.CloneFor(nullptr), nullptr);
}

}  // namespace
