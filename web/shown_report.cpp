#include "web/shown_report.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <vector>

#include "export/result_json.h"

namespace vodeza {
namespace {

constexpr size_t kShownWhole = 1024 * 1024;  // a report of at most so many bytes is shown whole
constexpr size_t kShownAtOnce = 128 * 1024;  // bytes of markup shown at once
constexpr size_t kPartSize = 32 * 1024;      // bytes of a part put in at once
constexpr size_t kTableAtOnce = 16 * 1024;   // a longer table waits till it is opened
constexpr size_t kCellsAsPicture = 2000;     // a chart of more cells is drawn as a picture
constexpr float kPixelsPerUnit = 2;          // the picture's pixels to the chart's unit

constexpr std::string_view kCellsOpen = "<g shape-rendering=\"crispEdges\">";

size_t Count(std::string_view text, std::string_view what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) {
    ++count;
  }
  return count;
}

// A tag's opening as the report writes it: `<name ` or `<name>`.
size_t CountTags(std::string_view text, std::string_view name) {
  const std::string open = "<" + std::string(name);
  return Count(text, open + " ") + Count(text, open + ">");
}

// About the height markup takes as the report's style lays it out, for the
// placeholder that stands for it: the tables in <details> closed.
int HeightOf(std::string_view markup) {
  std::string shown;
  size_t from = 0;
  for (size_t at = markup.find("<details"); at != std::string_view::npos;
       at = markup.find("<details", from)) {
    const size_t end = markup.find("</details>", at);
    if (end == std::string_view::npos) break;
    shown.append(markup.substr(from, at - from)).append("<details></details>");
    from = end + 10;
  }
  shown.append(markup.substr(from));
  const size_t rows = CountTags(shown, "li") + CountTags(shown, "tr") + CountTags(shown, "p") +
                      CountTags(shown, "h3");
  return static_cast<int>(440 * CountTags(shown, "figure") + 27 * rows +
                          60 * CountTags(shown, "h2") + 32 * CountTags(shown, "details"));
}

// One number of a cell's attribute, as the chart writes it ("40.00").
std::optional<float> NumberAt(std::string_view text, size_t& at, std::string_view before) {
  if (text.substr(at, before.size()) != before) return std::nullopt;
  at += before.size();
  const size_t end = text.find('"', at);
  if (end == std::string_view::npos || end == at) return std::nullopt;
  float value = 0;
  float scale = 0;
  bool negative = false;
  for (size_t i = at; i < end; ++i) {
    const char c = text[i];
    if (c == '-' && i == at) {
      negative = true;
    } else if (c == '.' && scale == 0) {
      scale = 1;
    } else if (c >= '0' && c <= '9') {
      if (scale > 0) {
        scale /= 10;
        value += scale * static_cast<float>(c - '0');
      } else {
        value = value * 10 + static_cast<float>(c - '0');
      }
    } else {
      return std::nullopt;
    }
  }
  at = end + 1;
  return negative ? -value : value;
}

// The cells of a chart, `<rect x=".." y=".." width=".." height=".."
// fill="#rrggbb"/>` and nothing else, five numbers a cell; none when the
// group holds anything else.
std::optional<std::vector<float>> CellsOf(std::string_view group) {
  std::vector<float> cells;
  size_t at = 0;
  while (at < group.size()) {
    const auto x = NumberAt(group, at, "<rect x=\"");
    const auto y = x ? NumberAt(group, at, " y=\"") : std::nullopt;
    const auto width = y ? NumberAt(group, at, " width=\"") : std::nullopt;
    const auto height = width ? NumberAt(group, at, " height=\"") : std::nullopt;
    if (!height || group.substr(at, 8) != " fill=\"#" || group.substr(at + 14, 3) != "\"/>") {
      return std::nullopt;
    }
    const std::string colour(group.substr(at + 8, 6));
    char* end = nullptr;
    const unsigned long rgb = std::strtoul(colour.c_str(), &end, 16);
    if (end != colour.c_str() + 6) return std::nullopt;
    cells.insert(cells.end(), {*x, *y, *width, *height, static_cast<float>(rgb)});
    at += 17;
  }
  return cells;
}

void PutBigEndian(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

void PutChunk(std::string& png, const char* type, const std::string& data) {
  PutBigEndian(png, static_cast<uint32_t>(data.size()));
  const std::string body = type + data;
  png += body;
  PutBigEndian(png, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                                static_cast<uInt>(body.size()))));
}

