target_link_libraries(bench_c3d_import PRIVATE fileio datamodel resources)
target_compile_definitions(bench_c3d_import PRIVATE KORVATH_BENCH_TESTDATA="${PROJECT_SOURCE_DIR}/testdata")
