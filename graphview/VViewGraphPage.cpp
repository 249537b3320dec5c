// The graph view's commands of the page of thumbnails (the page itself, its layout dialog, its
// key, the graphs' fixed aspect ratio, their time marks and the variable ranges) and of the
// colours of the pane's furniture.

#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>

#include "datamodel/VDouble.h"
#include "datamodel/VInteger.h"
#include "drawing/VVisualArea.h"
#include "drawing/VVisualRootNode.h"
#include "graphview/VViewGraph.h"
#include "platform/fw/CommandState.h"
#include "platform/prompt/Prompt.h"
#include "platform/prompt/Requests.h"
#include "platform/res/ResourceModule.h"
#include "prefs/dialogs/VDlgEnterText.h"
#include "prefstore/VPreferences.h"
#include "resources/GraphPageDialogs.h"

namespace {

constexpr int32_t kPropertyAxisColour = 46;
constexpr int32_t kPropertyLabelColour = 47;
constexpr int32_t kPropertyBackground = 100;
// Goes to the root's Update, unlike the kProperty codes around it, which go to GetProperty and
// SetProperty.
constexpr int kCodeBackgroundChanged = 38;
constexpr int32_t kPropertyKeyShown = 51;
constexpr int32_t kPropertyFixedAspect = 57;
constexpr int32_t kPropertyTimeMarkSpacing = 58;
constexpr int32_t kPropertyApplyVariableRanges = 102;

// A spacing typed as digits alone (an empty text is 0); nullopt for anything else.
bool ParseSpacing(const std::string& text, int32_t& spacing) {
  // Nine digits at most keep the number inside int32_t: 999999999 fits, while a ten-digit text
  // such as 3000000000 would not. On a refusal spacing keeps the caller's value.
  if (text.size() > 9) return false;
  for (char c : text) {
    // A sign, a blank or a decimal point is refused too, so "-5" and "2.5" both fail. The cast is
    // needed because isdigit is undefined for negative char values.
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  spacing = text.empty() ? 0 : std::atoi(text.c_str());
  return true;
}

}  // namespace

// Returns true once the command is one of the page's own, even if nothing was done, and false lets
// the caller look elsewhere. An update request sets just the state of the menu item. Commands that
// need the thumbnails test that condition again before acting, so one that arrives while its item
// is disabled is swallowed without effect.
bool VViewGraph::OnPageCommand(uint32_t id, int32_t code, plat::fw::CommandState* state) {
  const bool update = code == plat::fw::kCodeUpdate;
  if (!update && code != plat::fw::kCodeCommand) return false;
  if (update && !state) return false;
  // Invalidating marks the tree for a new layout and Refresh asks for the repaint; a change to the
  // page needs both to show.
  const auto relayout = [this] {
    root_->Invalidate(VVisualArea::kStateLayout);
    Refresh();
  };
  switch (id) {
    case kCommandThumbnailView:
      if (update) {
        state->enable(true);
        state->set_check(thumbnails_ ? 1 : 0);
      } else {
        thumbnails_ = !thumbnails_;
        relayout();
      }
      return true;
    case kCommandThumbnailLayout:
    case kCommandApplyVariableRanges:
      if (update) {
        state->enable(thumbnails_);
      } else if (thumbnails_) {
        // The layout command is passed on to the root under its own id, while the variable ranges
        // are set as a property. The page is laid out again after either one.
        if (id == kCommandThumbnailLayout)
          root_->OnCommand(id, 0);
        else
          root_->SetProperty(kPropertyApplyVariableRanges, VInteger());
        relayout();
      }
      return true;
    case kCommandShowKey: {
      // Starts at 0, so a tree that leaves the value alone reads as a hidden key, and the command
      // then turns it on.
      VInteger shown(0, nullptr);
      root_->GetProperty(kPropertyKeyShown, shown);
      if (update) {
        state->enable(thumbnails_);
        if (thumbnails_) state->set_check(shown.AsInt() != 0 ? 1 : 0);
      } else if (thumbnails_) {
        root_->SetProperty(kPropertyKeyShown, VInteger(shown.AsInt() == 0 ? 1 : 0, nullptr));
        relayout();
      }
      return true;
    }
    case kCommandFixedAspectRatio: {
      VInteger fixed(0, nullptr);
      // The tree is asked only while the thumbnails show, and a result of 0 means that nothing in
      // it took the question. The item is then disabled and the command does nothing.
      const bool answered = thumbnails_ && root_->GetProperty(kPropertyFixedAspect, fixed) != 0;
      if (update) {
        state->enable(answered);
        if (answered) state->set_check(fixed.AsInt() != 0 ? 1 : 0);
      } else if (answered) {
        root_->SetProperty(kPropertyFixedAspect, VInteger(fixed.AsInt() == 0 ? 1 : 0, nullptr));
        relayout();
      }
      return true;
    }
    case kCommandThumbnailTickMarks: {
      VDouble spacing;
      const bool answered =
          thumbnails_ && root_->GetProperty(kPropertyTimeMarkSpacing, spacing) != 0;
      if (update) {
        state->enable(answered);
        // A spacing of 0 stands for no marks, so typing 0 or clearing the text in the dialog
        // unticks the item.
        if (answered) state->set_check(spacing.AsDouble() > 0.0 ? 1 : 0);
        return true;
      }
      if (!answered) return true;
      VDlgEnterText dialog;
      dialog.m_prompt = plat::res::load_string(resources::ids::kTickSpacingPrompt);
      // Cut to a whole number first, because to_string on the double would offer "5.000000", whose
      // point ParseSpacing refuses.
      dialog.m_text = std::to_string(static_cast<int32_t>(spacing.AsDouble()));
      int32_t typed = 0;
      // A cancelled dialog and a text that does not parse end alike: the old spacing stays and the
      // command still counts as handled.
      if (dialog.DoModal() != plat::prompt::kDialogOk || !ParseSpacing(dialog.m_text, typed))
        return true;
      root_->SetProperty(kPropertyTimeMarkSpacing, VDouble(typed));
      relayout();
      return true;
    }
    case kCommandBackgroundColour:
    case kCommandAxisColour:
    case kCommandLabelColour: {
      if (update) {
        state->enable(true);
        return true;
      }
      const VPreferences& prefs = VPreferences::Instance();
      const bool presentation = prefs.presentation_mode != 0;
      plat::prompt::ColorRequest request;
      // The background starts from the view's own member, the axis and label colours from the
      // preferences, in the set that fits the presentation mode.
      request.initial = id == kCommandBackgroundColour ? background_
                        : id == kCommandAxisColour
                            ? (presentation ? prefs.axis_colour_presentation : prefs.axis_colour)
                            : (presentation ? prefs.label_colour_presentation : prefs.label_colour);
      const std::optional<plat::Color> chosen = plat::prompt::choose_color(request);
      if (!chosen) return true;
      const VInteger colour(static_cast<int32_t>(*chosen), nullptr);
      if (id == kCommandBackgroundColour) {
        // The member and the tree must change together: DrawTo sets the device's background from
        // background_, and RenderImage fills pictures with it, while the tree works from the
        // property.
        background_ = *chosen;
        root_->SetProperty(kPropertyBackground, colour);
        root_->Update(kCodeBackgroundChanged, nullptr);
      } else {
        root_->SetProperty(id == kCommandAxisColour ? kPropertyAxisColour : kPropertyLabelColour,
                           colour);
      }
      relayout();
      return true;
    }
    default:
      return false;
  }
}
