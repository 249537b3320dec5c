# The drawing module renders glyphs with FreeType (faces found through fontconfig) and reads and
# writes PNG pictures with libpng; none of them shows in the module's headers.
find_package(Freetype REQUIRED)
find_package(Fontconfig REQUIRED)
find_package(PNG REQUIRED)
target_link_libraries(platform PRIVATE Freetype::Freetype Fontconfig::Fontconfig PNG::PNG)
