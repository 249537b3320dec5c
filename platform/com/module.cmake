# The component runtime loads in-process servers with dlopen.
target_link_libraries(platform PRIVATE ${CMAKE_DL_LIBS})
