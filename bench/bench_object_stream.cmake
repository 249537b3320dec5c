target_link_libraries(bench_object_stream PRIVATE foundation)
# Each timed reader starts on a cache line of its own, so that its loop lies the same way in every
# build and a figure moves only with the reader's own code, not with code elsewhere.
target_compile_options(bench_object_stream PRIVATE -falign-functions=64)
