# Movie frames come from FFmpeg: libavformat reads the container, libavcodec decodes the video
# stream and libswscale converts its pictures to the drawing layer's 32-bit pixels. They are
# linked into a module of their own, libplatform_movies.so, which the platform loads on the
# first movie opened (media/MovieLibrary.h): a program that shows no movie never loads them.
# The module sits beside libplatform.so, in the build as in an installation, where the platform
# looks for it. The platform itself links no FFmpeg library.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libavutil)
target_link_libraries(platform PRIVATE ${CMAKE_DL_LIBS})

add_library(platform_movies MODULE ${CMAKE_CURRENT_SOURCE_DIR}/media/codecs/FfmpegMovieLibrary.cpp)
target_include_directories(platform_movies PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(platform_movies PRIVATE PkgConfig::FFMPEG)
# Only the entry point and the interfaces' classes leave the module. Every name it uses comes
# from the codec libraries or the C++ library, never from the program that loads it, and is
# bound at load: a missing codec library fails the load, not a later call.
set_target_properties(platform_movies PROPERTIES
  OUTPUT_NAME platform_movies
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON
  LIBRARY_OUTPUT_DIRECTORY $<TARGET_FILE_DIR:platform>)
target_link_options(platform_movies PRIVATE "LINKER:-z,now" "LINKER:-z,defs")
# Whatever links the platform may open a movie: the module is built with it.
add_dependencies(platform platform_movies)
install(TARGETS platform_movies LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
