// vodeza-generate: writes a data file of testdata/generated_data.h, for the
// checkers that are not C++ (the Python checkers, the page's tests, the set
// of bench/compare) and for timing the program. Exit status 0, or 2 for bad
// usage, options the file cannot have or a file that cannot be written.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <stdexcept>

#include "testdata/generated_data.h"

namespace {

using vodeza::testing::GeneratedDataOptions;

// "4" or "2-5": the fewest and the most options of an item.
bool ReadOptionCounts(const std::string& text, GeneratedDataOptions& options) {
  if (text.size() == 1 && text[0] >= '1' && text[0] <= '9') {
    options.MinOptions = options.MaxOptions = text[0] - '0';
    return true;
  }
  if (text.size() == 3 && text[1] == '-' && text[0] >= '1' && text[0] <= '9' && text[2] >= '1' &&
      text[2] <= '9') {
    options.MinOptions = text[0] - '0';
    options.MaxOptions = text[2] - '0';
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app(
      "Write a data file made from a seed: the same seed and options give the same "
      "bytes everywhere.",
      "vodeza-generate");
  GeneratedDataOptions options;
  std::string out, option_counts = "4", chinese = "none", fault = "none";
  uint64_t seed = 1, test_seed = 0;
  app.add_option("OUT", out, "the data file to write; - for standard output")->required();
  app.add_option("--seed", seed, "the seed of the file")->capture_default_str();
  const CLI::Option* test_seed_option = app.add_option(
      "--test-seed", test_seed,
      "the key, the options and the items' difficulties from this seed: classes of one test");
  app.add_option("--examinees", options.Examinees, "examinee lines (over 10000: at the limit)")
      ->capture_default_str();
  app.add_option("--items", options.Items, "items, 1 to 999 (over 250: at the limit)")
      ->capture_default_str();
  app.add_option("--id-length", options.IdLength, "bytes of the ID, 0 to 99")
      ->capture_default_str();
  app.add_option("--options", option_counts, "options of an item: N or MIN-MAX (1 to 9)")
      ->capture_default_str();
  app.add_flag("--any-digit", options.AnyDigit,
               "wrong answers over all ten digits, not only the other options");
  CLI::Option* criterion = app.add_flag("--criterion", options.Criterion, "a criterion");
  app.add_option("--decimals", options.CriterionDecimals, "decimals of the criterion, 0 to 3")
      ->capture_default_str()
      ->needs(criterion);
  app.add_flag("--mixed-criterion", options.MixedCriterion,
               "each criterion in one of five forms (decimals, widths)")
      ->needs(criterion);
  app.add_option("--chinese", chinese,
                 "Chinese characters in about half the IDs (ID length 4 or more), the file in "
                 "that encoding")
      ->check(CLI::IsMember({"none", "big5", "utf-8"}))
      ->capture_default_str();
  app.add_option("--fault", fault,
                 "one flaw: letter-answer, letter-key, letter-options, short-line, "
                 "criterion-text, all-alike, empty-last-line")
      ->check([](const std::string& name) {
        return vodeza::testing::DataFaultNamed(name) ? "" : "no such fault: " + name;
      })
      ->capture_default_str();
  app.add_option("--label", options.Label, "the label line")->capture_default_str();
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : 2;
  }

  if (!ReadOptionCounts(option_counts, options)) {
    std::cerr << "vodeza-generate: --options: N or MIN-MAX, digits 1 to 9\n";
    return 2;
  }
  if (test_seed_option->count() > 0) options.TestSeed = test_seed;
  options.Chinese = *vodeza::testing::ChineseIdsNamed(chinese);
  options.Fault = *vodeza::testing::DataFaultNamed(fault);
  std::string bytes;
  try {
    bytes = vodeza::testing::GeneratedDataFile(seed, options);
  } catch (const std::invalid_argument& e) {
    std::cerr << "vodeza-generate: " << e.what() << "\n";
    return 2;
  }
  if (out == "-") {
    std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::cout.flush();
    if (!std::cout) return 2;
    return 0;
  }
  std::ofstream file(out, std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  file.close();
  if (!file) {
    std::cerr << "vodeza-generate: cannot write " << out << "\n";
    return 2;
  }
  return 0;
}
