# The web module lays out and draws HTML pages with litehtml (which parses with gumbo), through
# the drawing module; litehtml does not show in the module's headers.
find_package(litehtml REQUIRED)
target_link_libraries(platform PRIVATE litehtml)
# The page parser's entry is defined again in the module (GumboParse.cpp), which calls the parser.
target_link_libraries(platform PRIVATE gumbo)
