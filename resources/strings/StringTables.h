/*
 * Gives code that gathers string tables one accessor for each subsystem named here. An accessor
 * returns a read-only span, which copies no entry and owns nothing. The subject model, view,
 * viewer and two workspace tables are constant arrays of static storage, so their spans stay valid
 * for the whole run. The slide paste and text object tables are declared in their own headers
 * instead, and a caller that wants them includes those too.
 */
#pragma once
// The string tables of the programs, one per subsystem. Each table's ids are listed beside it in
// <Subsystem>Strings.h.

#include <span>

#include "platform/res/ResourceModule.h"

namespace resources {

std::span<const plat::res::StringEntry> foundation_strings();
std::span<const plat::res::StringEntry> datamodel_strings();
std::span<const plat::res::StringEntry> prefs_strings();
std::span<const plat::res::StringEntry> prefs_dialog_strings();
std::span<const plat::res::StringEntry> framework_strings();
std::span<const plat::res::StringEntry> fileio_strings();
std::span<const plat::res::StringEntry> shell_strings();
std::span<const plat::res::StringEntry> drawing_strings();
std::span<const plat::res::StringEntry> data_function_strings();
std::span<const plat::res::StringEntry> expression_strings();
std::span<const plat::res::StringEntry> pane_strings();
std::span<const plat::res::StringEntry> realtime_strings();
std::span<const plat::res::StringEntry> viewer_strings();
std::span<const plat::res::StringEntry> view_strings();
std::span<const plat::res::StringEntry> subject_model_strings();
std::span<const plat::res::StringEntry> mesh_strings();
std::span<const plat::res::StringEntry> workspace_edit_strings();
std::span<const plat::res::StringEntry> movie_strings();
std::span<const plat::res::StringEntry> html_view_strings();
std::span<const plat::res::StringEntry> workspace_kind_strings();

}  // namespace resources
