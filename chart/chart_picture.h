// A chart picture file of the command line: its format from the file's name,
// its size from the chart, and the picture's bytes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "chart/chart_drawing.h"
#include "chart/chart_font.h"
#include "input/data_file.h"

namespace vodeza {

enum class PictureFormat { kSvg, kPng, kBmp };

// The formats a picture file can have, as a message names them. A build
// without the bitmap libraries (the Windows command line, VODEZA_CHART_SVG_ONLY)
// writes SVG only: a bitmap's name is then a name of no format it writes.
#ifdef VODEZA_CHART_SVG_ONLY
inline constexpr bool kChartBitmaps = false;
inline constexpr std::string_view kPictureFormatNames = "SVG (.svg)";
#else
inline constexpr bool kChartBitmaps = true;
inline constexpr std::string_view kPictureFormatNames = "SVG (.svg), PNG (.png) or BMP (.bmp)";
#endif

// The format that the extension of `path` names, in any case; none for any
// other extension or none at all.
std::optional<PictureFormat> PictureFormatOf(const std::filesystem::path& path);

// A malformed file cannot ask for a picture larger than this each way.
inline constexpr int kMaxPictureSide = 8192;

// The picture for a chart: the whole chart and at least the frame, up to
// kMaxPictureSide each way.
ChartExtent ChartPictureSize(const Lines& lines);

struct ChartPicture {
  std::string Bytes;  // the file's content
  // The message of the RunError that stopped the drawing; what was drawn
  // before it is in the picture.
  std::optional<std::string> DrawingError;
};

// Draws the chart of `lines` in `format` at ChartPictureSize; a bitmap's
// texts in `font`, or none when it is null. Raises RunError when a bitmap
// cannot be encoded.
ChartPicture DrawChartPicture(const Lines& lines, PictureFormat format, ChartFont* font);

}  // namespace vodeza
