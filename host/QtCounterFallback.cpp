#include <cstdio>

#include "host/QtCounter.h"

// Weak: the GUI's own RunQtCounter, linked into the same program, takes its
// place.
__attribute__((weak)) int RunQtCounter(int, char**) {
  std::fputs("kvcounter: this build has no GUI; use --headless --script FILE\n", stderr);
  return 2;
}
