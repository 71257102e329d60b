#pragma once
// Where the tool panel puts the gun's name. It stands centred at the top of the screen as the
// scene places it, unless the buttons at the top left (back, MEDIA, SETTINGS) would cover it:
// then it moves right into the free part of that row, shrinks a little if it must, and on a
// screen too narrow even for that it takes a row of its own under those buttons, left of the
// tool button column. Everything is in screen pixels, y up.
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace engine {
class UiRect;
class UiText;
}  // namespace engine

namespace gunscene {

struct Box {
  glm::vec2 lo{0.0f}, hi{0.0f};
};

// The label's rect and font (in screen pixels) as the scene designed them.
struct NameDesign {
  Box rect;
  float font_size = 36.0f;
};

struct NamePlace {
  Box rect;
  float font_size = 36.0f;
};

// The width a name needs at a font size in pixels: wider than DejaVu Sans draws any of the
// guns' names, so a rect this wide holds the text.
float name_width(std::string_view name, float font_px);

// Places the name among the top-left buttons and the tool column (both in screen pixels).
// `ui_scale` is screen pixels per reference pixel.
NamePlace place_gun_name(std::string_view name, const NameDesign& design, float screen_width, float ui_scale,
                         const std::vector<Box>& top_buttons, const std::vector<Box>& tool_buttons);

// The label's rect on screen now, and a way to put it where place_gun_name said (its anchor
// stays; the anchored position, width, height and font follow).
Box screen_box(const engine::UiRect& rect);
void apply(const NamePlace& place, engine::UiRect& rect, engine::UiText& text, float ui_scale);

}  // namespace gunscene
