// The report's hyperlink register: ids, its record in every version, the history behind "Go
// Back" and "Go Forward", the presentation, and the naming of new links.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/VObjectStreamerIOStream.h"
#include "foundation/VStreamError.h"
#include "foundation/VStreamServices.h"
#include "platform/prompt/Requests.h"
#include "platform/testkit/Fixture.h"
#include "resources/ViewDialogs.h"
#include "resources/strings/ViewStrings.h"
#include "shell/VValdrinViewerDoc.h"
#include "views/IHyperlinkTextTarget.h"
#include "views/VHyperlinkPanedWnd.h"
#include "views/VHyperlinkRegister.h"
#include "views/VHyperlinkSinglePane.h"
#include "views/VTextField.h"
#include "views/VViewStreamServices.h"

namespace {

namespace ids = resources::ids;

// A link that records how it is followed and sent back instead of rebuilding views.
class RecordingLink : public VHyperlinkSinglePane {
 public:
  // Document and id are set by hand, so the link neither names itself nor enters the register; the
  // helpers below do that. The log is borrowed, not owned.
  RecordingLink(VValdrinViewerDoc* document, uint32_t id, std::vector<std::string>* log)
      : log_(log) {
    SetDocument(document);
    SetId(id);
  }
  // Returning true reports the link as followed, though no view changes. The flag goes into the
  // log: "follow 1 history" for id 1 with it, "follow 0" for id 0 without it.
  bool Follow(bool with_history) override {
    log_->push_back("follow " + std::to_string(GetId()) + (with_history ? " history" : ""));
    return true;
  }
  void GoBackAndDelete() override { log_->push_back("back " + std::to_string(GetId())); }

 private:
  std::vector<std::string>* log_;
};

// A text view that takes every link at its caret.
class FakeTextTarget : public IHyperlinkTextTarget {
 public:
  bool CheckHyperlinkInsertion() override { return accepts; }
  std::string GetNonBlankSelection() override { return selection; }
  // Pretends that the caret stands at 10, so a text of 11 letters ends at 21. The entry kept reads
  // text#id/kind, which lets a test check three values in one string.
  void InsertHyperlinkText(const std::string& text, uint32_t id, int32_t kind, int32_t& start,
                           int32_t& end) override {
    inserted.push_back(text + "#" + std::to_string(id) + "/" + std::to_string(kind));
    start = 10;
    end = 10 + static_cast<int32_t>(text.size());
  }
  bool accepts = true;
  std::string selection;
  std::vector<std::string> inserted;
};

class HyperlinkRegisterTest : public plat::testkit::Fixture {
 protected:
  VHyperlinkRegister& hyperlinks() { return *report_.GetHyperlinkRegister(); }

  // Passing false keeps the id the link already has. The register owns the link from here on, so
  // the returned pointer is good as long as the link stays registered.
  RecordingLink* AddLink(uint32_t id) {
    auto link = std::make_unique<RecordingLink>(&report_, id, &log_);
    RecordingLink* kept = link.get();
    hyperlinks().AddToText(std::move(link), false);
    return kept;
  }
  RecordingLink* AddPresentationLink(uint32_t id, const std::string& name) {
    auto link = std::make_unique<RecordingLink>(&report_, id, &log_);
    RecordingLink* kept = link.get();
    hyperlinks().AddToPresentation(std::move(link), name);
    return kept;
  }

  std::string SaveRegister() {
    std::ostringstream out;
    {
      VObjectStreamerIOStream stream(out, &report_, nullptr, 0, "");
      hyperlinks().Save(stream);
    }
    return out.str();
  }
  // Reads a register record into the report's register; the error text when it fails.
  std::string LoadRegister(const std::string& bytes) {
    std::istringstream in(bytes);
    try {
      VObjectStreamerIOStream stream(in, &report_, nullptr, "", 0, 1);
      // A stream error becomes a text; an exception of another type leaves the helper and fails
      // the test. An empty result therefore means that Load came through.
      hyperlinks().Load(stream);
    } catch (const VStreamError& error) {
      return error.GetText();
    }
    return {};
  }

