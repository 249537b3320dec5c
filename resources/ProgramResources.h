#pragma once
// Fills the program's resource module (shared by the authoring program and the viewer) with its
// string tables, menus, dialog templates, accelerators and embedded files. Called once at
// start-up by each program and by the test main.

namespace resources {

void install_program_resources();

}  // namespace resources
