#pragma once
// The message log of one mesh import: up to 20 messages with their levels (0 debug, 1 info,
// 2 warning, 3 error) under a prefix line, and whether any error or warning was logged. A
// message beyond the 20th is dropped, though its level still counts. The OBJ parser and the
// mesh reader write into it; the importer keeps the meshes when no error was logged and else
// shows the log in the "Error Report" dialog.
//
// User-interface thread only.

#include <array>
#include <cstdint>
#include <string>

#include "fileio/VDlgError.h"

class VMeshLog : public VDlgError::Log {
 public:
  static constexpr int32_t kMaxMessages = 20;
  enum Level : int32_t { kDebug = 0, kInfo = 1, kWarning = 2, kError = 3 };

  VMeshLog() = default;
  // The prefix without its trailing blanks, followed by one blank.
  explicit VMeshLog(const std::string& prefix);
  ~VMeshLog() override;

  void AddDebug(const std::string& text);
  void AddInfo(const std::string& text);
  void AddWarning(const std::string& text);
  void AddError(const std::string& text);

  // The title is the prefix; one list line per message: its level word, a tab, and the message
  // up to its first line break.
  void FillErrorDialog(VDlgError& dialog) override;
  // Runs the "Error Report" dialog over the log.
  int ShowDialog();

  const std::string& GetPrefix() const { return prefix_; }
  int32_t GetCount() const { return count_; }
  const std::string& GetMessage(int32_t index) const;
  int32_t GetLevel(int32_t index) const;
  bool NoErrors() const { return no_errors_; }
  bool NoWarnings() const { return no_warnings_; }

 private:
  void Add(Level level, const std::string& text);

  std::string prefix_;
  std::array<std::string, kMaxMessages> messages_;
  std::array<int32_t, kMaxMessages> levels_{};
  int32_t count_ = 0;
  bool no_errors_ = true;
  bool no_warnings_ = true;
};
