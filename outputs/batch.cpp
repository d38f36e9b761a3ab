#include "outputs/batch.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "base/files.h"
#include "base/system_reasons.h"
#include "base/text.h"
#include "ctt/school.h"
#include "engine/engine.h"
#include "export/result_workbook.h"
#include "export/school_tables.h"
#include "input/data_file.h"
#include "outputs/analyze_file.h"

namespace vodeza {
namespace {

namespace fs = std::filesystem;

// The school's files in the output folder.
constexpr const char* kClassesTable = "classes.csv";
constexpr const char* kItemsTable = "items.csv";
constexpr const char* kSchoolPage = "school.html";
constexpr const char* kSchoolWorkbook = "school.xlsx";
constexpr const char* kObjectivesTable = "objectives.csv";
// A class's CSV tables go into the folder of its name and this.
constexpr const char* kTablesFolder = "-tables";
// A class's students' sheets are the file of its name and this.
constexpr const char* kStudentsPage = "-students.html";

// One of the school's files: its name in the output folder and its writer.
struct SchoolFile {
  const char* Name;
  std::string (*Bytes)(const School&);
};

// The school's files the options ask for, in the order they are written.
std::vector<SchoolFile> SchoolFiles(const BatchOptions& options) {
  std::vector<SchoolFile> files = {
      {kClassesTable, ClassesCsv}, {kItemsTable, SchoolItemsCsv}, {kSchoolPage, SchoolHtml}};
  if (options.Xlsx) files.push_back({kSchoolWorkbook, SchoolWorkbook});
  if (options.TestBlueprint) files.push_back({kObjectivesTable, SchoolObjectivesCsv});
  return files;
}

struct Class {
  ClassRun Run;
  fs::path Stem;                        // the output files' name without the extension
  std::optional<ClassFigures> Figures;  // of a completed run
};

std::string Utf8Name(const fs::path& path) {
  const std::u8string name = path.u8string();
  return std::string(name.begin(), name.end());
}

// A file and why the system refused it, for a Chinese text.
std::string ChineseFault(const fs::path& file, const std::system_error& e) {
  return Utf8Name(file) + "（" + ChineseSystemReason(e.code()) + "）";
}

// A name as a file system that ignores case compares it: two classes must
// not write the same files on any system the program runs on.
std::string Folded(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name;
}

// A class as the English texts name it, "701 (data/701.txt)", and as the
// Chinese ones do, "701 班（data/701.txt）".
std::string English(const ClassRun& c) { return c.Name + " (" + c.DataFile.string() + ")"; }
std::string Chinese(const ClassRun& c) { return c.Name + " 班（" + Utf8Name(c.DataFile) + "）"; }

RunError OutputFault(const std::string& english, const std::string& chinese) {
  return RunError(english, ErrorKind::kFile, {}, chinese);
}

// Two classes whose outputs would overwrite each other's, or a class whose
// outputs would overwrite a data file or a school file, are refused before
// anything is read or written.
std::optional<RunError> OutputsOverlap(const std::vector<Class>& classes,
                                       const BatchOptions& options) {
  std::vector<std::pair<std::string, size_t>> names;
  for (size_t i = 0; i < classes.size(); ++i) names.emplace_back(Folded(classes[i].Run.Name), i);
  std::stable_sort(names.begin(), names.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 1; i < names.size(); ++i) {
    if (names[i].first == names[i - 1].first) {
      const ClassRun& first = classes[names[i - 1].second].Run;
      const ClassRun& second = classes[names[i].second].Run;
      return OutputFault("the classes " + English(first) + " and " + English(second) +
                             " have one name: their files would overwrite each other",
                         Chinese(first) + "與 " + Chinese(second) + "同名，兩班的結果檔會互相覆蓋");
    }
  }
  // A class's sheets, NAME-students.html, are another class's HTML report
  // when that class is named NAME-students.
  if (options.Students && options.Html) {
    const std::string sheets_suffix = fs::path(kStudentsPage).stem().string();
    for (const auto& [name, i] : names) {
      const auto other = std::lower_bound(
          names.begin(), names.end(), name + sheets_suffix,
          [](const auto& entry, const std::string& wanted) { return entry.first < wanted; });
      if (other == names.end() || other->first != name + sheets_suffix) continue;
      const ClassRun& first = classes[i].Run;
      const ClassRun& second = classes[other->second].Run;
      return OutputFault("the students' sheets of the class " + English(first) +
                             " would overwrite the HTML report of " + English(second),
                         Chinese(first) + "的學生診斷單會覆蓋" + Chinese(second) + "的 HTML 報告");
    }
  }
  const std::string school_stem = fs::path(kSchoolPage).stem().string();
  for (const Class& c : classes) {
    if (options.Html && Folded(c.Run.Name) == school_stem) {
      return OutputFault("the class " + English(c.Run) + " would overwrite " + kSchoolPage,
                         Chinese(c.Run) + "的 HTML 報告會覆蓋全校的 " + kSchoolPage);
    }
    if (options.Xlsx && Folded(c.Run.Name) == school_stem) {
      return OutputFault("the class " + English(c.Run) + " would overwrite " + kSchoolWorkbook,
                         Chinese(c.Run) + "的活頁簿會覆蓋全校的 " + kSchoolWorkbook);
    }
    for (const char* extension : {".out", ".gds", ".json", ".html", ".xlsx", kStudentsPage}) {
      fs::path output = options.OutputFolder / c.Stem;
      output += extension;
      if (SameOutputFile(output, c.Run.DataFile)) {
        return OutputFault("the class " + English(c.Run) + " would overwrite its data file",
                           Chinese(c.Run) + "的結果檔會覆蓋它的分析資料檔");
      }
    }
    for (const SchoolFile& school_file : SchoolFiles(options)) {
      if (SameOutputFile(options.OutputFolder / school_file.Name, c.Run.DataFile)) {
        return OutputFault(
            std::string(school_file.Name) + " would overwrite the data file of " + English(c.Run),
            std::string("全校的 ") + school_file.Name + " 會覆蓋" + Chinese(c.Run) +
                "的分析資料檔");
      }
    }
  }
  return std::nullopt;
}

AnalyzeOptions ClassOptions(const Class& c, const BatchOptions& options) {
  AnalyzeOptions analyze;
  analyze.DataFile = c.Run.DataFile;
  if (options.NamesWithoutFolders) analyze.ShownName = Utf8Name(c.Run.DataFile.filename());
  const fs::path base = options.OutputFolder / c.Stem;
  analyze.ReportFile = fs::path(base).concat(".out");
  analyze.GraphDataFile = fs::path(base).concat(".gds");
  if (options.Json) analyze.JsonFile = fs::path(base).concat(".json");
  if (options.Html) analyze.HtmlFile = fs::path(base).concat(".html");
  if (options.Csv) analyze.CsvFolder = fs::path(base).concat(kTablesFolder);
  if (options.Xlsx) analyze.XlsxFile = fs::path(base).concat(".xlsx");
  if (options.Students) analyze.StudentsFile = fs::path(base).concat(kStudentsPage);
  analyze.Rank = options.Rank;
  analyze.DataEncoding = options.DataEncoding;
  analyze.Encoding = options.Encoding;
  analyze.Quiet = true;
  analyze.TestBlueprint = options.TestBlueprint;
  analyze.Mastery = options.Mastery;
  return analyze;
}

// Why a run that did not complete, or did not write its files, leaves its
// class out: its own error when it has one.
RunError WhyIncomplete(const AnalyzeRun& run) {
  if (run.Result.Error) return *run.Result.Error;
  if (run.WriteError) return *run.WriteError;
  if (run.Result.Outcome == RunOutcome::kUnreadable) {
    return RunError(run.Result.Detail, ErrorKind::kFile, {}, "分析資料檔無法讀取");
  }
  return RunError("its files could not be written", ErrorKind::kFile, {}, "分析結果檔無法寫入");
}

void RunClass(Class& c, const BatchOptions& options, const std::string& date_time_text) {
  std::ostringstream messages;
  const AnalyzeRun run = AnalyzeFile(ClassOptions(c, options), date_time_text, messages);
  c.Run.Outcome = run.Result.Outcome;
  c.Run.Status = run.Status;
  c.Run.Messages = messages.str();
  if (c.Run.Completed()) {
    c.Figures = FiguresOfClass(c.Run.Name, *run.Result.Context);
  } else {
    c.Run.Error = WhyIncomplete(run);
  }
}

// Runs every class on `jobs` threads, each taking the next class not yet
// taken; each class writes only its own files, so the order they finish in
// changes nothing.
void RunClasses(std::vector<Class>& classes, const BatchOptions& options, unsigned jobs) {
  const std::string date_time_text =
      options.DateTimeText.empty() ? LocalDateTimeText() : options.DateTimeText;
  std::atomic<size_t> next{0};
  std::mutex progress_mutex;
  size_t done = 0;
  RunOnThreads(jobs, [&] {
    for (size_t i; (i = next++) < classes.size();) {
      RunClass(classes[i], options, date_time_text);
      const std::lock_guard lock(progress_mutex);
      ++done;
      if (options.OnClassDone) options.OnClassDone(done, classes.size());
    }
  });
}

// The test most classes took (the first of those equally common), by the
// index of its first class; nothing when no class completed.
std::optional<size_t> CommonTest(const std::vector<Class>& classes) {
  std::optional<size_t> common;
  size_t common_count = 0;
  for (size_t i = 0; i < classes.size(); ++i) {
    if (!classes[i].Figures) continue;
    size_t count = 0;
    for (const Class& other : classes) {
      if (other.Figures && SameTest(*classes[i].Figures, *other.Figures)) ++count;
    }
    if (count > common_count) {
      common = i;
      common_count = count;
    }
  }
  return common;
}

// The item count on the control line of a class's data file; nothing for a
// file that is no regular file (a pipe is read once, by the class's run) or
// cannot be read as a data file, whose run says why.
std::optional<int> ItemCountOf(const fs::path& file) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (!IsRegularFile(file)) return std::nullopt;
  try {
    const Bytes bytes = MapFileBytes(file);
    std::string_view text = bytes.View();
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    const std::vector<std::string_view> control = SplitLineViews(text, 1);
    if (control.empty()) return std::nullopt;
    return ReadIntegerField(Columns(control.front(), 1, 3));
  } catch (const std::system_error&) {
  } catch (const RunError&) {
  }
  return std::nullopt;
}

// Whether the blueprint fits the test, checked once before any class runs:
// the item count most classes give (the first of those equally common), a
// class of another count being left out by its own run. The blueprint's
// error when it does not fit.
std::optional<RunError> BlueprintMisfit(const std::vector<Class>& classes,
                                        const Blueprint& blueprint) {
  std::vector<int> counts;
  for (const Class& c : classes) {
    if (const auto count = ItemCountOf(c.Run.DataFile)) counts.push_back(*count);
  }
  std::optional<int> test;
  long most = 0;
  for (const int count : counts) {
    const long classes_of_count = std::count(counts.begin(), counts.end(), count);
    if (classes_of_count > most) {
      test = count;
      most = classes_of_count;
    }
  }
  if (!test) return std::nullopt;
  try {
    CheckBlueprintItems(blueprint, *test);
  } catch (const RunError& e) {
    return RunError::Worded(
        ErrorKind::kBlueprint,
        "the blueprint does not fit the test of the classes: " + e.EnglishMessage(), e.Place(),
        "細目表與各班的測驗不合\n" + e.ChineseMessage(), e.Problem());
  }
  return std::nullopt;
}

BatchResult Refused(RunError failure) {
  BatchResult result;
  result.Failure = std::move(failure);
  result.ExitStatus = kExitUsage;
  return result;
}

}  // namespace

