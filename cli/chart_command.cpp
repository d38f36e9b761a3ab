#include <QByteArray>
#include <QGuiApplication>
#include <algorithm>
#include <cctype>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>

#include "chart/chart_drawing.h"
#include "chart/chart_image.h"
#include "chart/chart_svg.h"
#include "chart/graph_data_file.h"
#include "cli/commands.h"
#include "engine/run.h"

namespace vodeza::cli {
namespace {

// The picture holds the whole chart and at least the chart window's frame;
// a malformed file cannot ask for more than this each way.
constexpr int kMaxPictureSide = 8192;

bool HasExtension(const std::filesystem::path& path, std::string_view wanted) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == wanted;
}

// Fonts need a GUI application; no window is shown, so the offscreen platform
// serves unless the user chose another.
int RunWithGuiApplication(const ChartOptions& options, int (*command)(const ChartOptions&)) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int argc = 1;
  char name[] = "vodeza-cli";
  char* argv[] = {name, nullptr};
  QGuiApplication application(argc, argv);
  return command(options);
}

int DrawAndSave(const ChartOptions& options) {
  Lines lines;
  try {
    lines = LoadGraphDataFile(options.GraphDataFile);
  } catch (const std::system_error& e) {
    std::cerr << "vodeza-cli: cannot read the graph data file: " << e.what() << '\n';
    return kExitUsage;
  }

  const ChartExtent extent = MeasureChart(lines);
  const QSize size(std::clamp(extent.Width, kFrameRight, kMaxPictureSide),
                   std::clamp(extent.Height, kFrameBottom, kMaxPictureSide));
  int status = kExitOk;
  const auto draw = [&](ChartCanvas& canvas) {
    try {
      DrawChart(lines, canvas);
    } catch (const std::exception& e) {
      std::cerr << RunErrorMessage() << '\n' << "vodeza-cli: " << e.what() << '\n';
      status = kExitRunError;
    }
  };

  try {
    const std::filesystem::path& path = options.PictureFile;
    if (HasExtension(path, ".svg")) {
      SvgCanvas canvas(size);
      draw(canvas);
      SaveSvgPicture(canvas, path);
    } else {
      QImage picture = NewChartPicture(size);
      {
        ImageCanvas canvas(picture);
        draw(canvas);
      }
      SavePicture(picture, path, HasExtension(path, ".png") ? "PNG" : "BMP");
    }
  } catch (const std::exception& e) {
    std::cerr << "vodeza-cli: cannot write the picture: " << e.what() << '\n';
    return kExitUsage;
  }
  return status;
}

}  // namespace

int Chart(const ChartOptions& options) { return RunWithGuiApplication(options, DrawAndSave); }

}  // namespace vodeza::cli
