# The presenter puts top-level windows on a desktop display through SDL2 (X11 and Wayland,
# windows, input, text input, cursors, clipboard); none of it shows in the module's headers.
find_package(SDL2 REQUIRED)
target_link_libraries(platform PRIVATE SDL2::SDL2)
