#pragma once
// The strict answer provider of the tests. A test says, in order, which prompts it expects and
// how the person answers each; the provider then fails the test for
// - a prompt nobody expected, or one of another kind or with other details than the next
//   expectation,
// - an answer no person could give: a button the box does not show, a missing file for a
//   must-exist request, a greyed or absent menu command, a dialog field that does not exist,
// - an expectation still unused when the test ends (verify, called by the Fixture).
// Every request is kept in the transcript, which the test may read.
//
//   prompts().expect_message_box(kIdSaveChanges).answer(prompt::kAnswerYes);
//   prompts().expect_file_open().with_flags(prompt::kFileMustExist).pick_file(path);
//   prompts().expect_popup_menu().choose(33038);
//
// An expectation without an answer declines (Cancel, No, OK for an OK-only box, no file,
// command 0).

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <source_location>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/prompt/Provider.h"

namespace plat::dlg {
class DialogDriver;
}

namespace plat::testkit {

// One request as the provider saw it.
struct PromptRecord {
  prompt::PromptKind kind = prompt::PromptKind::kMessageBox;
  std::string description;
  std::variant<prompt::MessageBoxRequest, prompt::FileRequest, prompt::FolderRequest,
               prompt::ColorRequest, prompt::FontRequest, prompt::PopupMenuRequest,
               prompt::DialogRequest>
      request;
  // A dialog's fields as it opened (its request's `fields` pointer is cleared in the record).
  std::vector<std::pair<std::string, std::string>> dialog_fields;
  std::string answer;     // the answer given, described
  bool expected = false;  // an expectation matched it

  const prompt::MessageBoxRequest* message_box() const { return std::get_if<0>(&request); }
  const prompt::FileRequest* file() const { return std::get_if<1>(&request); }
  const prompt::FolderRequest* folder() const { return std::get_if<2>(&request); }
  const prompt::ColorRequest* color() const { return std::get_if<3>(&request); }
  const prompt::FontRequest* font() const { return std::get_if<4>(&request); }
  const prompt::PopupMenuRequest* popup_menu() const { return std::get_if<5>(&request); }
  const prompt::DialogRequest* dialog() const { return std::get_if<6>(&request); }
};

class PromptExpectation {
 public:
  // Conditions on the request.
  PromptExpectation& with_text(
      std::string part);  // a message box's text or a folder prompt holds it
  PromptExpectation& with_caption(std::string caption);  // caption or title, exactly
  PromptExpectation& with_buttons(prompt::Buttons buttons);
  PromptExpectation& with_icon(prompt::Icon icon);
  PromptExpectation& with_default_button(int index);   // 0-based, as the request gives it
  PromptExpectation& with_flags(uint32_t flags);       // the request's flags include all of these
  PromptExpectation& with_filter(std::string filter);  // a file request's filter, exactly
  PromptExpectation& with_item(uint32_t command);      // the pop-up menu holds this command

  // The answer.
  PromptExpectation& answer(int button_or_result);  // message box button, dialog result
  PromptExpectation& choose(uint32_t command);      // pop-up menu
  PromptExpectation& pick_file(std::string path);   // relative to the request's folder if relative
  PromptExpectation& pick_files(std::vector<std::string> paths);
  // The filter the person chose along with the file (1-based, of the request's filter list).
  PromptExpectation& pick_filter(uint32_t filter_index);
  PromptExpectation& pick_folder(std::string folder);
  PromptExpectation& pick_color(Color color);
  PromptExpectation& pick_font(prompt::FontChoice font);
  // A dialog field the person types before answering (several may be given).
  PromptExpectation& set_field(std::string name, std::string value);
  // Works a real dialog as a person would, after the fields are set and before the answer is
  // pressed (several may be given; they run in order). A dialog still open once the script and
  // the answer are done fails the test.
  PromptExpectation& drive(std::function<void(dlg::DialogDriver&)> steps);
  PromptExpectation& cancel();

  // "message box [string 51811]" and the like, with where the test set it up.
  std::string describe() const;