// The cells (five numbers each: left, top, width, height, 0xRRGGBB) as a PNG
// of `width` x `height` units from (left, top), kPixelsPerUnit pixels to the
// unit, each edge on the nearest whole pixel; transparent where no cell is.
std::string CellsPng(const std::vector<float>& cells, float left, float top, float width,
                     float height) {
  const auto pixels = [](float units) {
    return static_cast<uint32_t>(std::lround(std::max(0.0f, units) * kPixelsPerUnit));
  };
  const uint32_t columns = static_cast<uint32_t>(std::ceil(width * kPixelsPerUnit));
  const uint32_t rows = static_cast<uint32_t>(std::ceil(height * kPixelsPerUnit));
  std::vector<uint32_t> palette;  // 0xRRGGBB; index 0 is transparent
  std::string raw(static_cast<size_t>(columns + 1) * rows, '\0');  // each row: filter 0, indices
  for (size_t c = 0; c + 4 < cells.size(); c += 5) {
    const uint32_t colour = static_cast<uint32_t>(cells[c + 4]);
    auto found = std::find(palette.begin(), palette.end(), colour);
    if (found == palette.end()) {
      if (palette.size() == 255) continue;
      palette.push_back(colour);
      found = palette.end() - 1;
    }
    const char index = static_cast<char>(found - palette.begin() + 1);
    const uint32_t x0 = std::min(columns, pixels(cells[c] - left));
    const uint32_t x1 = std::min(columns, pixels(cells[c] + cells[c + 2] - left));
    const uint32_t y1 = std::min(rows, pixels(cells[c + 1] + cells[c + 3] - top));
    for (uint32_t y = std::min(rows, pixels(cells[c + 1] - top)); y < y1; ++y) {
      char* row = raw.data() + static_cast<size_t>(y) * (columns + 1) + 1;
      std::fill(row + x0, row + std::max(x0, x1), index);
    }
  }
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  PutBigEndian(header, columns);
  PutBigEndian(header, rows);
  header += std::string("\x08\x03\x00\x00\x00", 5);  // 8 bits, a palette
  PutChunk(png, "IHDR", header);
  std::string colours("\0\0\0", 3), alpha("\0", 1);
  for (const uint32_t colour : palette) {
    colours += static_cast<char>(colour >> 16);
    colours += static_cast<char>((colour >> 8) & 0xFF);
    colours += static_cast<char>(colour & 0xFF);
    alpha += '\xFF';
  }
  PutChunk(png, "PLTE", colours);
  PutChunk(png, "tRNS", alpha);
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(size, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
            reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), 6);
  packed.resize(size);
  PutChunk(png, "IDAT", packed);
  PutChunk(png, "IEND", "");
  return png;
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

class Splitter {
 public:
  ShownReport Split(std::string_view html) {
    html_ = DrawnCells(html);
    if (html_.size() <= kShownWhole) return Whole();
    const std::string_view text = html_;
    const size_t main_at = text.find("<main>\n");
    const size_t main_end = text.rfind("</main>");
    if (main_at == std::string_view::npos || main_end == std::string_view::npos ||
        main_end < main_at) {
      return Whole();
    }
    // The sections of <main>, one after another.
    const std::string_view body = text.substr(main_at + 7, main_end - main_at - 7);
    std::vector<std::string_view> sections;
    if (!Blocks(body, "<section ", "</section>\n", sections)) return Whole();
    shown_.First = text.substr(0, main_at + 7);
    std::vector<std::string_view> run;
    for (const std::string_view section : sections) {
      const size_t item_at = section.find("<article ");
      const size_t section_end = section.rfind("</section>");
      std::vector<std::string_view> items;
      if (item_at == std::string_view::npos ||
          !Blocks(section.substr(item_at, section_end - item_at), "<article ", "</article>\n",
                  items)) {
        run.push_back(section);
        continue;
      }
      Put(run);
      run.clear();
      shown_.First.append(section.substr(0, item_at));
      Put(items);
      shown_.First.append(section.substr(section_end));
    }
    Put(run);
    shown_.First.append(text.substr(main_end));
    return Finish();
  }

 private:
  // The report whole, but for a chart's cells drawn as a picture.
  ShownReport Whole() {
    shown_.First = html_;
    shown_.Parts.clear();
    parts_.clear();
    ids_.clear();
    return Finish();
  }

  ShownReport Finish() {
    std::string index = "{\"parts\":[";
    for (size_t p = 0; p < parts_.size(); ++p) {
      if (p > 0) index += ',';
      index += "[" + std::to_string(parts_[p].first) + "," + std::to_string(parts_[p].second) + "]";
    }
    index += "],\"ids\":{";
    bool first = true;
    for (const auto& [id, part] : ids_) {
      if (!first) index += ',';
      first = false;
      index += JsonString(id) + ":" + std::to_string(part);
    }
    index += "},\"cells\":" + cells_place_ + "}";
    shown_.Index = std::move(index);
    return std::move(shown_);
  }

  // `text` as a run of blocks, each from `open` to `close`.
  static bool Blocks(std::string_view text, std::string_view open, std::string_view close,
                     std::vector<std::string_view>& blocks) {
    size_t at = 0;
    while (at < text.size()) {
      if (text.substr(at, open.size()) != open) return false;
      const size_t end = text.find(close, at);
      if (end == std::string_view::npos) return false;
      blocks.push_back(text.substr(at, end + close.size() - at));
      at = end + close.size();
    }
    return true;
  }

