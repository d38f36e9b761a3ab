// vodeza-bench-data OUT [EXAMINEES ITEMS]: writes a generated data file.
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "bench/generate.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::cerr << "usage: vodeza-bench-data OUT [EXAMINEES ITEMS]\n";
    return 2;
  }
  vodeza::bench::DataShape shape;
  if (argc == 4) {
    shape.Examinees = std::atoi(argv[2]);
    shape.Items = std::atoi(argv[3]);
  }
  std::ofstream(argv[1], std::ios::binary) << vodeza::bench::GenerateDataFile(shape);
  return 0;
}