 private:
  friend class ScriptedProvider;
  enum class Answer { kDecline, kButton, kCommand, kFiles, kFolder, kColor, kFont };

  prompt::PromptKind kind_ = prompt::PromptKind::kMessageBox;
  bool save_ = false;  // file requests: save rather than open
  std::source_location where_;
  // Conditions.
  std::optional<uint32_t> id_;  // string id of a message box, template id of a dialog
  std::optional<std::string> text_;
  std::optional<std::string> caption_;
  std::optional<prompt::Buttons> buttons_;
  std::optional<prompt::Icon> icon_;
  std::optional<int> default_button_;
  std::optional<uint32_t> flags_;
  std::optional<std::string> filter_;
  std::optional<uint32_t> item_;
  // Answer.
  Answer answer_ = Answer::kDecline;
  int button_ = 0;
  uint32_t command_ = 0;
  std::vector<std::string> paths_;
  uint32_t filter_index_ = 0;
  Color color_ = 0;
  prompt::FontChoice font_;
  std::vector<std::pair<std::string, std::string>> fields_;
  std::vector<std::function<void(dlg::DialogDriver&)>> steps_;
  bool used_ = false;
};

class ScriptedProvider : public prompt::Provider {
 public:
  ScriptedProvider();
  ~ScriptedProvider() override;

  using Where = std::source_location;
  PromptExpectation& expect_message_box(Where where = Where::current());
  PromptExpectation& expect_message_box(uint32_t string_id, Where where = Where::current());
  PromptExpectation& expect_file_open(Where where = Where::current());
  PromptExpectation& expect_file_save(Where where = Where::current());
  PromptExpectation& expect_folder(Where where = Where::current());
  PromptExpectation& expect_color(Where where = Where::current());
  PromptExpectation& expect_font(Where where = Where::current());
  PromptExpectation& expect_popup_menu(Where where = Where::current());
  // A pop-up menu expected before every prompt expected so far and not yet come: the menu a
  // click about to be made opens, whose command brings those prompts.
  PromptExpectation& expect_popup_menu_next(Where where = Where::current());
  PromptExpectation& expect_dialog(uint32_t template_id, Where where = Where::current());

  // Fails the current test once, naming every expectation that no prompt used; true when all
  // were used. Unused expectations are then forgotten.
  bool verify();
  size_t unused() const;
  // Every request so far, in order; read it once the prompts being tested have returned.
  const std::vector<PromptRecord>& transcript() const { return transcript_; }

  int message_box(const prompt::MessageBoxRequest& request) override;
  prompt::FileAnswer choose_file(const prompt::FileRequest& request) override;
  std::optional<std::string> choose_folder(const prompt::FolderRequest& request) override;
  std::optional<Color> choose_color(const prompt::ColorRequest& request) override;
  std::optional<prompt::FontChoice> choose_font(const prompt::FontRequest& request) override;
  uint32_t track_popup_menu(const prompt::PopupMenuRequest& request) override;
  int run_dialog(const prompt::DialogRequest& request) override;

 private:
  PromptExpectation& add(prompt::PromptKind kind, Where where);
  // The next unused expectation if it matches the record, marking it used; null (after failing
  // the test) when there is none or it does not match.
  PromptExpectation* take(PromptRecord& record);
  // Works the dialog of the transcript's entry `index` with the expectation's fields, steps and
  // answer (none: it is cancelled); the id it ended with.
  int answer_dialog(PromptExpectation* e, size_t index, dlg::DialogDriver& driver);
  // Fails the test where the expectation was set up (else here) for that dialog.
  void fail_dialog(const PromptExpectation* e, size_t index, const std::string& why);

  // A dialog known by its template that this provider made and is opening, and what answers it.
  struct Opening {
    PromptExpectation* expectation = nullptr;
    size_t index = 0;
  };

  mutable std::recursive_mutex mutex_;
  std::vector<std::unique_ptr<PromptExpectation>> expectations_;
  std::vector<PromptRecord> transcript_;
  std::optional<Opening> opening_;
};

}  // namespace plat::testkit
