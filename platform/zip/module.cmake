# Zip archives: minizip reads and writes them, zlib compresses the entries and computes their
# checksums. Neither shows in the module's headers.
find_package(PkgConfig REQUIRED)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
find_package(ZLIB REQUIRED)
target_link_libraries(platform PRIVATE PkgConfig::MINIZIP ZLIB::ZLIB)
