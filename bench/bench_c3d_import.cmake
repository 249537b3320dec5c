target_link_libraries(bench_c3d_import PRIVATE fileio datamodel resources)
target_compile_definitions(bench_c3d_import PRIVATE KORVATH_BENCH_TESTDATA="${PROJECT_SOURCE_DIR}/testdata")
# The trials of many plates are written with the file readers' own test writer.
target_sources(bench_c3d_import PRIVATE ${PROJECT_SOURCE_DIR}/fileio/tests/C3DTestWriter.cpp)
