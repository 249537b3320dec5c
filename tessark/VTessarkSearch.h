#pragma once
// The control's search: the criteria of the "Search" page (dialog 25), the walk over the
// hierarchy that tests each node against them, and the "Results" page (dialog 26) that lists the
// nodes found, one column per node type with the node's ancestors in the same row.
//
// Values of discrete data are compared as what they are: a date with dates, a whole number with
// 64-bit whole numbers, any other number with doubles; a bound that is not a number or a date of
// the value's kind ends the search with a message. Results are kept by the nodes' ids, so a node
// that went away is no longer listed.
//
// User-interface thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class VTessarkCtrl;
struct SItemInfo;

struct SSearchCriteria {
  std::string name;        // node-name pattern, "*" as wildcard
  bool matchCase = false;  // for the name pattern only
  std::string stereotype;  // node type filter; empty for all
  int32_t scope = 1;       // 0 whole hierarchy, 1 subtree of the active node, 2 current results
  std::string section;     // discrete data: both empty when no value is searched
  std::string field;
  std::string text;  // text pattern (field mode 2)
  std::string low;   // value bounds (field mode 1)
  std::string high;
};

// Whether the text matches the pattern ("*" any run of characters).
bool WildcardMatch(std::string_view text, std::string_view pattern, bool match_case);

class VTessarkSearch {
 public:
  static constexpr uint32_t kSearchPage = 25;
  static constexpr uint32_t kResultsPage = 26;
  static constexpr int kNewSearch = 1;
  static constexpr int kContinueSearch = 556;

  explicit VTessarkSearch(VTessarkCtrl& control) : m_control(control) {}

  // Progress of a walk: called at each visited node with the count so far; false cancels.
  using Progress = std::function<bool(int32_t visited)>;

  // Tests nodes from the scope's start and appends the matches not listed yet to the results.
  // False when a bound could not be read (the user was told); the matches found before stay.
  bool SearchWalk(const SSearchCriteria& criteria, const Progress& progress = {});
  // "New Search": only the new matches remain.
  bool NewSearch(const SSearchCriteria& criteria, const Progress& progress = {});

  // The results page.
  const std::vector<uint32_t>& Results() const { return m_results; }
  // The live results' records, in order.
  std::vector<SItemInfo*> ResultNodes() const;
  void ClearResults(bool forget);
  // The row of a result: per node type (definition order) the name of the node or ancestor of
  // that type.
  std::vector<std::string> RowOf(SItemInfo* node) const;
  std::string Title() const;
  uint32_t Chosen() const { return m_chosen; }

  // The search sheet as a person uses it: the Search page until it is closed, then the Results
  // page; the picked result becomes the active node.
  void RunSheet();

  // The criteria page's settings ("Search Settings").
  struct Settings {
    SSearchCriteria criteria;
    int32_t fieldMode = 0;  // 0 no field, 1 value between, 2 containing text
    int32_t typePosition = 0;
  };
  static Settings LoadSettings();
  static void SaveSettings(const Settings& settings);
  // The criteria a search runs with: the field and value texts only as the mode allows.
  static SSearchCriteria CriteriaOf(const Settings& settings);

 private:
  // The fields of the active node's discrete data the search page offers: each section, then its
  // fields, each on a line of its own after a TAB.
  std::string FieldChoices();
  bool Test(SItemInfo* node, const SSearchCriteria& criteria, bool& failed);

  VTessarkCtrl& m_control;
  std::vector<uint32_t> m_results;
  // The results from this position on are the running search's own: a match among them is not
  // listed twice.
  size_t m_ownFrom = 0;
  uint32_t m_chosen = 0;
};
