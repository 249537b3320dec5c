# The presenter puts top-level windows on a desktop display through SDL2 (X11 and Wayland,
# windows, input, text input, cursors); none of it shows in the module's headers. The clipboard
# is the X selection itself (Xlib, with XFIXES for owner changes): SDL2 carries only plain text.
find_package(SDL2 REQUIRED)
find_package(X11 REQUIRED)
target_link_libraries(platform PRIVATE SDL2::SDL2 X11::X11 X11::Xfixes)
# Xlib's headers define short macros (None, Bool, Status, Success) that would reach every file
# compiled after them in a batch: the files that include them are compiled on their own.
set_source_files_properties(present/DesktopClipboard.cpp present/DesktopScreen.cpp
  present/XErrors.cpp present/tests/DesktopClipboardTest.cpp present/tests/XErrorsTest.cpp
  present/tests/DesktopDisplayTest.cpp present/tests/DropSourceGoneTest.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