  VViewStreamServices services_;
  ScopedStreamServices scope_{services_};
  VValdrinViewerDoc report_;
  // Declared after report_ and so destroyed before it: links still in the register outlive the
  // log, and RecordingLink must not write to it from a destructor.
  std::vector<std::string> log_;
};

TEST_F(HyperlinkRegisterTest, TextObjectsGetTheNextIdAndPresentationLinksNone) {
  AddLink(4);
  EXPECT_EQ(hyperlinks().GetHighestId(), 4u);
  report_.SetModified(0);

  auto field = std::make_unique<VTextField>(&report_, std::string());
  VTextField* kept = field.get();
  // True asks for a new id: the highest so far is 4, so the field gets 5, and the call returns it.
  EXPECT_EQ(hyperlinks().AddToText(std::move(field), true), 5u);
  EXPECT_EQ(kept->GetId(), 5u);
  EXPECT_EQ(report_.GetModified(), 1);

  RecordingLink* shown = AddPresentationLink(0, "Stance");
  // The id stays 0 and the highest id does not move; a presentation entry is marked by the name it
  // was added with.
  EXPECT_EQ(shown->GetId(), 0u);
  EXPECT_EQ(shown->GetAnchorText(), "Stance");
  EXPECT_EQ(hyperlinks().GetHighestId(), 5u);

  EXPECT_EQ(hyperlinks().FindById(5), kept);
  EXPECT_EQ(hyperlinks().FindById(9), nullptr);
  EXPECT_EQ(hyperlinks().DescribeById(9), "No Link Found in Hyperlink Register!\r\n");
}

TEST_F(HyperlinkRegisterTest, RecordComesBackWithItsListsAndRaisesTheHighestIdFromTextOnly) {
  AddLink(3)->SetAnchorText("Knee");
  hyperlinks().AddToText(std::make_unique<VTextField>(&report_, std::string()), true);
  // The id is far above those of the text objects, so a highest id taken from the wrong list would
  // show as 40 instead of 4.
  AddPresentationLink(40, "Swing");
  const std::string bytes = SaveRegister();

  VValdrinViewerDoc other;
  {
    std::istringstream in(bytes);
    // Reading into a second document shows that the objects take on the reader's document and not
    // the writer's.
    VObjectStreamerIOStream stream(in, &other, nullptr, "", 0, 1);
    other.GetHyperlinkRegister()->Load(stream);
  }
  const VHyperlinkRegister& read = *other.GetHyperlinkRegister();
  ASSERT_EQ(read.GetTextList().size(), 2u);
  EXPECT_EQ(read.GetTextList()[0]->GetKind(), VHyperBase::kKindSinglePane);
  EXPECT_EQ(read.GetTextList()[0]->GetAnchorText(), "Knee");
  EXPECT_EQ(read.GetTextList()[1]->GetKind(), VHyperBase::kKindTextField);
  EXPECT_EQ(read.GetTextList()[1]->GetDocument(), &other);
  ASSERT_EQ(read.GetPresentationList().size(), 1u);
  EXPECT_EQ(read.GetPresentationList()[0]->GetAnchorText(), "Swing");
  EXPECT_EQ(read.GetPresentationList()[0]->GetId(), 40u);
  // Presentation links keep their ids but never raise the highest id.
  EXPECT_EQ(read.GetHighestId(), 4u);
}

TEST_F(HyperlinkRegisterTest, OlderVersionsReadAndUnknownOnesAreRefused) {
  // A version 2 register: one presentation link followed by its name.
  VHyperlinkSinglePane link;
  link.SetId(8);
  std::ostringstream out;
  {
    VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
    // Version, number of text objects, number of presentation links; the link and then its name
    // follow. The link was given no anchor text, so "Heel strike" can come from the separate
    // string alone.
    stream.WriteByte(2).WriteLong(0).WriteLong(1);
    stream.WriteObject(link);
    stream.WriteString("Heel strike");
  }
  EXPECT_EQ(LoadRegister(out.str()), "");
  ASSERT_EQ(hyperlinks().GetPresentationList().size(), 1u);
  EXPECT_EQ(hyperlinks().GetPresentationList()[0]->GetAnchorText(), "Heel strike");

  // A version 1 register holds text objects only: the presentation stays as it was.
  std::ostringstream old;
  {
    VObjectStreamerIOStream stream(old, nullptr, nullptr, 0, "");
    // Version 1 has a single count and no second list. The register still holds the presentation
    // entry from the step before, and this record fills the text list without touching it.
    stream.WriteByte(1).WriteLong(1);
    stream.WriteObject(link);
  }
  EXPECT_EQ(LoadRegister(old.str()), "");
  EXPECT_EQ(hyperlinks().GetTextList().size(), 1u);
  EXPECT_EQ(hyperlinks().GetPresentationList().size(), 1u);

  // One number below the accepted range and one above it. After both failures the text list still
  // has its one object, so a refused record must not clear what was there.
  for (uint8_t version : {uint8_t{0}, uint8_t{4}}) {
    std::ostringstream bad;
    {
      VObjectStreamerIOStream stream(bad, nullptr, nullptr, 0, "");
      stream.WriteByte(version).WriteLong(0);
    }
    EXPECT_EQ(LoadRegister(bad.str()),
              "Unknown version number " + std::to_string(version) + " found!");
  }
  EXPECT_EQ(hyperlinks().GetTextList().size(), 1u);
}

TEST_F(HyperlinkRegisterTest, GoingBackAndForwardWalksTheHistory) {
  RecordingLink* a = AddLink(1);
  RecordingLink* b = AddLink(2);
  RecordingLink* c = AddLink(3);
  for (uint32_t id : {1u, 2u, 3u}) hyperlinks().FollowById(id);
  EXPECT_EQ(hyperlinks().GetHistory(), (std::vector<VHyperlink*>{a, b, c}));
  EXPECT_TRUE(hyperlinks().CanGoBack());
  EXPECT_FALSE(hyperlinks().CanGoForward());

  log_.clear();
  hyperlinks().OnGoBack();
  // The position is the index of the entry just left: going back from the end of three entries
  // gives 2. Going forward follows the entry at the position and then moves one on, so from 0 it
  // follows link 1 and stops at 1.
  EXPECT_EQ(hyperlinks().GetHistoryPosition(), 2);
  EXPECT_EQ(log_, (std::vector<std::string>{"back 3"}));
  EXPECT_TRUE(hyperlinks().CanGoForward());

  hyperlinks().OnGoBack();
  hyperlinks().OnGoBack();
  EXPECT_EQ(hyperlinks().GetHistoryPosition(), 0);
  EXPECT_FALSE(hyperlinks().CanGoBack());

  log_.clear();
  hyperlinks().OnGoForward();
  EXPECT_EQ(log_, (std::vector<std::string>{"follow 1 history"}));
  EXPECT_EQ(hyperlinks().GetHistoryPosition(), 1);
  EXPECT_EQ(hyperlinks().GetHistory(), (std::vector<VHyperlink*>{a, b, c}));

  // A new follow drops the entries from the position on; a link already there moves to the end.
  hyperlinks().FollowById(2);
  // At position 1 the entries b and c are dropped, a stays and b is added again at the end. The
  // position -1 goes with a history that has nothing ahead.
  EXPECT_EQ(hyperlinks().GetHistory(), (std::vector<VHyperlink*>{a, b}));
  EXPECT_EQ(hyperlinks().GetHistoryPosition(), -1);
  hyperlinks().FollowById(1);
  EXPECT_EQ(hyperlinks().GetHistory(), (std::vector<VHyperlink*>{b, a}));

  // A link that goes away leaves the history.
  hyperlinks().RemoveFromText(b).reset();
  EXPECT_EQ(hyperlinks().GetHistory(), (std::vector<VHyperlink*>{a}));
  EXPECT_EQ(hyperlinks().FindById(2), nullptr);
}

TEST_F(HyperlinkRegisterTest, PresentationStepsThroughItsEntriesWithoutHistory) {
  AddPresentationLink(0, "One");
  RecordingLink* two = AddPresentationLink(0, "Two");
  AddPresentationLink(0, "Three");

  // Following a link that belongs to the presentation switches the mode on. The history stays
  // empty, since back and forward now step through the list.
  hyperlinks().Follow(two);
  EXPECT_TRUE(hyperlinks().IsPresentationMode());
  EXPECT_TRUE(hyperlinks().IsPresentationEntryShown());
  EXPECT_EQ(hyperlinks().GetCurrentPresentationName(), "Two");
  EXPECT_TRUE(hyperlinks().GetHistory().empty());

  log_.clear();
  hyperlinks().OnGoForward();
  EXPECT_EQ(hyperlinks().GetCurrentPresentationName(), "Three");
  EXPECT_FALSE(hyperlinks().CanGoForward());
  EXPECT_TRUE(hyperlinks().CanGoBack());
  hyperlinks().OnGoBack();
  hyperlinks().OnGoBack();
  EXPECT_EQ(hyperlinks().GetCurrentPresentationName(), "One");
  EXPECT_FALSE(hyperlinks().CanGoBack());
  // At the first entry, going back does nothing. The log shows it: one step forward and two back
  // make three lines, and this call adds none. The steps back also follow an entry instead of
  // sending the current one back.
  hyperlinks().OnGoBack();
  EXPECT_EQ(hyperlinks().GetCurrentPresentationName(), "One");
  EXPECT_EQ(log_, (std::vector<std::string>{"follow 0", "follow 0", "follow 0"}));

  // Replacing the current entry keeps its name and place.
  auto replacement = std::unique_ptr<VHyperlink>(new RecordingLink(&report_, 0, &log_));
  // The pointer is empty after a successful exchange, so the address has to be taken before the
  // call. The current entry is "One" at index 0, and its name passes to the new link.
  VHyperlink* kept = replacement.get();
  EXPECT_TRUE(hyperlinks().ReplaceCurrentPresentationLink(replacement));
  EXPECT_EQ(replacement, nullptr);
  EXPECT_EQ(hyperlinks().GetPresentationList()[0].get(), kept);
  EXPECT_EQ(kept->GetAnchorText(), "One");
  EXPECT_EQ(hyperlinks().GetPresentationList().size(), 3u);
}

// A text field whose data is gone (its trial deleted, or another imported in its place) shows
// that it is empty, not the text it showed last; a template's placeholders are left as they are.
TEST_F(HyperlinkRegisterTest, AFieldWhoseDataIsGoneSaysSo) {
  auto field = std::make_unique<VTextField>(&report_, "$/1 1/Left Foot Off");
  field->SetId(1);
  // An old text is set on purpose, to prove that it is not shown again when the data cannot be
  // found.
  field->SetAnchorText("0.57 s");
  hyperlinks().AddToText(std::move(field), false);
  std::map<uint32_t, std::string> texts;
  hyperlinks().CollectTextFieldTexts(texts, false);
  EXPECT_EQ(texts, (std::map<uint32_t, std::string>{{1, "No data"}}));
  texts.clear();
  // With true the same field gives an empty text instead of the notice.
  hyperlinks().CollectTextFieldTexts(texts, true);
  EXPECT_EQ(texts, (std::map<uint32_t, std::string>{{1, ""}}));
}

TEST_F(HyperlinkRegisterTest, UnmappedTextObjectsGoOnlyWhenTheUserAgrees) {
  // Each is named by the text of its run: a caption is no name, and a text field has none.
  RecordingLink* kept = AddLink(1);
  kept->SetAnchorText("Kept");
  kept->SetCaption("Figure 1");
  AddLink(2)->SetAnchorText("Dropped");
  AddLink(3);
  auto field = std::make_unique<VTextField>(&report_, "$/1 1/Speed");
  field->SetId(4);
  field->SetAnchorText("Walking speed");
  hyperlinks().AddToText(std::move(field), false);
  // Link 3 has a range in the text, from 0 to 4, so no question is asked about it and three boxes
  // are expected for the other objects.
  const std::map<uint32_t, VHyperlinkRegister::TextRange> in_text = {{3, {0, 4, "Knee"}}};
  report_.SetModified(0);
  prompts()
      .expect_message_box(ids::kRemoveUnmappedLink)
      .with_text("Kept")
      .answer(plat::prompt::kAnswerNo);
  prompts()
      .expect_message_box(ids::kRemoveUnmappedLink)
      .with_text("Dropped")
      .answer(plat::prompt::kAnswerYes);
  prompts()
      .expect_message_box(ids::kRemoveUnmappedLink)
      .with_text("Walking speed")
      .answer(plat::prompt::kAnswerYes);
  hyperlinks().RemoveUnmapped(in_text);
  EXPECT_NE(hyperlinks().FindById(1), nullptr);
  EXPECT_EQ(hyperlinks().FindById(2), nullptr);
  EXPECT_EQ(hyperlinks().FindById(4), nullptr);
  EXPECT_EQ(report_.GetModified(), 1);

  // Link 3 had no anchor text until now; it takes "Knee" and the end position 4 from the map.
  hyperlinks().ApplyTextRanges(in_text);
  VHyperBase* knee = hyperlinks().FindById(3);
  EXPECT_EQ(knee->GetAnchorText(), "Knee");
  EXPECT_EQ(knee->GetAnchorEnd(), 4);
}

TEST_F(HyperlinkRegisterTest, NamingALinkAnchorsItInTheTextOrThePresentation) {
  FakeTextTarget text;
  report_.SetHyperlinkTextTarget(&text);
  text.selection = "Knee angles";
  auto link = std::make_unique<VHyperlinkSinglePane>(&report_, nullptr, true, "", false);
  ASSERT_TRUE(link->IsValid());
  ASSERT_TRUE(link->IsAdopted());
  // An adopted link already belongs to the register, so the smart pointer must let go of it;
  // otherwise the link would be destroyed twice.
  VHyperlinkSinglePane* anchored = link.release();
  EXPECT_TRUE(anchored->IsAnchored());
  EXPECT_EQ(anchored->GetId(), 1u);
  EXPECT_EQ(anchored->GetAnchorEnd(), 21);
  EXPECT_EQ(text.inserted, (std::vector<std::string>{"Knee angles#1/1"}));
  // An anchored link is never named again.
  EXPECT_FALSE(anchored->CheckName("again"));

  // A text view that refuses the caret position leaves the link invalid.
  text.accepts = false;
  // This link may stand on the stack because it is not adopted, so the register will not destroy
  // it as well.
  VHyperlinkSinglePane refused(&report_, nullptr, true, "", false);
  EXPECT_FALSE(refused.IsValid());
  EXPECT_FALSE(refused.IsAdopted());

  // In presentation mode the name is asked for; Cancel leaves the link out.
  hyperlinks().SetPresentationMode(true);
  // The constructor itself opens the dialog, so the answer has to be lined up first. A name passed
  // in does not spare the question.
  prompts().expect_dialog(ids::kDialogNewHyperlink).cancel();
  VHyperlinkSinglePane cancelled(&report_, nullptr, true, "Toe off", false);
  EXPECT_FALSE(cancelled.IsValid());
  prompts()
      .expect_dialog(ids::kDialogNewHyperlink)
      .set_field(std::to_string(ids::kNewHyperlinkTextControl), "Toe off")
      .answer(plat::prompt::kDialogOk);
  auto shown = std::make_unique<VHyperlinkSinglePane>(&report_, nullptr, true, "", false);
  ASSERT_TRUE(shown->IsAdopted());
  VHyperlinkSinglePane* entry = shown.release();
  EXPECT_EQ(hyperlinks().GetPresentationList().back().get(), entry);
  EXPECT_EQ(entry->GetAnchorText(), "Toe off");
  EXPECT_EQ(entry->GetId(), 0u);
}

TEST_F(HyperlinkRegisterTest, GlobalLinkIsReplacedOnlyAfterYes) {
  VHyperlinkPanedWnd link(&report_, false, false, false);
  ASSERT_NE(link.GetSnapshot(), nullptr);
  // The constructor has already taken a snapshot; three known bytes replace it, so that the test
  // can tell a kept snapshot from a renewed one.
  link.SetSnapshot({1, 2, 3});
  report_.SetModified(0);
  prompts()
      .expect_message_box()
      .with_text("replace the Global Hyperlink")
      .answer(plat::prompt::kAnswerNo);
  // After No, neither the bytes nor the modified mark may change, so the question has to come
  // before the new snapshot is stored.
  link.UpdateSnapshot(true);
  EXPECT_EQ(*link.GetSnapshot(), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(report_.GetModified(), 0);

  prompts()
      .expect_message_box()
      .with_text("replace the Global Hyperlink")
      .answer(plat::prompt::kAnswerYes);
  link.UpdateSnapshot(true);
  EXPECT_NE(*link.GetSnapshot(), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(report_.GetModified(), 1);
  // Without a pane window in the report's frame there is no layout to rebuild.
  EXPECT_FALSE(link.Follow(true));
  // A follow that fails leaves no link to go back to.
  EXPECT_EQ(link.GetBackLink(), nullptr);
}

}  // namespace
