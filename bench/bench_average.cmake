target_link_libraries(bench_average PRIVATE fileio datamodel resources)
target_compile_definitions(bench_average PRIVATE KORVATH_BENCH_TESTDATA="${PROJECT_SOURCE_DIR}/testdata")
