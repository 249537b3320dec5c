/*
 * Exercises a cache in three roles: as a container of child visuals, as a stored record and as the
 * laid-out thumbnail page. Children enter through Add, which leaves the parent holding the
 * reference, so releasing the top cache ends a test's whole tree. The record tests write a cache
 * to a memory file, alter the bytes or the reading side, and compare what Load makes of them. The
 * layout tests build a page with MakePage, lay it out in a 200 by 100 bitmap and read back the
 * cell that a pane double was handed. Thumbnail settings, preferences, registry kinds and the
 * installed control are shared state, so tests set them before use, and several put them back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datamodel/IDataManagementControl.h"
#include "datamodel/VDataModelServices.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VInteger.h"
#include "datamodel/VRef.h"
#include "datamodel/VTreeNode.h"
#include "drawing/VVisualCache.h"
#include "drawing/VVisualGraphCache.h"
#include "drawing/VVisualGraphTrace.h"
#include "drawing/VVisualRegistry.h"
#include "drawing/VVisualSelectionBar.h"
#include "drawing/tests/VisualTestSupport.h"
#include "platform/gfx/Bitmap.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "prefstore/VPreferences.h"

namespace {

using drawingtest::Add;
using drawingtest::BoxArea;
using drawingtest::CodeRecorder;

class CacheTest : public drawingtest::DrawingTest {
 protected:
  void TearDown() override {
    // The settings are one shared object handed out by reference. A margin left over from one test
    // would shift the cells or change the record bytes of the next.
    VVisualCache::GetThumbnailSettings() = {};
    DrawingTest::TearDown();
  }

  // Writes the cache's record to a memory file.
  std::string Record(VVisual* cache) {
    // Save starts with the version byte, so that byte lies at kFileHead in the string returned
    // here. The version tests patch it there.
    return WriteFile([&](VObjectStreamer& s) { cache->Save(s); });
  }
};

// Rulers as the axes of a graph store them, for the conversion of old axes records.
class RulerDouble : public VVisualArea {
 public:
  // The code is held by the instance rather than fixed by the class, so one double can stand for
  // both ruler kinds.
  explicit RulerDouble(const char* code) : code_(code) {}
  // Hands the code on. A double made from another must report the same code, or the stored and
  // read codes could not be compared.
  VVisual* CreateNew() const override { return new RulerDouble(code_.c_str()); }
  const std::string& GetClassCode() const override { return code_; }

 protected:
  // Protected like the other doubles' destructors: a visual ends through Release, not through
  // delete or as a local object.
  ~RulerDouble() override = default;

 private:
  std::string code_;
};

// Puts the two ruler kinds at their places of the registry for a test.
class ScopedRulerKinds {
 public:
  // The initialisers fetch the present makers before the body replaces them; fetched later, they
  // would be the doubles' own makers and nothing could be restored.
  ScopedRulerKinds()
      : ruler_(VVisualRegistry::GetKind(12)), trace_ruler_(VVisualRegistry::GetKind(21)) {
    VVisualRegistry::RegisterKind(12, [] { return static_cast<VVisual*>(new RulerDouble("RUL")); });
    VVisualRegistry::RegisterKind(21, [] { return static_cast<VVisual*>(new RulerDouble("GRL")); });
    // Comes after both registrations, here and in the destructor, so it does not run with just one
    // of the two kinds swapped.
    VVisualRegistry::Release();
  }
  // Runs on an early return too: a failing ASSERT leaves the test body, and the former makers
  // still go back for the tests that follow.
  ~ScopedRulerKinds() {
    VVisualRegistry::RegisterKind(12, ruler_);
    VVisualRegistry::RegisterKind(21, trace_ruler_);
    VVisualRegistry::Release();
  }

 private:
  VVisualRegistry::PrototypeMaker ruler_;
  VVisualRegistry::PrototypeMaker trace_ruler_;
};

// Lists the class codes in child order, so one comparison checks the kinds, their number and their
// sequence.
std::vector<std::string> Codes(const VVisual* cache) {
  std::vector<std::string> codes;
  for (int32_t i = 0; i < cache->GetChildCount(); ++i)
    codes.push_back(cache->ChildAt(i)->GetClassCode());
  return codes;
}

// Walks one cache through adding, lookup, selection and removal, checking reference counts and
// parent links along the way. AddChild and RemoveChild answer 1 when they did something.
TEST_F(CacheTest, Children_AreCountedPlacedAndTold) {
  auto* cache = new VVisualCache("AxesCache");
  CodeRecorder recorder;
  recorder.Observe(cache);
  auto* first = new BoxArea(1, {1, 1});
  EXPECT_EQ(cache->AddChild(first), 1);
  EXPECT_EQ(first->GetReferenceCount(), 2);  // the creator's and the cache's
  EXPECT_EQ(first->GetParentVisual(), cache);
  // From here the cache's reference alone keeps the child alive; the pointer stays usable until
  // the child is removed.
  first->Release();
  auto* second = Add(cache, new BoxArea(2, {1, 1}));
  EXPECT_EQ(recorder.Count(23), 2);  // the root is told of each child

  EXPECT_EQ(cache->GetChildCount(), 2);
  EXPECT_EQ(cache->IndexOfChild(second), 1);
  EXPECT_EQ(cache->ChildAt(0), first);
  // An index past the end and a negative one both give null rather than a fault, so callers can
  // probe without checking the count first.
  EXPECT_EQ(cache->ChildAt(2), nullptr);
  EXPECT_EQ(cache->ChildAt(-1), nullptr);
  const std::string name = "AxesCache";
  // The search takes the cache itself into account, not just its children.
  EXPECT_EQ(cache->FindByName(&name), cache);

  second->SetSelected(1);
  EXPECT_EQ(cache->FindSelected(), second);
  cache->DeselectAll();
  EXPECT_EQ(second->GetSelected(), 0);

  first->AddRef();  // held past its removal
  // Removal drops the cache's reference, from 2 to 1, and clears the parent link. Without the
  // extra reference taken above, the checks that follow would read a freed object.
  EXPECT_EQ(cache->RemoveChild(first), 1);
  EXPECT_EQ(first->GetReferenceCount(), 1);
  EXPECT_EQ(first->GetParentVisual(), nullptr);
  EXPECT_EQ(cache->IndexOfChild(first), -1);
  // A second removal finds nothing and answers 0, leaving the count alone.
  EXPECT_EQ(cache->RemoveChild(first), 0);
  first->Release();
  // The recorder is detached while the cache still exists; after the Release there would be
  // nothing left to detach from.
  recorder.StopObserving(cache);
  cache->Release();
}

TEST_F(CacheTest, RemoveChild_ReachesIntoChildCachesAndTellsTheRoot) {
  auto* root = new VVisualCache("top");
  auto* inner = Add(root, new VVisualCache("inner"));
  auto* deep = Add(inner, new BoxArea(1, {1, 1}));
  CodeRecorder recorder;
  recorder.Observe(root);
  // Drops whatever was recorded so far, so that the count below belongs to the removal alone.
  recorder.codes.clear();
  // The root is asked for a visual it does not hold directly. It finds it one level down, in the
  // inner cache, and the observer at the root hears of it exactly once.
  EXPECT_EQ(root->RemoveChild(deep), 1);
  EXPECT_EQ(inner->GetChildCount(), 0);
  EXPECT_EQ(recorder.Count(23), 1);
  recorder.StopObserving(root);
  root->Release();
}

// Gives the page settings that differ from a new cache's, writes it, reads it into a second cache
// and compares both the fields and the bytes.
TEST_F(CacheTest, Record_RoundTripsSettingsStringsAndChildren) {
  auto* page = new VVisualCache(VVisualCache::kGridCacheName);
  page->SetGrid(3, 2);
  page->SetKeyFlag(1);
  page->SetKeyStrings("<CONTEXT>", "<FILE DESCRIPTION>", "<FILENAME>");
  page->SetCycleStrings("Cycle ", " of ");
  page->SetTitleBrackets("<EMPTY>");
  // Property 47 is the way to the title colour, which the copy is asked for further down.
  page->SetProperty(47, VInteger(0x123456));
  page->SetInsets(1, 2, 3, 4);
  Add(page, new VVisualGraphCache);
  Add(page, new VVisualSelectionBar);
  // These belong to no single cache, yet they travel in the record of the cache named as the grid
  // page, so they must be set before the record is written.
  VVisualCache::GetThumbnailSettings().side_margin = 17;
  VVisualCache::GetThumbnailSettings().bottom_label_space = 9;
  const std::string file = Record(page);

  // Back to the defaults, so that the 17 and 9 found after loading can have come from the file
  // alone.
  VVisualCache::GetThumbnailSettings() = {};
  auto* copy = new VVisualCache(VVisualCache::kGridCacheName);
  ReadFile(file, [&](VObjectStreamer& s) { copy->Load(s); });
  EXPECT_EQ(copy->GetColumns(), 3);
  EXPECT_EQ(copy->GetRows(), 2);
  EXPECT_EQ(copy->GetKeyFlag(), 1);
  EXPECT_EQ(copy->GetTitleColour(), 0x123456u);
  EXPECT_EQ(copy->GetInsets(), (plat::Rect{1, 2, 3, 4}));
  EXPECT_EQ(VVisualCache::GetThumbnailSettings().side_margin, 17);
  EXPECT_EQ(VVisualCache::GetThumbnailSettings().bottom_label_space, 9);
  EXPECT_EQ(Codes(copy), (std::vector<std::string>{"GRC", "ARE"}));
  EXPECT_EQ(copy->ChildAt(0)->GetParentVisual(), copy);
  // A child made by Load belongs to the copy and to nobody else; a count of 2 here would mean that
  // it outlives the copy.
  EXPECT_EQ(copy->ChildAt(0)->GetReferenceCount(), 1);
  // Written again, the copy gives the same bytes.
  EXPECT_EQ(Record(copy), file);
  page->Release();
  copy->Release();
}

// Spells out the record field by field, so a change of order, width or default shows up even where
// Save and Load still agree with each other.
TEST_F(CacheTest, Record_ByteLayoutOfAPlainCache) {
  // Both values reappear in the expected bytes: the size as 8 x 50 = 400 for the key and the title
  // font, the colour as key colour and title colour.
  VPreferences::Instance().graph_label_size = 8;
  VPreferences::Instance().label_colour = 0xff0000;
  auto* cache = new VVisualCache("TickCache");
  Add(cache, new VVisualSelectionBar);
  // The same area fields as the cache's: its name and both stretch flags.
  auto* area = new VVisualSelectionBar;
  area->SetName("TickCache");
  area->SetStretch(1, 1);
  auto* child = new VVisualSelectionBar;
  const std::string expected = WriteFile([&](VObjectStreamer& s) {
    // The version byte. 8 is the highest version that Load accepts, as the test of versions 0 and
    // 9 shows.
    s.WriteByte(8);
    // The qualified call writes the area part alone. A plain Save would go to the selection bar's
    // override and add what belongs to that class.
    area->VVisualArea::Save(s);
    s.WriteBool(0);                    // not the thumbnail page: no settings follow
    s.WriteLong(400).WriteString("");  // key font: 8 points in 1/50 point, system font
    s.WriteLong(400).WriteString("");  // title font
    s.WriteString("").WriteString("").WriteString("");  // key strings
    s.WriteShort(0).WriteShort(0).WriteChar(0);         // columns, rows, key flag
    s.WriteString("").WriteString("");                  // cycle strings
    s.WriteString("");                                  // title brackets
    s.WriteULong(0xff0000).WriteULong(0xff0000);        // key and title colours
    // The child count, followed for a child by its class code and then its own record. Load needs
    // the code first to decide what is to read the bytes after it.
    s.WriteLong(1);
    s.WriteString("ARE");
    child->Save(s);
  });
  EXPECT_EQ(Record(cache), expected);
  // The casts give the braced list a single element type; with two different pointer types in it
  // the loop would not compile.
  for (VVisual* v :
       {static_cast<VVisual*>(cache), static_cast<VVisual*>(area), static_cast<VVisual*>(child)})
    v->Release();
}

// Builds a version 4 record by hand. It has no settings flag after the area and ends its own
// fields at the key flag, so cycle strings, title brackets and colours are missing.
TEST_F(CacheTest, Record_OfVersion4TakesDefaultsForLaterFields) {
  // The record holds no colours, so both must come from this preference. The label size would give
  // 9 x 50 = 450, which tells it apart from the stored 600 and 700.
  VPreferences::Instance().label_colour = 0x00AA00;
  VPreferences::Instance().graph_label_size = 9;
  VVisualCache::GetThumbnailSettings().top_margin = 33;
  const std::string file = WriteFile([&](VObjectStreamer& s) {
    s.WriteByte(4);
    // Serves just to produce the area fields, under the grid page's name, and is released once
    // they are written.
    auto* area = new VVisualSelectionBar;
    area->SetName(VVisualCache::kGridCacheName);
    area->VVisualArea::Save(s);
    area->Release();
    s.WriteLong(600).WriteString("Times New Roman").WriteLong(700).WriteString("");
    s.WriteString("a").WriteString("b").WriteString("c");
    s.WriteShort(2).WriteShort(1).WriteChar(1);
    // No children: the count still has to be there, since it closes the record.
    s.WriteLong(0);
  });
  auto* page = new VVisualCache(VVisualCache::kGridCacheName);
  // Set beforehand so that the load has something to clear; starting from empty strings, a load
  // that left them alone would go unnoticed.
  page->SetCycleStrings("x", "y");
  ReadFile(file, [&](VObjectStreamer& s) { page->Load(s); });
  EXPECT_EQ(page->GetKeyFontSize(), 600);
  EXPECT_EQ(page->GetTitleFontSize(), 700);
  EXPECT_EQ(page->GetColumns(), 2);
  EXPECT_EQ(page->GetRows(), 1);
  EXPECT_EQ(page->GetKeyColour(), 0x00AA00u);
  EXPECT_EQ(page->GetTitleColour(), 0x00AA00u);
  EXPECT_EQ(VVisualCache::GetThumbnailSettings().top_margin, 33);  // no grid group read
  // No cycle strings in the record: they are empty again (a key entry shows the difference).
  EXPECT_EQ(page->FormatKeyEntry(nullptr, nullptr), "a b (c)");
  page->Release();
}

// Takes a valid record and changes its version to the values just below and just above the
// accepted range.
TEST_F(CacheTest, Record_VersionsOutsideOneToEightFail) {
  for (int version : {0, 9}) {
    auto* cache = new VVisualCache;
    std::string file = Record(cache);
    // The first byte behind the file's head is the cache's version; the rest of the record stays
    // valid, so the version alone causes the error.
    file[valuetest::kFileHead] = static_cast<char>(version);
    EXPECT_EQ(ReadError(file, [&](VObjectStreamer& s) { cache->Load(s); }),
              "Unknown version number " + std::to_string(version) + " found!");
    cache->Release();
  }
}

// The target holds trace, bar, bar and the record holds trace, cache. Position 0 matches and is
// read in place, position 1 is replaced, and position 2 goes because the record ends before it.
TEST_F(CacheTest, Load_ReusesChildrenWhoseCodeMatchesAndReplacesTheRest) {
  auto* source = new VVisualCache;
  Add(source, new VVisualGraphTrace)->SetName("trace");
  Add(source, new VVisualCache("new"));
  const std::string file = Record(source);

  auto* target = new VVisualCache;
  auto* kept = Add(target, new VVisualGraphTrace);
  // Keeps the trace alive even if Load were to replace it, so the pointer comparison below cannot
  // match a new object at a reused address.
  kept->AddRef();
  Add(target, new VVisualSelectionBar);
  Add(target, new VVisualSelectionBar);  // one more than the record holds
  ReadFile(file, [&](VObjectStreamer& s) { target->Load(s); });
  // An ASSERT, because the lines below use children 0 and 1 without checking them for null.
  ASSERT_EQ(Codes(target), (std::vector<std::string>{"GRA", "CAC"}));
  EXPECT_EQ(target->ChildAt(0), kept);  // read in place
  EXPECT_EQ(kept->GetName(), "trace");
  EXPECT_EQ(target->ChildAt(1)->GetName(), "new");
  EXPECT_EQ(target->ChildAt(1)->GetParentVisual(), target);
  kept->Release();
  source->Release();
  target->Release();
}

// Checks what a target looks like when loading stops halfway: the first child has been dealt with,
// the second cannot be made.
TEST_F(CacheTest, Load_OfAKindThatCannotBeMadeFailsInOrder) {
  // The record of a cache without children ends in its child count, four bytes. Cutting those off
  // leaves room to append another count with children of the test's choice.
  const std::string file = WriteFile([&](VObjectStreamer& s) {
    auto* source = new VVisualCache;
    source->Save(s);
    source->Release();
  });
  // The same record with two children: a trace and a cursor base, which is never stored.
  std::string with_children = file.substr(0, file.size() - 4);
  // Announces two children. The first is complete; the second consists of its code alone, because
  // loading is expected to stop there.
  const std::string tail = WriteFile([&](VObjectStreamer& s) {
    s.WriteLong(2);
    s.WriteString("GRA");
    auto* trace = new VVisualGraphTrace;
    trace->Save(s);
    trace->Release();
    s.WriteString("CUR");
  });
  // This piece was written as a file of its own, so its head is skipped; left in, it would be read
  // as the child count.
  with_children += tail.substr(valuetest::kFileHead);
  auto* target = new VVisualCache;
  auto* kept = Add(target, new VVisualGraphTrace);
  // A bar at position 1 does not match the stored code, so Load cannot reuse it and has to ask for
  // a new visual.
  Add(target, new VVisualSelectionBar);
  EXPECT_EQ(ReadError(with_children, [&](VObjectStreamer& s) { target->Load(s); }),
            "Streaming error - unknown format!");
  // The matching child before the failure is still the same object; the error does not undo or
  // replace it.
  EXPECT_EQ(target->ChildAt(0), kept);
  target->Release();
}

// Stores axes with different leading rulers and reads them back. The change depends on the cache's
// name, so the same codes under another name must come back untouched.
TEST_F(CacheTest, Load_OfOldAxesTakesTheFirstRulerAsAGraphTraceRuler) {
  ScopedRulerKinds kinds;
  // In the first case the leading RUL becomes GRL and the second stays. In the second the leading
  // ruler is a GRL already, so nothing changes. In the third the first ruler is at position 1,
  // behind an area, and it is that one which changes.
  const struct {
    std::vector<const char*> stored;
    std::vector<std::string> read;
  } cases[] = {{{"RUL", "RUL"}, {"GRL", "RUL"}},
               {{"GRL", "RUL"}, {"GRL", "RUL"}},
               {{"ARE", "RUL", "RUL"}, {"ARE", "GRL", "RUL"}}};
  for (const auto& c : cases) {
    auto* source = new VVisualCache(VVisualCache::kAxesCacheName);
    for (const char* code : c.stored) Add(source, VVisualRegistry::Instance().CreateVisual(code));
    // Confirms that the doubles were really made and added; otherwise the comparison after loading
    // would say nothing about the conversion.
    ASSERT_EQ(source->GetChildCount(), static_cast<int32_t>(c.stored.size()));
    const std::string file = Record(source);
    auto* axes = new VVisualCache(VVisualCache::kAxesCacheName);
    ReadFile(file, [&](VObjectStreamer& s) { axes->Load(s); });
    EXPECT_EQ(Codes(axes), c.read);
    // Another cache (its name comes with its record) takes the codes as they are.
    auto* other = new VVisualCache("TickCache");
    for (const char* code : c.stored) Add(other, VVisualRegistry::Instance().CreateVisual(code));
    const std::string other_file = Record(other);
    other->Release();
    // A fresh cache without a name: what happens to the codes is then settled by the name in the
    // record, not by one given to the target.
    other = new VVisualCache;
    ReadFile(other_file, [&](VObjectStreamer& s) { other->Load(s); });
    EXPECT_EQ(Codes(other), std::vector<std::string>(c.stored.begin(), c.stored.end()));
    for (VVisual* v :
         {static_cast<VVisual*>(source), static_cast<VVisual*>(axes), static_cast<VVisual*>(other)})
      v->Release();
  }
}

// One orphan sits directly under the root and one inside the inner cache. The inner cache itself
// is not marked, so it stays although it loses a child.
TEST_F(CacheTest, PurgeOrphans_RemovesMarkedChildrenAtAnyDepth) {
  auto* root = new VVisualCache;
  auto* inner = Add(root, new VVisualCache);
  Add(inner, new VVisualSelectionBar)->SetOrphan(1);
  auto* stays = Add(inner, new VVisualSelectionBar);
  Add(root, new VVisualSelectionBar)->SetOrphan(1);
  root->PurgeOrphans();
  EXPECT_EQ(root->GetChildCount(), 1);
  ASSERT_EQ(inner->GetChildCount(), 1);
  EXPECT_EQ(inner->ChildAt(0), stays);
  root->Release();
}

// ---------------------------------------------------------------- the thumbnail page

// A graph pane that records the cell it was laid out in.
class CellPaneDouble : public VVisualGraphCache {
 public:
  // Keeps the rectangle and does nothing else, so the tests see the page's arithmetic without the
  // drawing or frame a real pane would add.
  void Layout(plat::gfx::DeviceContext&, const plat::Rect& page, plat::Rect*) override {
    cell = page;
  }
  plat::Rect cell;

 protected:
  ~CellPaneDouble() override = default;
};

// A page with `full` graph panes holding something and `empty` ones holding nothing, under a
// root without a name (so the page has no title); the root holds the page's only reference.
VVisualCache* MakePage(int full, int empty, int16_t columns, int16_t rows) {
  auto* root = new VVisualCache;
  auto* page = Add(root, new VVisualCache(VVisualCache::kGridCacheName));
  page->SetGrid(columns, rows);
  for (int i = 0; i < full; ++i) {
    // The panes with content come first in child order and the empty ones after them, which fixes
    // the index a test uses for a cell.
    auto* pane = Add(page, new CellPaneDouble);
    Add(pane, new VVisualSelectionBar);
  }
  for (int i = 0; i < empty; ++i) Add(page, new CellPaneDouble);
  // The caller gets the page but has to release its root, as in page->GetRoot()->Release().
  // Releasing the page itself would take away the reference that the root relies on.
  return page;
}

// Counts by type and not by child count, so other children do not matter, and panes that the page
// adds during layout are included.
int CountPanes(const VVisual* page) {
  int n = 0;
  for (int32_t i = 0; i < page->GetChildCount(); ++i)
    n += dynamic_cast<const VVisualGraphCache*>(page->ChildAt(i)) != nullptr;
  return n;
}

TEST_F(CacheTest, ThumbnailLayout_ArrangesPaneCountsIntoAGrid) {
  // With a 0 x 0 grid the page chooses the arrangement: 3 panes are filled up to 4, 5 to 6 and 7
  // to 9, while a spare empty pane goes, as with 2+1. A fixed 2 x 2 grid is filled up from 3 to 4
  // and sheds a fifth pane if it is empty. Five full panes do not fit, so the columns fall back to
  // 0 and the count becomes 6.
  const struct {
    int full, empty;
    int16_t columns, rows;
    int panes;
    int16_t columns_after;
  } cases[] = {
      {1, 0, 0, 0, 1, 0}, {2, 0, 0, 0, 2, 0}, {3, 0, 0, 0, 4, 0}, {4, 0, 0, 0, 4, 0},
      {5, 0, 0, 0, 6, 0}, {7, 0, 0, 0, 9, 0}, {2, 1, 0, 0, 2, 0}, {0, 1, 0, 0, 1, 0},
      {3, 0, 2, 2, 4, 2}, {4, 1, 2, 2, 4, 2}, {5, 0, 2, 2, 6, 0}, {1, 0, 3, 1, 3, 3},
  };
  auto bitmap = plat::gfx::Bitmap::create({200, 100});
  plat::gfx::DeviceContext dc(bitmap);
  for (const auto& c : cases) {
    VVisualCache* page = MakePage(c.full, c.empty, c.columns, c.rows);
    page->Layout(dc, {0, 0, 200, 100}, nullptr);
    EXPECT_EQ(CountPanes(page), c.panes)
        << c.full << "+" << c.empty << " in " << c.columns << "x" << c.rows;
    EXPECT_EQ(page->GetColumns(), c.columns_after) << c.full << "+" << c.empty;
    EXPECT_EQ(page->IsPageLaidOut(), 1);
    EXPECT_EQ(page->GetState(), VVisualArea::kStateClean);
    page->GetRoot()->Release();
  }
  // A page without graph panes has nothing to lay out.
  auto* bare = new VVisualCache(VVisualCache::kGridCacheName);
  // No filler panes are created either, so an empty page stays empty.
  bare->Layout(dc, {0, 0, 200, 100}, nullptr);
  EXPECT_EQ(bare->GetChildCount(), 0);
  bare->Release();
}

// Pins down the order of the cells, since a pane's child index decides where it appears.
TEST_F(CacheTest, ThumbnailLayout_FillsAFixedGridColumnByColumn) {
  auto bitmap = plat::gfx::Bitmap::create({200, 100});
  plat::gfx::DeviceContext dc(bitmap);
  // A 2 x 2 grid on 200 x 100 gives cells of 100 x 50. Index 1 lies below index 0, and index 2
  // starts the second column.
  VVisualCache* page = MakePage(4, 0, 2, 2);
  page->Layout(dc, {0, 0, 200, 100}, nullptr);
  const plat::Rect expected[] = {
      {0, 0, 100, 50}, {0, 50, 100, 100}, {100, 0, 200, 50}, {100, 50, 200, 100}};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(static_cast<CellPaneDouble*>(page->ChildAt(i))->cell, expected[i]) << i;

  // A pane spanning to another's cell takes both.
  static_cast<CellPaneDouble*>(page->ChildAt(0))->SetSpanIndex(2);
  page->Layout(dc, {0, 0, 200, 100}, nullptr);
  // Cell 0 is {0,0,100,50} and cell 2 is {100,0,200,50}; together they make {0,0,200,50}.
  EXPECT_EQ(static_cast<CellPaneDouble*>(page->ChildAt(0))->cell, (plat::Rect{0, 0, 200, 50}));

  // A size request lays nothing out and asks for one cell per pane.
  plat::Rect extent;
  // With an extent to fill in, the rectangle counts as the size of one cell: 2 columns of 30 make
  // 60 and 2 rows of 20 make 40.
  page->Layout(dc, {0, 0, 30, 20}, &extent);
  EXPECT_EQ(extent, (plat::Rect{0, 0, 60, 40}));
  page->GetRoot()->Release();
}

TEST_F(CacheTest, ThumbnailLayout_PutsThePageTitleAboveTheCells) {
  // Filled with white, so a pixel of another colour proves that something was drawn.
  auto bitmap = plat::gfx::Bitmap::create_filled({200, 100}, 0xFFFFFF);
  plat::gfx::DeviceContext dc(bitmap);
  VVisualCache* page = MakePage(1, 0, 1, 1);
  // The title is taken from the root's name. With the placeholder for nothing as brackets, the
  // name stands alone.
  page->GetRoot()->SetName("Gait");
  page->SetTitleBrackets("<EMPTY>");
  EXPECT_EQ(page->FormatTitle(), "Gait");
  page->Layout(dc, {0, 0, 200, 100}, nullptr);
  const plat::Rect title = page->GetTitleRect();
  ASSERT_GT(title.height(), 0);
  // The height depends on the font, so the test takes it from the result and checks the other
  // three edges, then that the cell begins where the title ends.
  EXPECT_EQ(title, (plat::Rect{0, 0, 200, title.height()}));
  EXPECT_EQ(static_cast<CellPaneDouble*>(page->ChildAt(0))->cell,
            (plat::Rect{0, title.height(), 200, 100}));
  bool inked = false;
  for (int32_t y = 0; y < title.bottom && !inked; ++y)
    for (int32_t x = 0; x < 200 && !inked; ++x) inked = bitmap->pixel(x, y) != 0xFFFFFF;
  EXPECT_TRUE(inked);
  // The title is where a pane-mode hit finds the page.
  EXPECT_EQ(page->HitTestPane(100, title.top), page);
  EXPECT_EQ(page->HitTestPane(100, 60), nullptr);
  page->GetRoot()->Release();
}

// The active report of the key test.
class ActiveReport : public VDataModelServices {
 public:
  VDataSource* GetActiveDataSource() const override { return source; }
  // Not owned; the test's data source must outlive its use through this object. Null until a test
  // sets it.
  VDataSource* source = nullptr;
};

// A visual that shows one event context.
class ContextShower : public VVisualSelectionBar {
 public:
  void CollectProperties(int32_t code, std::vector<std::string>& out) override {
    // Answers the collecting request with the code 45 and leaves the list alone for others.
    if (code == 45) out.push_back(path);
  }
  std::string path;

 protected:
  ~ContextShower() override = default;
};

// The page learns which context is shown as a path, looks it up in the active source, and draws an
// entry for it in a strip at the bottom.
TEST_F(CacheTest, ThumbnailLayout_DrawsAKeyOfTheContextsShownBelowTheCells) {
  VDataSource source;
  ActiveReport report;
  report.source = &source;
  // Declared after the source and the report, so it ends before them and the services in use do
  // not point to destroyed objects.
  ScopedDataModelServices scope(report);
  VRef<VTreeNode> trial = MakeRef<VTreeNode>(1);
  // The trial gets a name but no description, which is why the entry has nothing between the
  // context and the brackets.
  trial->SetName("Walk01");
  source.GetRoot()->AddChild(trial.get(), true);
  VRef<VEventContext> context = MakeRef<VEventContext>();
  context->SetName("Left");
  trial->AddChild(context.get(), true);
  const std::string path = context->GetPath(false, 0);
  // Makes sure that the path leads back to the context; if it did not, a missing key would say
  // nothing about the layout.
  ASSERT_EQ(source.FindData(path), context.get());

  auto bitmap = plat::gfx::Bitmap::create_filled({200, 100}, 0xFFFFFF);
  plat::gfx::DeviceContext dc(bitmap);
  VVisualCache* page = MakePage(0, 1, 1, 1);
  // The pane is made empty and gets its one child here, the visual that supplies the path.
  Add(page->ChildAt(0), new ContextShower)->path = path;
  page->SetKeyFlag(1);
  page->Layout(dc, {0, 0, 200, 100}, nullptr);
  // The key strings default to the context, the trial's description and, in brackets, its name.
  EXPECT_EQ(page->FormatKeyEntry(context.get(), trial.get()), "Left (Walk01)");
  const plat::Rect key = page->GetKeyRect();
  ASSERT_FALSE(key.is_empty());
  // The key sits on the page's bottom edge, and the cell gives up just the height the key takes.
  EXPECT_EQ(key.bottom, 100);
  const plat::Rect cell = static_cast<CellPaneDouble*>(page->ChildAt(0))->cell;
  EXPECT_EQ(cell.bottom, key.top);
  bool inked = false;
  for (int32_t y = key.top; y < key.bottom && !inked; ++y)
    for (int32_t x = 0; x < 200 && !inked; ++x) inked = bitmap->pixel(x, y) != 0xFFFFFF;
  EXPECT_TRUE(inked);
  page->GetRoot()->Release();
  source.GetRoot()->DeleteContents();
}

// A data-management control that knows one field.
class FieldControl : public IDataManagementControl {
 public:
  std::optional<std::string> GetDiscreteDataFromPath(const std::string&, const std::string& section,
                                                     const std::string& field) override {
    // Knows this one pair; other pairs get no value, which is different from an empty one.
    if (section == "PATIENT" && field == "NAME") return std::string("Jane");
    return std::nullopt;
  }
};

TEST_F(CacheTest, DataFieldPlaceholder_AsksTheControlAndKeepsTheAnswer) {
  VRef<VTreeNode> trial = MakeRef<VTreeNode>(1);
  auto* page = new VVisualCache(VVisualCache::kGridCacheName);
  // Behind the placeholder come the section and the field, parted by a slash: PATIENT and NAME.
  // The variable is not const because the call may rewrite it.
  std::string text = "<TESSARK DATA FIELD>PATIENT/NAME";
  {
    FieldControl control;
    // Installed by pointer, so it is taken out again before the inner block ends and the control
    // with it.
    IDataManagementControl::Install(&control);
    EXPECT_EQ(page->ExpandPlaceholder(nullptr, trial.get(), text), "Jane");
    IDataManagementControl::Install(nullptr);
  }
  // The answer is stored on the trial, with the text behind the placeholder as the attribute's
  // name.
  EXPECT_EQ(trial->GetAttribute("PATIENT/NAME"), "Jane");
  // Without the control the kept value answers.
  EXPECT_EQ(page->ExpandPlaceholder(nullptr, trial.get(), text), "Jane");
  // Without a field there is nothing to ask: the text becomes the empty placeholder.
  std::string bare = "<TESSARK DATA FIELD>";
  EXPECT_EQ(page->ExpandPlaceholder(nullptr, trial.get(), bare), "");
  EXPECT_EQ(bare, "<EMPTY>");
  page->Release();
}

TEST_F(CacheTest, ContextMenu_OffersTheThumbnailLayoutOnceThePageIsLaidOut) {
  auto bitmap = plat::gfx::Bitmap::create({200, 100});
  plat::gfx::DeviceContext dc(bitmap);
  VVisualCache* page = MakePage(1, 0, 0, 0);
  plat::menu::Menu before;
  page->AddContextMenuItems(before, 5, 5);
  // position_of answers -1 for a command that the menu lacks.
  EXPECT_EQ(before.position_of(33172), -1);

  page->Layout(dc, {0, 0, 200, 100}, nullptr);
  plat::menu::Menu after;
  page->AddContextMenuItems(after, 5, 5);
  ASSERT_NE(after.position_of(33172), -1);
  EXPECT_EQ(after.text(33172, plat::menu::kByCommand), "Thumbnail Layout");
  page->GetRoot()->Release();
}

TEST_F(CacheTest, SplitGrid_SharesCellsOutBandByBand) {
  using R = plat::Rect;
  // Three cells on 300 x 100 need two bands of height 50: the first shares its width between two
  // cells of 150, the last gives its single cell the full 300. Four cells in a square come out
  // column by column. The last case starts at x = 10 to show that the offset is kept.
  const struct {
    R rect;
    int n;
    std::vector<R> cells;
  } cases[] = {
      {{0, 0, 300, 100}, 1, {{0, 0, 300, 100}}},
      {{0, 0, 300, 100}, 3, {{0, 0, 150, 50}, {150, 0, 300, 50}, {0, 50, 300, 100}}},
      {{0, 0, 100, 100},
       4,
       {{0, 0, 50, 50}, {0, 50, 50, 100}, {50, 0, 100, 50}, {50, 50, 100, 100}}},
      {{10, 0, 40, 90}, 2, {{10, 0, 40, 45}, {10, 45, 40, 90}}},
  };
  for (const auto& c : cases) EXPECT_EQ(VVisualCache::SplitGrid(c.rect, c.n), c.cells) << c.n;
}

TEST_F(CacheTest, KeyEntry_JoinsTheExpandedStrings) {
  // An empty part drops out together with its space, and empty brackets or the empty placeholder
  // leave out the parentheses. With brackets alone the separating space remains, giving " (C)".
  // File placeholders without a trial expand to nothing.
  const struct {
    const char *first, *second, *brackets, *entry;
  } cases[] = {{"A", "B", "C", "A B (C)"},
               {"A", "", "", "A"},
               {"", "B", "", "B"},
               {"", "B", "C", "B (C)"},
               {"A", "", "C", "A (C)"},
               {"", "", "C", " (C)"},
               {"<CONTEXT>", "Left", "<EMPTY>", "Left"},
               {"<FILENAME>", "<FILE DESCRIPTION>", "", ""}};
  auto* page = new VVisualCache(VVisualCache::kGridCacheName);
  for (const auto& c : cases) {
    page->SetKeyStrings(c.first, c.second, c.brackets);
    EXPECT_EQ(page->FormatKeyEntry(nullptr, nullptr), c.entry) << c.first << "|" << c.second;
  }
  page->Release();
}

TEST_F(CacheTest, GridCache_AnswersItsKeyFlagAndPassesOtherProperties) {
  auto* page = new VVisualCache(VVisualCache::kGridCacheName);
  page->SetProperty(51, VInteger(1));
  EXPECT_EQ(page->GetKeyFlag(), 1);
  VInteger flag;
  EXPECT_EQ(page->GetProperty(51, flag), 1);
  EXPECT_EQ(flag.AsInt(), 1);
  // Another cache knows no property of its own.
  auto* plain = new VVisualCache("TickCache");
  // Answers 0 for the very code that the grid page answered, so the key flag is tied to the page's
  // name.
  EXPECT_EQ(plain->GetProperty(51, flag), 0);
  page->Release();
  plain->Release();
}

}  // namespace
