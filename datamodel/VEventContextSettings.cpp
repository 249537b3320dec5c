// The appearance dialog of an event context: colour, pen style and normalisation scheme.

#include <string>

#include "datamodel/IContextAppearanceEditor.h"
#include "datamodel/VDataModelServices.h"
#include "datamodel/VElementType.h"
#include "datamodel/VEventContext.h"
#include "platform/res/MessageFormat.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/DatamodelStrings.h"

// Builds the caption, lets the installed editor change a copy of the current appearance, and then
// applies the copy in one of two exclusive ways: by scheme or by colour and pen. With no editor
// installed, or when the editor returns false, the context stays as it was.
void VEventContext::EditSettings() {
  std::string title = GetDisplayName();
  if (VTreeNode* parent = GetParent()) {
    if (VTreeNode* trial = parent->FindAncestorOfType(element_type::kFile))
      title = trial->GetDisplayName() + " (" + GetDisplayName() + ")";
  }
  const plat::res::FormatArg title_arg[] = {title};
  const std::string caption = plat::res::format_message(
      plat::res::load_string(resources::ids::kContextAppearanceCaption), title_arg);

  IContextAppearanceEditor* editor = IContextAppearanceEditor::Get();
  if (editor == nullptr) return;
  IContextAppearanceEditor::Choice choice{caption, colour_, display_style_, scheme_name_};
  if (!editor->EditContextAppearance(choice)) return;

  // The scheme takes precedence: the return below means that a colour or pen style also set in the
  // choice is not applied.
  if (!choice.scheme.empty()) {
    // A scheme chosen brings its own side colours with the renamed cycles.
    SelectNormScheme(choice.scheme);
    return;
  }
  // An empty scheme in the choice also drops the one the context had, before the colour is set
  // directly.
  scheme_name_.clear();
  SetColour(choice.colour, true);
  if (choice.pen_style != display_style_) {
    display_style_ = choice.pen_style;
    Changed(kCodeColourChanged);
    SetActiveDataModified();
  }
}
