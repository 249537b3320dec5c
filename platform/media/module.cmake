# Movie frames come from FFmpeg: libavformat reads the container, libavcodec decodes the video
# stream and libswscale converts its pictures to the drawing layer's 32-bit pixels. None of them
# shows in the module's headers.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libavutil)
target_link_libraries(platform PRIVATE PkgConfig::FFMPEG)
