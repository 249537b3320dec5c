/*
 * Keeps the questions and prompts for renaming and copying a report's text files and lends them
 * out as a span. The line breaks inside the rename question are part of the text.
 */
#include "resources/strings/TextObjectStrings.h"

namespace resources {

namespace {

constexpr plat::res::StringEntry kStrings[] = {
    {ids::kTextRenameReferenced,
     "The RTF file is referenced by its old name in\na hyperlink! If you rename, the hyperlink\n"
     "will not work. Continue?"},
    {ids::kTextCopyName, "Enter New Name:"},
    {ids::kTextNameNotAllowed, "File name not allowed. Please try again."},
    {ids::kTextCopyForLink, "Cancel to keep old link's RTF, new name for new RTF:"},
};

}  // namespace

std::span<const plat::res::StringEntry> text_object_strings() { return kStrings; }

}  // namespace resources
