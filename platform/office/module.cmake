# Workbook files are zip packages of XML parts: minizip reads and writes the package, zlib
# compresses its entries. Neither shows in the module's headers.
find_package(PkgConfig REQUIRED)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
find_package(ZLIB REQUIRED)
target_link_libraries(platform PRIVATE PkgConfig::MINIZIP ZLIB::ZLIB)
