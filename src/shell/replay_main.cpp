// krantel-replay SCRIPT [--shots DIR] [--frames N] [-- ARGS...]
#include <cstdio>

int main(int, char**) {
  std::fprintf(stderr, "krantel-replay: not built yet\n");
  return 1;
}
