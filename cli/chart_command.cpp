#include <iostream>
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

}  // namespace vodeza::cli
