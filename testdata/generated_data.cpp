#include "testdata/generated_data.h"

#include <array>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace vodeza::testing {
namespace {

// Characters of common names, in code page 950 and UTF-8; 許 and 功 end in
// the byte of a backslash.
struct ChineseCharacter {
  const char* Big5;
  const char* Utf8;
};
constexpr std::array<ChineseCharacter, 8> kChinese = {{
    {"\xA4\xFD", "\xE7\x8E\x8B"},  // 王
    {"\xA4\x70", "\xE5\xB0\x8F"},  // 小
    {"\xA9\xFA", "\xE6\x98\x8E"},  // 明
    {"\xB3\xAF", "\xE9\x99\xB3"},  // 陳
    {"\xAA\x4C", "\xE6\x9E\x97"},  // 林
    {"\xB5\xD8", "\xE8\x8F\xAF"},  // 華
    {"\xB3\x5C", "\xE8\xA8\xB1"},  // 許
    {"\xA5\x5C", "\xE5\x8A\x9F"},  // 功
}};

constexpr std::array<std::pair<std::string_view, DataFault>, 8> kFaultNames = {{
    {"none", DataFault::kNone},
    {"letter-answer", DataFault::kLetterAnswer},
    {"letter-key", DataFault::kLetterKey},
    {"letter-options", DataFault::kLetterOptions},
    {"short-line", DataFault::kShortLine},
    {"criterion-text", DataFault::kCriterionText},
    {"all-alike", DataFault::kAllAlike},
    {"empty-last-line", DataFault::kEmptyLastLine},
}};

void Require(bool condition, const char* what) {
  if (!condition) throw std::invalid_argument(what);
}

void CheckOptions(const GeneratedDataOptions& options) {
  Require(options.Items >= 1 && options.Items <= 999, "items: 1 to 999");
  Require(options.Examinees >= 0, "examinees: 0 or more");
  Require(options.IdLength >= 0 && options.IdLength <= 99, "ID length: 0 to 99");
  Require(options.MinOptions >= 1 && options.MinOptions <= options.MaxOptions &&
              options.MaxOptions <= 9,
          "options: from 1 to 9, the fewest first");
  Require(options.CriterionDecimals >= 0 && options.CriterionDecimals <= 3,
          "criterion decimals: 0 to 3");
  const DataFault fault = options.Fault;
  Require(options.Examinees > 0 ||
              (fault != DataFault::kLetterAnswer && fault != DataFault::kShortLine &&
               fault != DataFault::kCriterionText),
          "this fault lies in an examinee's line: at least one examinee");
  Require(options.Criterion || fault != DataFault::kCriterionText,
          "a criterion fault needs a criterion");
}

// The criterion of `thousandths` after the answers, in the form `form`: 0 to
// 3 decimals after a space, 4 two decimals in 8 columns, 5 two decimals
// without trailing zeros.
std::string CriterionText(int thousandths, int form) {
  const int whole = thousandths / 1000, fraction = thousandths % 1000;
  char text[32];
  switch (form) {
    case 0:
      std::snprintf(text, sizeof text, " %d", whole);
      break;
    case 1:
      std::snprintf(text, sizeof text, " %d.%d", whole, fraction / 100);
      break;
    case 2:
      std::snprintf(text, sizeof text, " %d.%02d", whole, fraction / 10);
      break;
    case 3:
      std::snprintf(text, sizeof text, " %d.%03d", whole, fraction);
      break;
    case 4: {
      char number[16];
      std::snprintf(number, sizeof number, "%d.%02d", whole, fraction / 10);
      std::snprintf(text, sizeof text, "%8s", number);
      break;
    }
    default: {
      std::snprintf(text, sizeof text, " %d.%02d", whole, fraction / 10);
      std::string trimmed = text;
      while (trimmed.back() == '0') trimmed.pop_back();
      if (trimmed.back() == '.') trimmed.pop_back();
      return trimmed;
    }
  }
  return text;
}

// The forms of a mixed criterion.
constexpr std::array<int, 5> kMixedForms = {0, 1, 3, 4, 5};

}  // namespace

