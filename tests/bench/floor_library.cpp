// A second floor of scripts/bench: a program that prints one line through
// the C++ library, which it loads as the program does.
#include <iostream>

int main() {
  std::cout << "danfe" << std::endl;
  return 0;
}
