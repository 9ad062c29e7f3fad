#include "renvox/renvox.h"

#include <cstdio>

int RenvoxMain(int, char**) {
  std::fprintf(stderr, "renvox: not built yet\n");
  return 1;
}
