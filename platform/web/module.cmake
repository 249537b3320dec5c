# The web module lays out and draws HTML pages with litehtml (which parses with gumbo), through
# the drawing module; litehtml does not show in the module's headers.
find_package(litehtml REQUIRED)
target_link_libraries(platform PRIVATE litehtml)
