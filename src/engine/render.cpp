/*
 * Makes the sprite renderer loadable from data and works out its world-space bounds. The material
 * codec comes before the registration because registering the material field instantiates it.
 * Bounds are computed afresh on each call from the sprite, the flip and the object's world matrix.
 */
#include "engine/render.h"

#include <limits>

#include "engine/internal/json_field.h"
#include "engine/registry.h"

namespace engine {

// A material in data: { "main_texture": sprite, "texture_scale": [x, y], "texture_offset": [x, y] }.
template <> struct FieldCodec<std::shared_ptr<Material>> {
  static const char* type_name() { return "material"; }
  static bool load(std::shared_ptr<Material>& f, const FieldData& data, LoadContext& ctx, std::string& err) {
    const nlohmann::json& j = JsonField::json(data);
    // Null clears the material, while a value of the wrong kind returns false and leaves the old
    // one in place.
    if (j.is_null()) return f = nullptr, true;
    if (!j.is_object()) return err = "expected a material object", false;
    // Starts from a fresh material, so settings left out get their defaults, not the previous
    // values.
    auto m = std::make_shared<Material>();
    for (auto& [key, v] : j.items()) {
      bool ok = true;
      if (key == "main_texture") ok = FieldCodec<SpritePtr>::load(m->main_texture, JsonField::of(v), ctx, err);
      else if (key == "texture_scale") ok = FieldCodec<glm::vec2>::load(m->texture_scale, JsonField::of(v), ctx, err);
      else if (key == "texture_offset") ok = FieldCodec<glm::vec2>::load(m->texture_offset, JsonField::of(v), ctx, err);
      else ok = (err = "unknown material setting \"" + key + "\"", false);
      if (!ok) {
        f = m;  // keep what loaded (a missing picture shows as the placeholder)
        // Prefixes the setting's name, so a bad scale reads "texture_scale: ..."; the remaining
        // settings are not read.
        err = key + ": " + err;
        return false;
      }
    }
    f = m;
    return true;
  }
  static std::string show(const std::shared_ptr<Material>& m) {
    if (!m) return "null";
    return "{main_texture " + FieldCodec<SpritePtr>::show(m->main_texture) + ", texture_scale " +
           FieldCodec<glm::vec2>::show(m->texture_scale) + ", texture_offset " +
           FieldCodec<glm::vec2>::show(m->texture_offset) + "}";
  }
};

SALVO_CLASS(SpriteRenderer) {
  c.field("sprite", &SpriteRenderer::sprite);
  c.field("color", &SpriteRenderer::color);
  c.field("order", &SpriteRenderer::order);
  c.field("shown", &SpriteRenderer::shown);
  c.field("flip_x", &SpriteRenderer::flip_x);
  c.field("material", &SpriteRenderer::material);
}

void SpriteRenderer::bounds(glm::vec2& lo, glm::vec2& hi) const {
  // The sprite's size wins when both are set; the material's texture counts only without a sprite.
  const Sprite* s = sprite ? sprite.get() : material && material->main_texture ? material->main_texture.get() : nullptr;
  glm::mat4 m = object().world_matrix();
  if (!s) {
    // With no picture the bounds shrink to a point at the object's world position.
    lo = hi = glm::vec2(m[3]);
    return;
  }
  // Corners relative to the pivot: 200x100 pixels at 100 per unit with pivot (0.25, 0.5) give a =
  // (-0.5, -0.5) and b = (1.5, 0.5).
  glm::vec2 size = s->world_size(), a = -s->pivot * size, b = a + size;
  // Mirrors about the pivot and keeps a.x the smaller: -0.5 and 1.5 become -1.5 and 0.5.
  if (flip_x) std::swap(a.x, b.x), a.x = -a.x, b.x = -b.x;
  // Starts inside out, so the first corner sets both ends.
  lo = glm::vec2(std::numeric_limits<float>::max());
  hi = -lo;
  // All four corners are needed, since under rotation any of them can be the outermost.
  for (glm::vec2 c : {a, glm::vec2(b.x, a.y), b, glm::vec2(a.x, b.y)}) {
    glm::vec2 w = glm::vec2(m * glm::vec4(c, 0.0f, 1.0f));
    lo = glm::min(lo, w), hi = glm::max(hi, w);
  }
}

}  // namespace engine