  // The markup of a part; its index.
  size_t Defer(std::string_view markup) {
    const size_t index = parts_.size();
    parts_.emplace_back(shown_.Parts.size(), markup.size());
    shown_.Parts.append(markup);
    constexpr std::string_view kId = " id=\"";
    for (size_t at = markup.find(kId); at != std::string_view::npos; at = markup.find(kId, at)) {
      at += kId.size();
      const size_t end = markup.find('"', at);
      if (end == std::string_view::npos) break;
      ids_.emplace(std::string(markup.substr(at, end - at)), index);
    }
    return index;
  }

  // A block with each long table of a <details> made a part of its own.
  std::string TablesWaiting(std::string_view block) {
    constexpr std::string_view kOpen = "<details><summary>";
    std::string out;
    size_t from = 0;
    for (size_t at = block.find(kOpen); at != std::string_view::npos;
         at = block.find(kOpen, from)) {
      const size_t summary_end = block.find("</summary>", at);
      const size_t end = summary_end == std::string_view::npos
                             ? std::string_view::npos
                             : block.find("</details>", summary_end);
      if (end == std::string_view::npos) break;
      const size_t content_at = summary_end + 10;
      const std::string_view content = block.substr(content_at, end - content_at);
      out.append(block.substr(from, at - from));
      if (content.size() <= kTableAtOnce) {
        out.append(block.substr(at, end + 10 - at));
      } else {
        const size_t part = Defer(content);
        out.append("<details data-part=\"" + std::to_string(part) + "\"><summary>")
            .append(block.substr(at + kOpen.size(), summary_end - at - kOpen.size()))
            .append("</summary></details>");
      }
      from = end + 10;
    }
    out.append(block.substr(from));
    return out;
  }

  // Blocks of one element: shown at once while the first part has room,
  // then gathered into parts.
  void Put(const std::vector<std::string_view>& blocks) {
    std::string gathered;
    const auto gather = [&] {
      if (gathered.empty()) return;
      const int height = HeightOf(gathered);
      const size_t part = Defer(gathered);
      shown_.First += "<div data-part=\"" + std::to_string(part) +
                      "\" style=\"height:" + std::to_string(height) + "px\"></div>";
      gathered.clear();
    };
    for (const std::string_view block : blocks) {
      const std::string markup = TablesWaiting(block);
      if (gathered.empty() && shown_size_ + markup.size() <= kShownAtOnce) {
        shown_.First += markup;
        shown_size_ += markup.size();
        continue;
      }
      shown_size_ = kShownAtOnce;
      gathered += markup;
      if (gathered.size() >= kPartSize) gather();
    }
    gather();
  }

  // `html` with the cells of its first chart of many cells taken out, an
  // <image data-cells=""> in their place.
  std::string DrawnCells(std::string_view html) {
    cells_place_ = "null";
    for (size_t at = html.find(kCellsOpen); at != std::string_view::npos;
         at = html.find(kCellsOpen, at + 1)) {
      const size_t start = at + kCellsOpen.size();
      const size_t end = html.find("</g>", start);
      if (end == std::string_view::npos) break;
      auto cells = CellsOf(html.substr(start, end - start));
      if (!cells || cells->size() / 5 <= kCellsAsPicture) continue;
      float left = std::numeric_limits<float>::max(), top = left;
      float right = std::numeric_limits<float>::lowest(), bottom = right;
      for (size_t c = 0; c < cells->size(); c += 5) {
        const float* cell = cells->data() + c;
        left = std::min(left, cell[0]);
        top = std::min(top, cell[1]);
        right = std::max(right, cell[0] + cell[2]);
        bottom = std::max(bottom, cell[1] + cell[3]);
      }
      const std::string x = Number(left), y = Number(top);
      const std::string width = Number(right - left), height = Number(bottom - top);
      cells_place_ = "{\"left\":" + x + ",\"top\":" + y + ",\"width\":" + width +
                     ",\"height\":" + height + "}";
      shown_.Picture = CellsPng(*cells, left, top, right - left, bottom - top);
      return std::string(html.substr(0, at)) + "<image data-cells=\"\" x=\"" + x + "\" y=\"" + y +
             "\" width=\"" + width + "\" height=\"" + height + "\" preserveAspectRatio=\"none\"/>" +
             std::string(html.substr(end + 4));
    }
    return std::string(html);
  }

  std::string html_;
  ShownReport shown_;
  std::vector<std::pair<size_t, size_t>> parts_;  // offset and size in shown_.Parts
  std::map<std::string, size_t> ids_;
  std::string cells_place_ = "null";
  size_t shown_size_ = 0;
};

}  // namespace

ShownReport ShownReportOf(std::string_view html) { return Splitter().Split(html); }

}  // namespace vodeza
