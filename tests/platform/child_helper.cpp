// The child of the subprocess tests: writes its arguments, one per line in
// brackets, and the number and sum of the bytes it read from standard input
// to standard error, then exits with the code given as its first argument.
// "--no-input" exits without reading anything.
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  int code = argc > 1 ? std::atoi(argv[1]) : 0;
  for (int i = 1; i < argc; ++i) std::fprintf(stderr, "[%s]\n", argv[i]);
  if (argc > 2 && std::string(argv[2]) == "--no-input") return code;
  unsigned long count = 0, sum = 0;
  for (int c = std::getchar(); c != EOF; c = std::getchar()) {
    ++count;
    sum += static_cast<unsigned char>(c);
  }
  std::fprintf(stderr, "read %lu bytes, sum %lu\n", count, sum);
  return code;
}
