// The floor of scripts/bench: a C++ program that prints one line, built
// with the program's compiler and flags.
#include <cstdio>

int main() {
  std::puts("danfe");
  return 0;
}
