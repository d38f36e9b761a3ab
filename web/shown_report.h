// The HTML report as the page shows it. At the limits the report is megabytes
// of markup: the items' sections, long tables in closed <details> and the
// compact S-P chart's tens of thousands of cells; a frame given all of it
// takes seconds and hundreds of megabytes to show it. The shown copy holds
// the report's first part (its head, the overview and the plots) as the
// document the frame opens with, and the rest as parts that the page puts in
// where they belong when they are needed: a run of sections or of items where
// a placeholder stands (a div of about their height), a long table where its
// closed <details> stands, each marked data-part="the part's index". A chart
// of many cells has them drawn as one picture (a PNG, each cell's edges on
// whole pixels as shape-rendering="crispEdges" draws them), which the page
// puts into the `<image data-cells="">` that stands in their place. A small
// report (up to a megabyte, a class's) is shown whole. Only the shown copy
// is split: the page saves the report's own bytes.
#pragma once

#include <string>
#include <string_view>

namespace vodeza {

struct ShownReport {
  std::string First;  // the document the frame opens with
  std::string Parts;  // every part's markup, one after another
  // One JSON object: parts (each part's offset and size in Parts), ids (the
  // part that holds each element's id, for a link into a part not yet put
  // in) and cells (the picture's place in the chart's units: left, top,
  // width and height; null when no chart's cells are drawn as a picture).
  std::string Index;
  // The picture of the cells (PNG, two pixels to the chart's unit); empty
  // when no chart's cells are drawn as a picture.
  std::string Picture;
};

// The shown copy of `html`, the report `HtmlReport` writes; markup of any
// other shape is shown whole.
ShownReport ShownReportOf(std::string_view html);

}  // namespace vodeza
