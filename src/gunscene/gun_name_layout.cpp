#include "gunscene/gun_name_layout.h"

#include <algorithm>

#include "engine/camera.h"
#include "engine/ui.h"

namespace gunscene {

namespace {

constexpr float kGap = 12.0f;            // reference pixels between the name and a neighbour
constexpr float kEmPerGlyph = 0.8f;      // DejaVu Sans: "M" 0.86 em, most capitals and digits 0.6-0.78
constexpr float kLeastFontShare = 0.7f;  // the name shrinks no further before taking its own row

size_t glyphs(std::string_view s) {
  return size_t(std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool rows_meet(const Box& a, const Box& b) { return a.lo.y < b.hi.y && b.lo.y < a.hi.y; }

float height(const Box& b) { return b.hi.y - b.lo.y; }

// The name centred on `centre` between `left` and `right`, on the rows of `row`; its font shrinks
// down to `least` of the design's to fit. False when it does not fit even then.
bool fit_in(std::string_view name, const NameDesign& d, float left, float right, float centre, const Box& row,
            float least, NamePlace& out) {
  float half = std::min(centre - left, right - centre);
  float need = name_width(name, d.font_size);
  if (half <= 0.0f || 2.0f * half < need * least) return false;
  float w = std::min(d.rect.hi.x - d.rect.lo.x, 2.0f * half);
  out.rect = {{centre - w * 0.5f, row.lo.y}, {centre + w * 0.5f, row.hi.y}};
  out.font_size = d.font_size * std::min(1.0f, 2.0f * half / need);
  return true;
}

}  // namespace

float name_width(std::string_view name, float font_px) { return kEmPerGlyph * font_px * float(glyphs(name)); }

NamePlace place_gun_name(std::string_view name, const NameDesign& design, float screen_width, float ui_scale,
                         const std::vector<Box>& top_buttons, const std::vector<Box>& tool_buttons) {
  float gap = kGap * ui_scale;
  float left = gap, below = design.rect.lo.y;
  for (const Box& b : top_buttons) {
    if (!rows_meet(b, design.rect)) continue;
    left = std::max(left, b.hi.x + gap);
    below = std::min(below, b.lo.y);
  }
  auto right_edge = [&](const Box& row) {
    float right = screen_width - gap;
    for (const Box& b : tool_buttons)
      if (rows_meet(b, row)) right = std::min(right, b.lo.x - gap);
    return right;
  };
  NamePlace out;
  float right = right_edge(design.rect);
  // Where the scene put it when it clears the buttons, else centred in the row's free part.
  if (fit_in(name, design, left, right, (design.rect.lo.x + design.rect.hi.x) * 0.5f, design.rect, 1.0f, out) ||
      fit_in(name, design, left, right, (left + right) * 0.5f, design.rect, kLeastFontShare, out))
    return out;
  // A row of its own under the top buttons.
  Box row{{0.0f, below - gap - height(design.rect)}, {screen_width, below - gap}};
  float row_right = right_edge(row);
  if (!fit_in(name, design, gap, row_right, (gap + row_right) * 0.5f, row, 0.0f, out)) {
    out.rect = {{gap, row.lo.y}, {std::max(gap, row_right), row.hi.y}};
    out.font_size = design.font_size * kLeastFontShare;
  }
  return out;
}

Box screen_box(const engine::UiRect& rect) {
  Box b;
  rect.screen_rect(b.lo, b.hi);
  return b;
}

void apply(const NamePlace& place, engine::UiRect& rect, engine::UiText& text, float ui_scale) {
  Box now = screen_box(rect);
  glm::vec2 span_now = now.hi - now.lo, span_new = place.rect.hi - place.rect.lo;
  // The pivot sits at lo + span * pivot; move it with the rect and keep the anchor.
  glm::vec2 pivot_now = now.lo + span_now * rect.pivot, pivot_new = place.rect.lo + span_new * rect.pivot;
  rect.anchored_position += (pivot_new - pivot_now) / ui_scale;
  rect.size += (span_new - span_now) / ui_scale;
  text.font_size = place.font_size / ui_scale;
}

}  // namespace gunscene