std::string GeneratedDataFile(uint64_t seed, const GeneratedDataOptions& options) {
  CheckOptions(options);
  SeededNumbers numbers(seed);
  SeededNumbers test_numbers(options.TestSeed.value_or(0));
  SeededNumbers& test = options.TestSeed ? test_numbers : numbers;
  const int k = options.Items, n = options.Examinees;
  std::string options_line, key;
  std::vector<int> difficulties(static_cast<size_t>(k));
  for (int j = 0; j < k; ++j) {
    const int count = options.MinOptions + test.Below(options.MaxOptions - options.MinOptions + 1);
    options_line += static_cast<char>('0' + count);
    key += static_cast<char>('1' + test.Below(count));
    difficulties[static_cast<size_t>(j)] = test.Below(100);
  }
  char control[32];
  std::snprintf(control, sizeof control, "%03d 0 9 %02d %c", k, options.IdLength,
                options.Criterion ? 'Y' : 'N');
  std::vector<std::string> lines = {control, key, options_line, options.Label};
  // Where each examinee's answers begin in its line (the ID's bytes).
  std::vector<size_t> answers_at;
  lines.reserve(4 + static_cast<size_t>(n) + 1);
  answers_at.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    std::string line;
    int digits = options.IdLength;
    if (options.Chinese != ChineseIds::kNone && options.IdLength >= 4 && numbers.Below(2) == 0) {
      for (int c = 0; c < (options.IdLength - 2) / 2; ++c) {
        const ChineseCharacter& character =
            kChinese[static_cast<size_t>(numbers.Below(static_cast<int>(kChinese.size())))];
        line += options.Chinese == ChineseIds::kUtf8 ? character.Utf8 : character.Big5;
        digits -= 2;
      }
    }
    std::string id = std::to_string(i + 1);
    if (static_cast<int>(id.size()) < digits) {
      id.insert(0, static_cast<size_t>(digits) - id.size(), '0');
    }
    line += id.substr(id.size() - static_cast<size_t>(digits));
    answers_at.push_back(line.size());
    const int ability = numbers.Below(100);
    for (int j = 0; j < k; ++j) {
      int chance = 50 + ability - difficulties[static_cast<size_t>(j)];
      chance = chance < 5 ? 5 : chance > 95 ? 95 : chance;
      const char right = key[static_cast<size_t>(j)];
      if (numbers.Below(100) < chance) {
        line += right;
        continue;
      }
      const int wrong_count = options.AnyDigit ? 10 : options_line[static_cast<size_t>(j)] - '0';
      char wrong = static_cast<char>((options.AnyDigit ? '0' : '1') + numbers.Below(wrong_count));
      // A wrong answer drawn as the key is moved on to the next choice.
      if (wrong == right) {
        wrong = options.AnyDigit ? static_cast<char>('0' + (wrong - '0' + 1) % 10)
                                 : static_cast<char>('1' + (wrong - '1' + 1) % wrong_count);
      }
      line += wrong;
    }
    if (options.Criterion) {
      int thousandths = (3000 + ability * 40 + numbers.Below(1500)) * 10;
      int form = options.CriterionDecimals;
      if (options.MixedCriterion) form = kMixedForms[static_cast<size_t>(numbers.Below(5))];
      if (options.MixedCriterion || options.CriterionDecimals == 3) {
        thousandths += numbers.Below(10);
      }
      line += CriterionText(thousandths, form);
    }
    lines.push_back(std::move(line));
  }

  // The fault, drawn after everything else.
  const auto examinee = [&] { return static_cast<size_t>(numbers.Below(n)); };
  const auto item = [&] { return static_cast<size_t>(numbers.Below(k)); };
  switch (options.Fault) {
    case DataFault::kNone:
      break;
    case DataFault::kLetterAnswer: {
      const size_t i = examinee();
      lines[4 + i][answers_at[i] + item()] = 'A';
      break;
    }
    case DataFault::kLetterKey:
      lines[1][item()] = 'A';
      break;
    case DataFault::kLetterOptions:
      lines[2][item()] = 'x';
      break;
    case DataFault::kShortLine: {
      const size_t i = examinee();
      lines[4 + i].resize(answers_at[i] + item());
      break;
    }
    case DataFault::kCriterionText: {
      const size_t i = examinee();
      lines[4 + i].resize(answers_at[i] + static_cast<size_t>(k));
      lines[4 + i] += " x1";
      break;
    }
    case DataFault::kAllAlike:
      for (int i = 1; i < n; ++i) {
        const size_t at = 4 + static_cast<size_t>(i);
        lines[at].replace(answers_at[static_cast<size_t>(i)], static_cast<size_t>(k), lines[4],
                          answers_at[0], static_cast<size_t>(k));
      }
      break;
    case DataFault::kEmptyLastLine:
      lines.emplace_back();
      break;
  }

  std::string bytes;
  size_t size = 0;
  for (const std::string& line : lines) size += line.size() + 2;
  bytes.reserve(size);
  for (const std::string& line : lines) bytes.append(line).append("\r\n");
  return bytes;
}

GeneratedDataOptions AtTheLimits() {
  GeneratedDataOptions options;
  options.Examinees = 10000;
  options.Items = 250;
  options.IdLength = 8;
  options.AnyDigit = true;
  options.Criterion = true;
  options.CriterionDecimals = 1;
  options.Label = "benchmark";
  return options;
}

std::optional<DataFault> DataFaultNamed(std::string_view name) {
  for (const auto& [fault_name, fault] : kFaultNames) {
    if (fault_name == name) return fault;
  }
  return std::nullopt;
}

std::optional<ChineseIds> ChineseIdsNamed(std::string_view name) {
  if (name == "none") return ChineseIds::kNone;
  if (name == "big5") return ChineseIds::kBig5;
  if (name == "utf-8") return ChineseIds::kUtf8;
  return std::nullopt;
}

}  // namespace vodeza::testing
