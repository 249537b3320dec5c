#pragma once
// The pages of the data bar: one record per page, each naming the tab that shows it, the data
// source it shows and the tree that shows that source. The fixed pages are Data, Links, Slides
// and RT (the program's own tree). Every open report has its own record and tree on the Data
// tab; the record of the active report is the one shown. While no report is open the Data tab
// holds one empty record.
//
// The records and their trees belong to this list; the sources and their folders do not. The
// windows (tabs, tree controls, the value list) are reached through the host, so the rules of
// the pages hold apart from any window.
//
// User-interface thread only.

#include <cstdint>
#include <list>
#include <memory>
#include <string>

class VDataSource;
class VTreeNode;

class VDataBarPages {
 public:
  enum Kind : uint16_t { kData = 1, kLinks = 2, kSlides = 3, kRealTime = 4 };

  // A tree control of a page.
  class ITree {
   public:
    virtual ~ITree() = default;
    virtual void SetRoot(VTreeNode* root) = 0;
    virtual void Show(bool shown) = 0;
  };

  // The bar's windows.
  class IHost {
   public:
    virtual ~IHost() = default;
    virtual std::unique_ptr<ITree> CreateTree(bool visible) = 0;
    // Appends a tab; its index.
    virtual int32_t AddTab(const std::string& name) = 0;
    virtual void SetCurrentTab(int32_t tab) = 0;
    // Whether the source is a report document (as opposed to the program's own source).
    virtual bool IsReport(const VDataSource* source) const = 0;
    // A page became current (or none did): the value list follows it and the layout is redone.
    virtual void PageSelected() = 0;
    virtual void EmptyValueList() = 0;
  };

  struct STreeLinks {
    std::unique_ptr<ITree> tree;  // null for the Links and Slides pages
    VDataSource* source = nullptr;
    int32_t tab = 0;
    uint16_t kind = kData;
  };

  explicit VDataBarPages(IHost& host);
  ~VDataBarPages();
  VDataBarPages(const VDataBarPages&) = delete;
  VDataBarPages& operator=(const VDataBarPages&) = delete;

  // Adds the fixed pages, in order: Data, Links, Slides, RT (its tree made hidden).
  void CreateTabs(VDataSource* program_source);
  // Shows the source: its record is selected, or one is made for it.
  void AddSourceTab(VDataSource* source, bool own_tab);
  // A report closes: every record of it goes; the first record of the list is selected.
  void RemoveSourceTab(VDataSource* source);
  // The active report changed: a Data page showing another report, or the empty Data page,
  // turns to the active one; the Links, Slides and RT pages stay.
  void OnActiveReportChanged(VDataSource* active);
  // A click on a tab: its record of the active report, else its first record that shows no
  // report.
  void OnTabClicked(int32_t tab, VDataSource* active);
  // Selecting null only has the host redo its layout.
  void SelectPage(STreeLinks* page);
  // Lets every record and tree go (the bar's window is destroyed).
  void DestroyAll();

  STreeLinks* GetCurrent() const { return current_; }
  STreeLinks* FindPage(const VDataSource* source) const;
  const std::list<std::unique_ptr<STreeLinks>>& GetPages() const { return pages_; }
  bool IsLinksPageActive() const { return current_ && current_->kind == kLinks; }
  bool HasFixedPages() const { return fixed_pages_made_; }

 private:
  STreeLinks* Append(uint16_t kind, VDataSource* source, int32_t tab, bool with_tree, bool visible);
  STreeLinks* AttachReport(VDataSource* report);
  void ReleasePage(STreeLinks* page);
  static bool IsEmptyDataPage(const STreeLinks& page);

  IHost& host_;
  std::list<std::unique_ptr<STreeLinks>> pages_;
  STreeLinks* current_ = nullptr;
  bool fixed_pages_made_ = false;
};
