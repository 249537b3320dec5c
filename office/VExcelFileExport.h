#pragma once
// Sending report data into a workbook file. The send-to-Excel commands (the data bar's and the
// report document's) hand over the template workbook named by the preference "Excel Template
// File", the file the user chose to write, and the writer that lets the chosen element export
// itself. The template is opened, its first worksheet taken as the layout sheet, the data and
// normative sheets looked up by the names the template gives under NAME_DATA and NAME_NORMAL, the
// layout read, the writer run, and the result saved as a new file. The template itself is never
// changed.
//
// Nothing is written unless every step succeeds: a failure leaves no file behind and gives one
// error text, the system's message followed by the cause, for the command to show. Data that
// give the template none of its values are such a failure: a workbook holding only the bare
// template is never written. The target
// file is only replaced when the caller says so (after asking the user), and never when it is
// read-only or open in the office suite (VOfficeTarget.h); otherwise an existing file is a
// failure.
//
// Belongs to the user-interface thread.

#include <functional>
#include <string>

class VExcelExport;

struct VExcelFileExport {
  std::string template_path;
  std::string output_path;
  bool replace_existing = false;
  // Progress texts of the writers (the status bar's).
  std::function<void(const std::string&)> progress;

  enum class Outcome {
    kWritten,
    kNothingToWrite,  // the data hold none of the template's values: no workbook
    kNotSaved,        // this workbook's file could not be written (the others may be)
    kFailed,
  };
  // Runs the export; anything but kWritten with `error_text` set when no workbook was written.
  Outcome Export(const std::function<void(VExcelExport&)>& write, std::string& error_text) const;
  // Runs the export; false with `error_text` set when it failed.
  bool Run(const std::function<void(VExcelExport&)>& write, std::string& error_text) const {
    return Export(write, error_text) == Outcome::kWritten;
  }
};