BatchResult Batch(const BatchOptions& options) {
  std::vector<Class> classes(options.DataFiles.size());
  for (size_t i = 0; i < classes.size(); ++i) {
    classes[i].Run.DataFile = options.DataFiles[i];
    classes[i].Stem = options.DataFiles[i].stem();
    classes[i].Run.Name = Utf8Name(classes[i].Stem);
  }
  if (auto overlap = OutputsOverlap(classes, options)) return Refused(std::move(*overlap));
  if (options.TestBlueprint) {
    if (auto misfit = BlueprintMisfit(classes, *options.TestBlueprint)) {
      return Refused(std::move(*misfit));
    }
  }
  try {
    MakeFolder(options.OutputFolder);
  } catch (const std::system_error& e) {
    return Refused(
        OutputFault(std::string("cannot make the output folder: ") + e.what(),
                    "無法建立存放結果的資料夾：" + ChineseFault(options.OutputFolder, e)));
  }
  // The school's files are checked before any class runs, as analyze checks
  // a class's.
  const std::vector<SchoolFile> school_files = SchoolFiles(options);
  for (const SchoolFile& school_file : school_files) {
    const fs::path file = options.OutputFolder / school_file.Name;
    try {
      CheckOutputFile(file);
    } catch (const std::system_error& e) {
      return Refused(OutputFault(std::string("cannot write the school's files: ") + e.what(),
                                 "無法寫入全校的統計檔：" + ChineseFault(file, e)));
    }
  }

  const unsigned jobs = static_cast<unsigned>(std::min<size_t>(
      options.Jobs > 0 ? options.Jobs : ProcessorCount(), std::max<size_t>(1, classes.size())));
  RunClasses(classes, options, jobs);

  // The school takes the classes that completed the test most of them took.
  const std::optional<size_t> common = CommonTest(classes);
  std::vector<ClassFigures> school_classes;
  for (Class& c : classes) {
    if (!c.Figures) continue;
    const Class& first = classes[*common];
    if (SameTest(*c.Figures, *first.Figures)) {
      c.Run.InSchool = true;
      school_classes.push_back(*c.Figures);
    } else {
      c.Run.Error = RunError("its item count or key differs from that of " + English(first.Run),
                             ErrorKind::kInput, {}, "題數或答案與 " + first.Run.Name + " 班不同");
    }
  }
  BatchResult result;
  for (Class& c : classes) {
    if (!c.Run.InSchool) result.ExitStatus = kExitRunError;
    result.Classes.push_back(std::move(c.Run));
  }

  // A school of no class has no figures to show: its files would say "0
  // classes, 0 items" beside the files of an earlier batch.
  if (school_classes.empty()) {
    result.Failure =
        RunError("no class is in the school, so the school's files are not written",
                 ErrorKind::kInput, {}, "沒有一班列入全校統計，所以沒有寫出全校的統計檔");
    return result;
  }
  const School school = SchoolOf(std::move(school_classes));
  // The school's files all or none, as a class's.
  OutputFiles files;
  for (const SchoolFile& school_file : school_files) {
    const fs::path file = options.OutputFolder / school_file.Name;
    try {
      files.Add(file, school_file.Bytes(school));
    } catch (const std::system_error& e) {
      result.Failure = OutputFault(std::string("cannot write the school's files: ") + e.what(),
                                   "無法寫入全校的統計檔：" + ChineseFault(file, e));
      result.ExitStatus = kExitUsage;
      return result;
    }
  }
  try {
    files.Commit();
  } catch (const std::system_error& e) {
    result.Failure = OutputFault(std::string("cannot write the school's files: ") + e.what(),
                                 "無法寫入全校的統計檔：" + ChineseFault(options.OutputFolder, e));
    result.ExitStatus = kExitUsage;
  }
  return result;
}

}  // namespace vodeza
