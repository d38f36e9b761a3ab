#include "chart/chart_picture.h"

#include <algorithm>
#include <cctype>

#include "base/numeric.h"
#ifndef VODEZA_CHART_SVG_ONLY
#include "chart/chart_bitmap.h"
#endif
#include "chart/svg_document_canvas.h"

namespace vodeza {

std::optional<PictureFormat> PictureFormatOf(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == ".svg") return PictureFormat::kSvg;
  if (!kChartBitmaps) return std::nullopt;
  if (extension == ".png") return PictureFormat::kPng;
  if (extension == ".bmp") return PictureFormat::kBmp;
  return std::nullopt;
}

ChartExtent ChartPictureSize(const Lines& lines) {
  const ChartExtent chart = MeasureChart(lines);
  return {std::clamp(chart.Width, kFrameRight, kMaxPictureSide),
          std::clamp(chart.Height, kFrameBottom, kMaxPictureSide)};
}

namespace {

// Draws on `canvas`, keeping what was drawn before a bad field.
std::optional<std::string> Draw(const Lines& lines, ChartCanvas& canvas) {
  try {
    DrawChart(lines, canvas);
  } catch (const RunError& e) {
    return e.what();
  }
  return std::nullopt;
}

}  // namespace

ChartPicture DrawChartPicture(const Lines& lines, PictureFormat format, ChartFont* font) {
  const ChartExtent size = ChartPictureSize(lines);
  ChartPicture picture;
  if (format == PictureFormat::kSvg) {
    SvgDocumentCanvas canvas(size);
    picture.DrawingError = Draw(lines, canvas);
    picture.Bytes = canvas.Document();
    return picture;
  }
#ifdef VODEZA_CHART_SVG_ONLY
  // PictureFormatOf gives no other format in this build.
  throw RunError("this build writes SVG pictures only", ErrorKind::kFile, {},
                 "這個版本的程式只能儲存 SVG 圖檔");
#else
  BitmapCanvas canvas(size, font);
  picture.DrawingError = Draw(lines, canvas);
  picture.Bytes =
      format == PictureFormat::kPng ? EncodePng(canvas.Bitmap()) : EncodeBmp(canvas.Bitmap());
  return picture;
#endif
}

}  // namespace vodeza
