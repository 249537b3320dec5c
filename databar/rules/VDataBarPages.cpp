#include "databar/rules/VDataBarPages.h"

#include <algorithm>
#include <utility>

#include "datamodel/VDataSource.h"
#include "datamodel/VTreeNode.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/PrefsStrings.h"

VDataBarPages::VDataBarPages(IHost& host) : host_(host) {}

VDataBarPages::~VDataBarPages() = default;

VDataBarPages::STreeLinks* VDataBarPages::Append(uint16_t kind, VDataSource* source, int32_t tab,
                                                 bool with_tree, bool visible) {
  auto page = std::make_unique<STreeLinks>();
  page->kind = kind;
  page->source = source;
  page->tab = tab;
  if (with_tree) {
    page->tree = host_.CreateTree(visible);
    if (page->tree) page->tree->SetRoot(source ? source->GetRoot() : nullptr);
  }
  pages_.push_back(std::move(page));
  return pages_.back().get();
}

void VDataBarPages::CreateTabs(VDataSource* program_source) {
  namespace ids = resources::ids;
  Append(kData, nullptr, host_.AddTab(plat::res::load_string(ids::kDataBarDataTab)), true, true);
  Append(kLinks, nullptr, host_.AddTab(plat::res::load_string(ids::kDataBarLinksTab)), false,
         false);
  Append(kSlides, nullptr, host_.AddTab(plat::res::load_string(ids::kDataBarSlidesTab)), false,
         false);
  Append(kRealTime, program_source, host_.AddTab(plat::res::load_string(ids::kDataBarRealTimeTab)),
         true, false);
  fixed_pages_made_ = true;
}

VDataBarPages::STreeLinks* VDataBarPages::FindPage(const VDataSource* source) const {
  for (const auto& page : pages_)
    if (page->source == source) return page.get();
  return nullptr;
}

void VDataBarPages::AddSourceTab(VDataSource* source, bool own_tab) {
  if (!source) return;
  if (STreeLinks* page = FindPage(source)) {
    SelectPage(page);
    return;
  }
  STreeLinks* page = nullptr;
  if (own_tab || !host_.IsReport(source)) {
    VTreeNode* root = source->GetRoot();
    const int32_t tab = host_.AddTab(root ? root->GetDisplayName() : std::string());
    page = Append(kData, source, tab, true, false);
  } else {
    page = AttachReport(source);
  }
  SelectPage(page);
}

VDataBarPages::STreeLinks* VDataBarPages::AttachReport(VDataSource* report) {
  // The Data record without a source takes the report; a further report gets its own record
  // and tree on the same tab.
  for (const auto& page : pages_) {
    if (page->source || page->kind != kData || page->tab != 0) continue;
    page->source = report;
    if (page->tree) page->tree->SetRoot(report->GetRoot());
    return page.get();
  }
  return Append(kData, report, 0, true, false);
}

void VDataBarPages::ReleasePage(STreeLinks* page) {
  auto it =
      std::find_if(pages_.begin(), pages_.end(), [page](const auto& p) { return p.get() == page; });
  if (it == pages_.end()) return;
  std::unique_ptr<STreeLinks> owned = std::move(*it);
  pages_.erase(it);
  if (!pages_.empty() && pages_.front()->tab == 0) {
    // The Data tab keeps its head record: this one goes with its tree.
    if (current_ == page) {
      current_ = nullptr;
      host_.EmptyValueList();
    }
    return;
  }
  // The record goes back to the head of the list as the empty Data record, so that the Data
  // tab always has one.
  owned->source = nullptr;
  owned->tab = 0;
  owned->kind = kData;
  if (owned->tree) owned->tree->SetRoot(nullptr);
  STreeLinks* kept = owned.get();
  pages_.push_front(std::move(owned));
  SelectPage(kept);
  host_.EmptyValueList();
}

void VDataBarPages::RemoveSourceTab(VDataSource* source) {
  if (!source) return;
  while (STreeLinks* page = FindPage(source)) ReleasePage(page);
  SelectPage(pages_.empty() ? nullptr : pages_.front().get());
}

bool VDataBarPages::IsEmptyDataPage(const STreeLinks& page) {
  return !page.source && page.kind == kData && page.tab == 0;
}

void VDataBarPages::OnActiveReportChanged(VDataSource* active) {
  if (!active || !current_ || current_->source == active) return;
  // The empty Data record gives way too, so that a report left open when another closes is
  // shown once it is active.
  if (!host_.IsReport(current_->source) && !IsEmptyDataPage(*current_)) return;
  if (STreeLinks* page = FindPage(active)) SelectPage(page);
}

void VDataBarPages::OnTabClicked(int32_t tab, VDataSource* active) {
  // The active report's record comes before the empty Data record of the same tab.
  for (const auto& page : pages_) {
    if (active && page->tab == tab && page->source == active) {
      SelectPage(page.get());
      return;
    }
  }
  for (const auto& page : pages_) {
    if (page->tab != tab) continue;
    if (!host_.IsReport(page->source) || page->source == active) {
      SelectPage(page.get());
      return;
    }
  }
}

void VDataBarPages::SelectPage(STreeLinks* page) {
  if (page) {
    if (current_ && current_ != page && current_->tree) current_->tree->Show(false);
    if (page->tree) page->tree->Show(true);
    host_.SetCurrentTab(page->tab);
    current_ = page;
  }
  host_.PageSelected();
}

void VDataBarPages::DestroyAll() {
  current_ = nullptr;
  pages_.clear();
}
