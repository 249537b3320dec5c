find_package(SDL2 REQUIRED)
target_link_libraries(bench_report_show PRIVATE datamodel resources platform SDL2::SDL2)
