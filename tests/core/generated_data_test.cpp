// The data files of testdata/generated_data.h keep what the tests built on
// them rely on: each fault ends the run where it was put, classes of one test
// share their key, Chinese IDs are as wide as the control line says in either
// encoding, every criterion reads as the number written, and vodeza-generate
// writes the library's bytes.
#include "testdata/generated_data.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "base/text.h"
#include "input/data_file.h"
#include "tests/support/run_fixture.h"

namespace vodeza {
namespace {

using testing::DataFault;
using testing::GeneratedDataFile;
using testing::GeneratedDataOptions;
using testing::RunOn;

Lines LinesOf(const std::string& bytes) {
  Lines lines;
  size_t start = 0;
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  EXPECT_EQ(start, bytes.size()) << "the file ends in CR LF";
  return lines;
}

// A fault lies at one line and byte of the file (1-based): where the faulty
// file first differs from the sound one of the same seed.
struct Place {
  int Line = 0;
  int Column = 0;
};
Place FirstDifference(const Lines& sound, const Lines& faulty) {
  for (size_t i = 0; i < std::max(sound.size(), faulty.size()); ++i) {
    const std::string a = i < sound.size() ? sound[i] : "", b = i < faulty.size() ? faulty[i] : "";
    if (i >= sound.size() || i >= faulty.size() || a != b) {
      size_t c = 0;
      while (c < a.size() && c < b.size() && a[c] == b[c]) ++c;
      return {static_cast<int>(i + 1), static_cast<int>(c + 1)};
    }
  }
  return {};
}

TEST(GeneratedData, EachFaultEndsTheRunWhereItWasPut) {
  constexpr int kIdLength = 5, kItems = 30, kExaminees = 45;
  struct Case {
    DataFault fault;
    bool criterion;
    bool at_an_item;  // the error names the item of the fault's column
  };
  const Case cases[] = {
      {DataFault::kLetterAnswer, false, true},  {DataFault::kLetterAnswer, true, true},
      {DataFault::kLetterKey, false, true},     {DataFault::kLetterOptions, false, false},
      {DataFault::kShortLine, false, true},     {DataFault::kShortLine, true, false},
      {DataFault::kCriterionText, true, false}, {DataFault::kEmptyLastLine, false, true},
      {DataFault::kEmptyLastLine, true, false},
  };
  for (const Case& c : cases) {
    for (const uint64_t seed : {5, 6, 7}) {
      SCOPED_TRACE(::testing::Message() << "fault " << static_cast<int>(c.fault) << ", criterion "
                                        << c.criterion << ", seed " << seed);
      GeneratedDataOptions options;
      options.Items = kItems;
      options.Examinees = kExaminees;
      options.IdLength = kIdLength;
      options.Criterion = c.criterion;
      const Lines sound = LinesOf(GeneratedDataFile(seed, options));
      options.Fault = c.fault;
      const std::string faulty_bytes = GeneratedDataFile(seed, options);
      const Lines faulty = LinesOf(faulty_bytes);
      int changed = 0;
      for (size_t i = 0; i < std::max(sound.size(), faulty.size()); ++i) {
        changed += i >= sound.size() || i >= faulty.size() || sound[i] != faulty[i];
      }
      EXPECT_EQ(changed, 1);

      const RunResult result = RunOn(faulty_bytes).Result;
      ASSERT_EQ(result.Outcome, RunOutcome::kFailed);
      ASSERT_TRUE(result.Error.has_value());
      EXPECT_EQ(result.Error->Kind(), ErrorKind::kInput) << result.Error->EnglishMessage();
      const Place fault = FirstDifference(sound, faulty);
      const ErrorPlace& place = result.Error->Place();
      EXPECT_EQ(place.Line, fault.Line) << result.Error->EnglishMessage();
      if (c.at_an_item) {
        // An empty line lacks the answer to item 1.
        const int item = fault.Line == 2 ? fault.Column : std::max(1, fault.Column - kIdLength);
        EXPECT_EQ(place.Item, item) << result.Error->EnglishMessage();
      }
    }
  }
}

// All alike: every examinee gives the first one's answers, keeping its own
// ID and criterion, and every score is the same.
TEST(GeneratedData, AllAlikeLeavesTheScoresWithoutSpread) {
  GeneratedDataOptions options;
  options.Examinees = 45;
  options.Criterion = true;
  options.IdLength = 4;
  const Lines sound = LinesOf(GeneratedDataFile(8, options));
  options.Fault = DataFault::kAllAlike;
  const std::string bytes = GeneratedDataFile(8, options);
  const Lines alike = LinesOf(bytes);
  ASSERT_EQ(alike.size(), sound.size());
  for (size_t i = 4; i < alike.size(); ++i) {
    EXPECT_EQ(alike[i].substr(0, 4), sound[i].substr(0, 4));
    EXPECT_EQ(alike[i].substr(4, 20), sound[4].substr(4, 20));
    EXPECT_EQ(alike[i].substr(24), sound[i].substr(24));
  }
  std::vector<int> scores;
  RunOn(bytes, [&](testing::RunSettings& settings) {
    settings.OnStage = [&](Stage stage, const RunContext& run) {
      if (stage != Stage::kLoaded) return;
      for (const Student& student : run.Students) scores.push_back(student.Score);
    };
  });
  ASSERT_EQ(scores.size(), 45u);
  EXPECT_EQ(std::count(scores.begin(), scores.end(), scores[0]), 45);
}

// Classes of one test: the same key, options and difficulties, answers of
// their own.
TEST(GeneratedData, ClassesOfOneTestShareTheTest) {
  GeneratedDataOptions options;
  options.MinOptions = 2;
  options.MaxOptions = 6;
  options.TestSeed = 1000;
  const Lines one = LinesOf(GeneratedDataFile(1, options));
  options.Examinees = 12;
  const Lines two = LinesOf(GeneratedDataFile(2, options));
  EXPECT_EQ(Lines(one.begin(), one.begin() + 4), Lines(two.begin(), two.begin() + 4));
  EXPECT_NE(Lines(one.begin() + 4, one.begin() + 16), Lines(two.begin() + 4, two.end()));
  options.TestSeed = 1001;
  const Lines other_test = LinesOf(GeneratedDataFile(2, options));
  EXPECT_NE(other_test[1], two[1]);
  options.TestSeed.reset();
  EXPECT_NE(LinesOf(GeneratedDataFile(2, options))[1], two[1]);
}

// Chinese IDs: the UTF-8 file is the Big5 one converted; the IDs fill the
// control line's width in code page 950, about half of them with Chinese;
// both files give the same report.
TEST(GeneratedData, ChineseIdsInEitherEncoding) {
  for (const int id_length : {4, 5, 10}) {
    SCOPED_TRACE(id_length);
    GeneratedDataOptions options;
    options.Examinees = 60;
    options.IdLength = id_length;
    options.Chinese = testing::ChineseIds::kBig5;
    const std::string big5 = GeneratedDataFile(9, options);
    options.Chinese = testing::ChineseIds::kUtf8;
    const std::string utf8 = GeneratedDataFile(9, options);
    EXPECT_TRUE(IsValidUtf8(utf8));
    EXPECT_EQ(Big5(utf8), big5);

    const testing::TestRun run = RunOn(
        big5, [](testing::RunSettings& settings) { settings.Encoding = InputEncoding::kBig5; });
    ASSERT_EQ(run.Result.Outcome, RunOutcome::kCompleted);
    // Each line: the ID, then exactly the 20 answers, all digits.
    int chinese = 0;
    const Lines lines = LinesOf(big5);
    for (size_t i = 4; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      ASSERT_EQ(line.size(), static_cast<size_t>(id_length) + 20) << line;
      EXPECT_EQ(line.find_first_not_of("0123456789", static_cast<size_t>(id_length)),
                std::string::npos);
      EXPECT_EQ(run.Result.Context->Students[i - 4].Id, line.substr(0, id_length));
      chinese += static_cast<unsigned char>(line[0]) >= 0x80;
    }
    EXPECT_GT(chinese, 15);
    EXPECT_LT(chinese, 45);
    EXPECT_EQ(testing::Masked(RunOn(utf8).Report), testing::Masked(run.Report));
  }
}

// Every criterion, in every form, reads as the number written: the run's
// records hold it.
TEST(GeneratedData, EveryCriterionFormReadsAsItsNumber) {
  struct Case {
    int decimals;
    bool mixed;
    int forms;  // the distinct shapes of the texts
  };
  for (const Case c : {Case{0, false, 1}, Case{1, false, 1}, Case{2, false, 1}, Case{3, false, 1},
                       Case{2, true, 5}}) {
    SCOPED_TRACE(::testing::Message() << c.decimals << " decimals, mixed " << c.mixed);
    GeneratedDataOptions options;
    options.Examinees = 80;
    options.Items = 10;
    options.IdLength = 3;
    options.Criterion = true;
    options.CriterionDecimals = c.decimals;
    options.MixedCriterion = c.mixed;
    const std::string bytes = GeneratedDataFile(4, options);
    const Lines lines = LinesOf(bytes);
    const auto run = RunOn(bytes);
    ASSERT_EQ(run.Result.Outcome, RunOutcome::kCompleted);
    const RunContext& records = *run.Result.Context;
    std::set<std::string> shapes;
    for (size_t i = 4; i < lines.size(); ++i) {
      const std::string text = lines[i].substr(3 + 10);
      const long double value = ReadDecimalField(text);
      EXPECT_GE(value, 30);
      EXPECT_LT(value, 85);
      EXPECT_EQ(records.Students[i - 4].Criterion, static_cast<float>(value)) << text;
      std::string shape = text;
      for (char& ch : shape) ch = ch >= '0' && ch <= '9' ? '9' : ch;
      shapes.insert(shape);
      if (!c.mixed) {
        const size_t point = text.find('.');
        EXPECT_EQ(point == std::string::npos ? 0 : text.size() - point - 1,
                  static_cast<size_t>(c.decimals))
            << text;
      }
    }
    EXPECT_GE(shapes.size(), static_cast<size_t>(c.forms));
  }
}

// vodeza-generate gives the library's bytes for the same options, and
// refuses options the file cannot have.
TEST(GeneratedData, TheProgramWritesTheLibrarysBytes) {
  const testing::TempDir dir;
  const std::string out = (dir.path() / "out.txt").string();
  const auto generate = [&](const std::string& arguments) {
    const std::string command =
        std::string("\"") + VODEZA_GENERATE + "\" \"" + out + "\" " + arguments + " 2>/dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };

  struct Case {
    std::string arguments;
    GeneratedDataOptions options;
    uint64_t seed;
  };
  const auto with = [](auto change) {
    GeneratedDataOptions options;
    change(options);
    return options;
  };
  std::vector<Case> cases = {
      {"", {}, 1},
      {"--seed 700 --items 120 --examinees 700 --criterion --options 3-6 --any-digit --label gen",
       with([](auto& o) {
         o.Items = 120, o.Examinees = 700, o.Criterion = true, o.MinOptions = 3;
         o.MaxOptions = 6, o.AnyDigit = true, o.Label = "gen";
       }),
       700},
      {"--seed 3 --test-seed 1000 --id-length 6 --chinese utf-8 --criterion --mixed-criterion "
       "--fault criterion-text",
       with([](auto& o) {
         o.TestSeed = 1000, o.IdLength = 6, o.Chinese = testing::ChineseIds::kUtf8;
         o.Criterion = true, o.MixedCriterion = true, o.Fault = DataFault::kCriterionText;
       }),
       3},
      {"--seed 4 --criterion --decimals 1 --fault letter-answer --chinese big5 --options 2",
       with([](auto& o) {
         o.Criterion = true, o.CriterionDecimals = 1, o.Fault = DataFault::kLetterAnswer;
         o.Chinese = testing::ChineseIds::kBig5, o.MinOptions = o.MaxOptions = 2;
       }),
       4},
  };
  // The file of the benchmarks, as the development notes write it.
  cases.push_back(
      {"--examinees 10000 --items 250 --id-length 8 --any-digit --criterion "
       "--decimals 1 --label benchmark",
       testing::AtTheLimits(), 1});
  for (const Case& c : cases) {
    ASSERT_EQ(generate(c.arguments), 0) << c.arguments;
    EXPECT_EQ(testing::ReadBytes(out), GeneratedDataFile(c.seed, c.options)) << c.arguments;
  }
  for (const std::string refused :
       {"--fault criterion-text", "--options 5-2", "--options 0", "--items 0", "--items 1000",
        "--decimals 2", "--criterion --decimals 4", "--fault no-such", "--chinese latin1",
        "--examinees 0 --fault short-line"}) {
    EXPECT_EQ(generate(refused), 2) << refused;
  }
}

}  // namespace
}  // namespace vodeza
