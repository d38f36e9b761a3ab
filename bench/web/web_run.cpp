// vodeza-web-run DATA [REPORT GDS] [REPEAT]: the analysis engine compiled to
// WebAssembly, run under Node on a data file as the page runs it. Times
// REPEAT runs of AnalyseData (the bytes already read) and prints the median
// in milliseconds; writes the last run's report and graph data lines, CR LF
// as saved, for comparison with the native command line.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/files.h"
#include "engine/engine.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3 && argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: vodeza-web-run DATA [REPORT GDS] [REPEAT]\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "vodeza-web-run: cannot read %s\n", argv[1]);
    return 2;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const int repeat = argc == 3 || argc == 5 ? std::max(1, std::atoi(argv[argc - 1])) : 1;

  std::vector<double> milliseconds;
  vodeza::RunOutput output;
  for (int r = 0; r < repeat; ++r) {
    vodeza::RunRequest request;
    request.DataBytes = bytes.str();
    request.FileName = argv[1];
    request.DateTimeText = "-";
    const auto start = std::chrono::steady_clock::now();
    output = vodeza::AnalyseData(std::move(request));
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    milliseconds.push_back(took.count());
  }
  std::sort(milliseconds.begin(), milliseconds.end());
  std::printf("runs %d median %.1f ms min %.1f ms report lines %zu outcome %d\n", repeat,
              milliseconds[milliseconds.size() / 2], milliseconds.front(), output.Report.size(),
              static_cast<int>(output.Result.Outcome));
  if (argc >= 4) {
    std::ofstream(argv[2], std::ios::binary) << vodeza::JoinCrLf(output.Report);
    std::ofstream(argv[3], std::ios::binary) << vodeza::JoinCrLf(output.GraphData);
  }
  return 0;
}
