#pragma once
// What naming a hyperlink or a text field needs of the report's text view: whether a new link
// may go at its caret, the text it has selected, and the insertion of a marked run that carries
// an object's id and kind. The report's text view registers itself with its document
// (IReportDocument::SetHyperlinkTextTarget) while it exists.
//
// User-interface thread only.

#include <cstdint>
#include <string>

class IHyperlinkTextTarget {
 public:
  virtual ~IHyperlinkTextTarget() = default;

  // Whether a new link may be placed at the caret; when not, the view has told the person why.
  virtual bool CheckHyperlinkInsertion() = 0;
  // The selected text when it holds more than blanks; empty otherwise.
  virtual std::string GetNonBlankSelection() = 0;
  // Inserts the text at the caret as a run marked with the id and kind; answers the run's range.
  virtual void InsertHyperlinkText(const std::string& text, uint32_t id, int32_t kind,
                                   int32_t& start, int32_t& end) = 0;
};
