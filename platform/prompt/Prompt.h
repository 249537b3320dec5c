#pragma once
// Every question the system asks a person goes through here as a request to one answer provider
// per process. Programs run with the headless provider (it logs each question to stderr and
// answers Cancel, or No where there is no Cancel, or OK where OK is the only button); tests
// install a scripted provider that expects each prompt. Nothing ever waits for a person who is
// not there.
//
// Button, icon and answer numbers are the ones the system's callers compare against.

#include <cstdint>
#include <memory>
#include <string>

namespace plat::prompt {

enum Buttons : uint32_t {
  kOk = 0x0,
  kOkCancel = 0x1,
  kAbortRetryIgnore = 0x2,
  kYesNoCancel = 0x3,
  kYesNo = 0x4,
  kRetryCancel = 0x5,
};

enum Icon : uint32_t {
  kIconNone = 0x00,
  kIconError = 0x10,
  kIconQuestion = 0x20,
  kIconWarning = 0x30,
  kIconInformation = 0x40,
};

enum Answer : int {
  kAnswerOk = 1,
  kAnswerCancel = 2,
  kAnswerAbort = 3,
  kAnswerRetry = 4,
  kAnswerIgnore = 5,
  kAnswerYes = 6,
  kAnswerNo = 7,
};

struct MessageBoxRequest {
  std::string text;           // the message as shown (UTF-8)
  std::string caption;        // empty: the program's name
  uint32_t string_id = 0;     // the string-table id the text came from, 0 when none
  Buttons buttons = kOk;
  Icon icon = kIconNone;
  int default_button = 0;     // 0-based index of the default button
};

// Answers every question the system asks.
class Provider {
 public:
  virtual ~Provider() = default;
  virtual int message_box(const MessageBoxRequest& request) = 0;
};

// The answer a person who declines everything gives: Cancel, No, or OK when it is the only one.
int declining_answer(Buttons buttons);

// The provider that programs run with when no display is present: logs and declines.
class HeadlessProvider : public Provider {
 public:
  int message_box(const MessageBoxRequest& request) override;
};

// The provider of this process (the headless one unless another was installed).
Provider& provider();

// Installs a provider for the lifetime of this object and restores the previous one after.
class ScopedProvider {
 public:
  explicit ScopedProvider(Provider& p);
  ~ScopedProvider();
  ScopedProvider(const ScopedProvider&) = delete;
  ScopedProvider& operator=(const ScopedProvider&) = delete;

 private:
  Provider* previous_;
};

// Shows a message box through the provider and returns the answer.
int message_box(const std::string& text, Buttons buttons = kOk, Icon icon = kIconNone,
                const std::string& caption = {});
// The same with the text of a string id of the current resource module.
int message_box(uint32_t string_id, Buttons buttons = kOk, Icon icon = kIconNone);
int message_box(const MessageBoxRequest& request);

}  // namespace plat::prompt
