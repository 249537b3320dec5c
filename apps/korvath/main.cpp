// Korvath, the authoring program.
#include <cstdio>
#include <cstring>

#include "resources/ProgramResources.h"

int main(int argc, char** argv) {
  resources::install_program_resources();
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::puts("Korvath");
      return 0;
    }
  }
  return 0;
}
