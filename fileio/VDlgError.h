#pragma once
// "Error Report" (dialog 149): a message log shown as a title line (the read-only edit box 1037)
// over a list of entries (list box 1038), closed with OK. The mesh import shows the log of an
// OBJ file that failed to read this way. The log fills the dialog when it opens.
//
// Fields of the dialog request: "1037" the title, "1038.items" the list's lines, one per line.
//
// User-interface thread only.

#include <cstdint>
#include <string>
#include <vector>

class VDlgError {
 public:
  // What the dialog shows; it fills the dialog when the dialog opens.
  class Log {
   public:
    virtual ~Log() = default;
    virtual void FillErrorDialog(VDlgError& dialog) = 0;
  };

  // Remembers the log (not owned); the title starts empty.
  explicit VDlgError(Log* log);

  // Asks the log to fill the dialog and runs it; the id it ended with (OK).
  int DoModal();

  // The log's part of the filling: the title line and one list line (LB_ADDSTRING; the line's
  // index).
  void SetTitle(const std::string& title) { title_ = title; }
  int32_t AddString(const std::string& line);

  const std::string& GetTitle() const { return title_; }
  const std::vector<std::string>& GetLines() const { return lines_; }

 private:
  Log* log_;
  std::string title_;
  std::vector<std::string> lines_;
};
