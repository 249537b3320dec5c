#include "platform/prompt/Prompt.h"

#include <atomic>
#include <cstdio>

#include "platform/res/ResourceModule.h"

namespace plat::prompt {

namespace {
HeadlessProvider g_headless;
std::atomic<Provider*> g_provider{&g_headless};
}  // namespace

int declining_answer(Buttons buttons) {
  switch (buttons) {
    case kOk:
      return kAnswerOk;
    case kYesNo:
      return kAnswerNo;
    case kAbortRetryIgnore:
      return kAnswerAbort;
    case kOkCancel:
    case kYesNoCancel:
    case kRetryCancel:
      return kAnswerCancel;
  }
  return kAnswerCancel;
}

int HeadlessProvider::message_box(const MessageBoxRequest& request) {
  const int answer = declining_answer(request.buttons);
  std::fprintf(stderr, "[prompt] message box%s%s: %s -> answered %d\n",
               request.caption.empty() ? "" : " ", request.caption.c_str(), request.text.c_str(),
               answer);
  return answer;
}

Provider& provider() { return *g_provider.load(); }

ScopedProvider::ScopedProvider(Provider& p) : previous_(g_provider.exchange(&p)) {}
ScopedProvider::~ScopedProvider() { g_provider.store(previous_); }

int message_box(const MessageBoxRequest& request) { return provider().message_box(request); }

int message_box(const std::string& text, Buttons buttons, Icon icon, const std::string& caption) {
  MessageBoxRequest r;
  r.text = text;
  r.caption = caption;
  r.buttons = buttons;
  r.icon = icon;
  return message_box(r);
}

int message_box(uint32_t string_id, Buttons buttons, Icon icon) {
  MessageBoxRequest r;
  r.text = res::load_string(string_id);
  r.string_id = string_id;
  r.buttons = buttons;
  r.icon = icon;
  return message_box(r);
}

}  // namespace plat::prompt
