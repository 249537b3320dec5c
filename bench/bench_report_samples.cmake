target_link_libraries(bench_report_samples PRIVATE shell fileio datamodel resources)
target_compile_definitions(bench_report_samples PRIVATE KORVATH_BENCH_TESTDATA="${PROJECT_SOURCE_DIR}/testdata")
