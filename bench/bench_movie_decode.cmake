# The benchmark writes its own 1080p clip with FFmpeg's encoders (the test kit's clip writer)
# and reads it through the platform's movie decoder.
find_package(PkgConfig REQUIRED)
pkg_check_modules(BENCH_FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil)
target_sources(bench_movie_decode PRIVATE ${PROJECT_SOURCE_DIR}/platform/testkit/MovieClip.cpp)
target_link_libraries(bench_movie_decode PRIVATE platform PkgConfig::BENCH_FFMPEG)
