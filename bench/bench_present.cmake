find_package(SDL2 REQUIRED)
target_link_libraries(bench_present PRIVATE platform SDL2::SDL2)
