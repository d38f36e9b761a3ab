#include "outputs/batch.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "base/files.h"
#include "ctt/school.h"
#include "engine/engine.h"
#include "export/school_tables.h"

namespace vodeza {
namespace {

namespace fs = std::filesystem;

// The school's files in the output folder.
constexpr const char* kClassesTable = "classes.csv";
constexpr const char* kItemsTable = "items.csv";
constexpr const char* kSchoolPage = "school.html";

struct Class {
  fs::path DataFile;
  std::string Name;  // UTF-8, as the school's files show it
  fs::path Stem;     // the output files' name without the extension
  // What the run left: its status as `analyze` gives it, what it said, and
  // the figures of a completed run.
  int Status = kExitOk;
  std::string Messages;
  std::string ChineseReason;  // why the run did not complete, when it did not
  std::optional<ClassFigures> Figures;
};

std::string Utf8Name(const fs::path& path) {
  const std::u8string name = path.u8string();
  return std::string(name.begin(), name.end());
}

// A name as a file system that ignores case compares it: two classes must
// not write the same files on any system the program runs on.
std::string Folded(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name;
}

std::string Shown(const Class& c) { return c.Name + " (" + c.DataFile.string() + ")"; }

// Two classes whose outputs would overwrite each other's, or a class whose
// outputs would overwrite a data file or a school file, are refused before
// anything is read or written.
bool OutputsAreDistinct(const std::vector<Class>& classes, const BatchOptions& options,
                        std::ostream& errors) {
  std::vector<std::pair<std::string, size_t>> names;
  for (size_t i = 0; i < classes.size(); ++i) names.emplace_back(Folded(classes[i].Name), i);
  std::stable_sort(names.begin(), names.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 1; i < names.size(); ++i) {
    if (names[i].first == names[i - 1].first) {
      errors << "vodeza-cli: the classes " << Shown(classes[names[i - 1].second]) << " and "
             << Shown(classes[names[i].second])
             << " have one name: their files would overwrite each other\n";
      return false;
    }
  }
  const std::string school_stem = fs::path(kSchoolPage).stem().string();
  for (const Class& c : classes) {
    if (options.Html && Folded(c.Name) == school_stem) {
      errors << "vodeza-cli: the class " << Shown(c) << " would overwrite " << kSchoolPage << '\n';
      return false;
    }
    for (const char* extension : {".out", ".gds", ".json", ".html"}) {
      fs::path output = options.OutputFolder / c.Stem;
      output += extension;
      if (SameOutputFile(output, c.DataFile)) {
        errors << "vodeza-cli: the class " << Shown(c) << " would overwrite its data file\n";
        return false;
      }
    }
    for (const char* school_file : {kClassesTable, kItemsTable, kSchoolPage}) {
      if (SameOutputFile(options.OutputFolder / school_file, c.DataFile)) {
        errors << "vodeza-cli: " << school_file << " would overwrite the data file of " << Shown(c)
               << '\n';
        return false;
      }
    }
  }
  return true;
}

AnalyzeOptions ClassOptions(const Class& c, const BatchOptions& options) {
  AnalyzeOptions analyze;
  analyze.DataFile = c.DataFile;
  const fs::path base = options.OutputFolder / c.Stem;
  analyze.ReportFile = fs::path(base).concat(".out");
  analyze.GraphDataFile = fs::path(base).concat(".gds");
  if (options.Json) analyze.JsonFile = fs::path(base).concat(".json");
  if (options.Html) analyze.HtmlFile = fs::path(base).concat(".html");
  analyze.Quiet = true;
  return analyze;
}

void RunClass(Class& c, const BatchOptions& options, const std::string& date_time_text) {
  std::ostringstream messages;
  AnalyzeRun run = AnalyzeFile(ClassOptions(c, options), date_time_text, messages);
  c.Status = run.Status;
  c.Messages = messages.str();
  if (run.Status == kExitOk && run.Result.Outcome == RunOutcome::kCompleted) {
    c.Figures = FiguresOfClass(c.Name, *run.Result.Context);
  } else {
    c.ChineseReason = run.Result.Error ? run.Result.Error->ChineseMessage() : "分析未完成";
  }
}

// Runs every class on `jobs` threads, each taking the next class not yet
// taken; each class writes only its own files, so the order they finish in
// changes nothing. On a terminal a line counts the classes done.
void RunClasses(std::vector<Class>& classes, const BatchOptions& options, unsigned jobs) {
  const std::string date_time_text = LocalDateTimeText();
  const bool terminal = !options.OnClassDone && StandardErrorIsTerminal();
  std::atomic<size_t> next{0};
  std::mutex progress_mutex;
  size_t done = 0;
  RunOnThreads(jobs, [&] {
    for (size_t i; (i = next++) < classes.size();) {
      RunClass(classes[i], options, date_time_text);
      const std::lock_guard lock(progress_mutex);
      ++done;
      if (options.OnClassDone) options.OnClassDone(done, classes.size());
      if (terminal)
        std::cerr << "\rvodeza-cli: class " << done << " of " << classes.size() << std::flush;
    }
  });
  if (terminal) std::cerr << '\n';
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

}  // namespace

int Batch(const BatchOptions& options) {
  std::ostream& errors = options.Messages ? *options.Messages : std::cerr;
  std::vector<Class> classes(options.DataFiles.size());
  for (size_t i = 0; i < classes.size(); ++i) {
    classes[i].DataFile = options.DataFiles[i];
    classes[i].Stem = options.DataFiles[i].stem();
    classes[i].Name = Utf8Name(classes[i].Stem);
  }
  if (!OutputsAreDistinct(classes, options, errors)) return kExitUsage;
  try {
    MakeFolder(options.OutputFolder);
  } catch (const std::system_error& e) {
    errors << "vodeza-cli: cannot make the output folder: " << e.what() << '\n';
    return kExitUsage;
  }

  const unsigned jobs = static_cast<unsigned>(std::min<size_t>(
      options.Jobs > 0 ? options.Jobs : ProcessorCount(), std::max<size_t>(1, classes.size())));
  RunClasses(classes, options, jobs);

  // What each class said, in the order given, whatever order they ran in.
  const std::optional<size_t> common = CommonTest(classes);
  std::vector<ClassFigures> school_classes;
  bool left_out = false;
  for (const Class& c : classes) {
    if (!c.Messages.empty()) errors << "vodeza-cli: the class " << Shown(c) << ":\n" << c.Messages;
    const auto leave_out = [&](std::string reason) {
      left_out = true;
      if (options.OnClassLeftOut) options.OnClassLeftOut({c.Name, c.DataFile, std::move(reason)});
    };
    if (!c.Figures) {
      errors << "vodeza-cli: the class " << Shown(c)
             << " is left out of the school: its run did not complete\n";
      leave_out(c.ChineseReason);
    } else if (!SameTest(*c.Figures, *classes[*common].Figures)) {
      errors << "vodeza-cli: the class " << Shown(c)
             << " is left out of the school: its item count or key differs from that of "
             << Shown(classes[*common]) << '\n';
      leave_out("題數或答案與 " + classes[*common].Name + " 班不同");
    } else {
      school_classes.push_back(*c.Figures);
    }
  }

  const School school = SchoolOf(std::move(school_classes));
  try {
    WriteOutputFile(options.OutputFolder / kClassesTable, ClassesCsv(school));
    WriteOutputFile(options.OutputFolder / kItemsTable, SchoolItemsCsv(school));
    WriteOutputFile(options.OutputFolder / kSchoolPage, SchoolHtml(school));
  } catch (const std::system_error& e) {
    errors << "vodeza-cli: cannot write the school's files: " << e.what() << '\n';
    return kExitUsage;
  }
  return left_out ? kExitRunError : kExitOk;
}

}  // namespace vodeza
