#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>

#include "base/files.h"
#include "base/numeric.h"
#include "chart/chart_font.h"
#include "chart/chart_picture.h"
#include "chart/graph_data_file.h"
#include "cli/commands.h"
#include "engine/engine.h"

namespace vodeza::cli {

int Chart(const ChartOptions& options) {
  const std::optional<PictureFormat> format = PictureFormatOf(options.PictureFile);
  if (!format) {
    std::cerr << "vodeza-cli: cannot write a picture named " << options.PictureFile
              << ": the name must end in the extension of a format it writes, "
              << kPictureFormatNames << '\n';
    return kExitUsage;
  }

  Lines lines;
  try {
    lines = LoadGraphDataFile(options.GraphDataFile);
  } catch (const std::system_error& e) {
    std::cerr << "vodeza-cli: cannot read the graph data file: " << e.what() << '\n';
    return kExitUsage;
  }

#ifdef VODEZA_CHART_SVG_ONLY
  // An SVG picture names its texts' face; it needs no font file.
  ChartFont* const chart_font = nullptr;
#else
  FoundChartFont font;
  if (*format != PictureFormat::kSvg) {
    font = FindChartFont();
    if (!font.Font) {
      std::cerr << "vodeza-cli: " << font.Problem << ": the picture's texts were left out\n";
    }
  }
  ChartFont* const chart_font = font.Font.get();
#endif

  ChartPicture picture;
  try {
    picture = DrawChartPicture(lines, *format, chart_font);
  } catch (const std::exception& e) {
    std::cerr << "vodeza-cli: cannot write the picture: " << e.what() << '\n';
    return kExitUsage;
  }
  int status = kExitOk;
  if (picture.DrawingError) {
    std::cerr << RunErrorMessage() << '\n' << "vodeza-cli: " << *picture.DrawingError << '\n';
    status = kExitRunError;
  }
  try {
    WriteOutputFile(options.PictureFile, picture.Bytes);
  } catch (const std::exception& e) {
    std::cerr << "vodeza-cli: cannot write the picture: " << e.what() << '\n';
    return kExitUsage;
  }
  return status;
}

Subcommand AddChartCommand(CLI::App& app) {
  auto options = std::make_shared<ChartOptions>();
  ChartOptions& chart = *options;
  CLI::App* chart_command = app.add_subcommand(
      "chart",
      "Draw the S-P chart of a graph data file as the chart window does and save the picture\n"
      "as SVG, PNG or BMP, chosen by the extension of FILE (.svg, .png, .bmp, in any case);\n"
      "any other extension is a usage error. Texts of PNG and BMP are drawn in the font file\n"
      "named by VODEZA_CHART_FONT, else a Traditional Chinese face found on the system.");
  chart_command->footer(
      "Exit status: 0 drawn and saved, 1 the drawing stopped at a bad field (what was drawn\n"
      "is still saved), 2 bad usage (an extension it cannot write included: nothing is\n"
      "written) or a file that cannot be read or written.");
  chart_command
      ->add_option("GDS", chart.GraphDataFile,
                   "the graph data file (code page 950); - for standard input")
      ->required();
  chart_command
      ->add_option("--out", chart.PictureFile,
                   "the picture file to write: FILE.svg, FILE.png or FILE.bmp")
      ->required();
  return {chart_command, [options] { return Chart(*options); }};
}

}  // namespace vodeza::cli
