# The drawing module renders glyphs with FreeType (faces found through fontconfig), reads and
# writes PNG pictures with libpng, and reads JPEG (libjpeg-turbo) and GIF (giflib) pictures;
# none of them shows in the module's headers.
find_package(Freetype REQUIRED)
find_package(Fontconfig REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(GIF REQUIRED)
target_link_libraries(platform PRIVATE Freetype::Freetype Fontconfig::Fontconfig PNG::PNG
                                       JPEG::JPEG GIF::GIF)
