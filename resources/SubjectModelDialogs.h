#pragma once
// The dialog templates of the subject model: "Error" (259), the error text of a model file read
// or write or of a model scaling in a read-only multi-line box (1026) with a "Close" button.

#include <span>

#include "platform/res/DialogTemplate.h"

namespace resources {

std::span<const plat::res::DialogResource> subject_model_dialogs();

}  // namespace resources
