#include "engine/platform/renderer.h"
#include "engine/platform/main_loop.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <unordered_map>

#include "engine/camera.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "engine/platform/text.h"
#include "engine/platform/textures.h"
#include "engine/platform/window.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "engine/world.h"

namespace engine::platform {
namespace {

// One textured quad, corners in the picture's order: bottom-left, bottom-right, top-right, top-left.
struct Quad {
  glm::vec2 p[4];   // output pixels, y down
  glm::vec2 uv[4];  // in the picture, v down from its top
  SDL_Color color;
};

// A run of consecutive quads that share one texture and blend mode, and the unit that gets sorted.
// The run is held as indices, not pointers, because the quad vector may reallocate while it grows.
struct Item {
  int layer;  // 0 the world, 1 the interface
  // Compared between items of the same layer, so no world order can lift a sprite above the
  // interface.
  int order;
  uint32_t first, count;
  TextureCache::Entry* entry = nullptr;       // null: plain colour
  const TextRenderer::Image* text = nullptr;  // a label's own texture
  bool additive = false;
  // The pointers from here down are borrowed from the world for the frame being drawn, and
  // record_quad() is what reads them.
  const Sprite* picture = nullptr;  // what `entry` shows, for a recorded draw list
  const UiText* label = nullptr;    // what `text` shows, likewise
  int label_px = 0, label_wrap = 0, label_align = 0;
};

// Clamping first keeps the conversion inside a byte, and the added half makes truncation round to
// nearest: 0.5 gives 127.5 + 0.5 = 128, and 1 gives 255.5, cut to 255.
SDL_Color to_color(glm::vec4 c) {
  c = glm::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f;
  return {Uint8(c.r), Uint8(c.g), Uint8(c.b), Uint8(c.a)};
}

// Bilinear point in a quad: s runs from the left edge to the right, t from the bottom to the top,
// following the corner order of Quad. For example s 0.5, t 0 is the middle of the bottom edge.
glm::vec2 lerp4(const glm::vec2 (&p)[4], float s, float t) {
  return (1 - s) * (1 - t) * p[0] + s * (1 - t) * p[1] + s * t * p[2] + (1 - s) * t * p[3];
}

// One stretch of a repeating texture coordinate: quad parameter s0..s1 shows picture w0..w1.
struct Cell {
  // For a reversed range (b below a) s0 is greater than s1 while w0 stays below w1, which is how a
  // negative scale mirrors the picture.
  float s0, s1, w0, w1;
};

// Splits a to b (texture coordinates that may pass whole numbers) where the picture repeats.
std::vector<Cell> repeat_cells(float a, float b) {
  // With a = 0.5 and b = 2.25 this yields three cells: s 0 to 0.286 shows 0.5 to 1, s 0.286 to
  // 0.857 shows 0 to 1, and s 0.857 to 1 shows 0 to 0.25.
  float lo = std::min(a, b), hi = std::max(a, b);
  // A zero-length range would divide by b - a = 0 below, so it becomes one cell that holds a
  // single coordinate, wrapped into 0..1.
  if (hi - lo < 1e-6f) {
    float w = a - std::floor(a);
    return {{0, 1, w, w}};
  }
  // A range inside the picture needs no split. One longer than 16 repeats is passed on whole too,
  // which keeps the loop below to at most 17 cells per axis.
  if (hi - lo > 16.0f || (lo >= 0.0f && hi <= 1.0f)) return {{0, 1, a, b}};
  std::vector<Cell> out;
  for (float x = lo; x < hi - 1e-6f;) {
    // The small bias stops a value just under a whole number from producing a sliver cell before
    // the next repeat.
    float k = std::floor(x + 1e-6f), nx = std::min(hi, k + 1.0f);
    out.push_back({(x - a) / (b - a), (nx - a) / (b - a), x - k, nx - k});
    x = nx;
  }
  return out;
}

// The picture's full size in pixels, whatever part of it the sprite shows.
glm::vec2 full_pixels(const Sprite& s) {
  // A sprite 64 pixels wide that shows a quarter of its picture gives 64 / 0.25 = 256. The floors
  // keep an empty rectangle from dividing by zero and the result from dropping below one pixel.
  glm::vec2 span = glm::max(s.rect_max - s.rect_min, glm::vec2(1e-6f));
  return glm::max(s.size_px / span, glm::vec2(1.0f));
}

}  // namespace

struct Renderer::Impl {
  Window& window;
  SDL_Renderer* sdl;
  TextureCache textures;
  TextRenderer text;
  std::vector<Quad> quads;
  std::vector<Item> items;
  std::vector<SDL_Vertex> verts;
  std::vector<int> indices;
  glm::vec2 out{1.0f};       // output size in pixels
  glm::vec2 to_out{1.0f};    // world screen pixels to output pixels
  World* last_world = nullptr;
  const GameObject* hovered = nullptr;  // this frame's lit widget and focused one
  const GameObject* focused = nullptr;
  static constexpr float kHoverGlow = 0.2f;
  static constexpr glm::vec4 kFocusColour{1.0f, 0.78f, 0.28f, 1.0f};
  std::vector<DrawnQuad>* record = nullptr;
  long drawn_at = -1;        // the window's present count when the last frame was drawn
  bool software = false;

  Impl(Window& w, bool background)
      : window(w), sdl(w.sdl_renderer()), textures(w.sdl_renderer(), background), text(w.sdl_renderer()),
        software(w.backend() == "software") {}

  // Goes from local or world coordinates through clip space (-1..1, y up) to output pixels (y
  // down). With an output height of 720, a clip y of 0.5 lands at (0.5 - 0.25) * 720 = 180.
  glm::vec2 project(const glm::mat4& m, glm::vec2 c) const {
    glm::vec4 q = m * glm::vec4(c, 0.0f, 1.0f);
    float iw = q.w != 0.0f ? 1.0f / q.w : 1.0f;
    return {(q.x * iw * 0.5f + 0.5f) * out.x, (0.5f - q.y * iw * 0.5f) * out.y};
  }

  // Closes an item: the caller stored the quad count in `first` before adding its quads, so the
  // difference is the run length. Items that added nothing, such as an emitter with only invisible
  // particles, are dropped.
  void push(Item item) {
    item.count = uint32_t(quads.size()) - item.first;
    if (item.count) items.push_back(item);
  }

  // ---- the world ---------------------------------------------------------------------------

  // The corners a sprite renderer covers on screen and the picture it shows (null: none).
  const Sprite* sprite_quad(const GameObject& o, const SpriteRenderer& sr, const glm::mat4& vp, Quad& q) const {
    const Material* mat = sr.material.get();
    const Sprite* picture = mat && mat->main_texture ? mat->main_texture.get() : sr.sprite.get();
    const Sprite* geometry = sr.sprite ? sr.sprite.get() : picture;
    if (!geometry) return nullptr;
    glm::vec2 size = geometry->world_size(), lo = -geometry->pivot * size, hi = lo + size;
    float fx = sr.flip_x ? -1.0f : 1.0f;  // mirrored about the pivot
    glm::mat4 m = vp * o.world_matrix();
    q.p[0] = project(m, {lo.x * fx, lo.y});
    q.p[1] = project(m, {hi.x * fx, lo.y});
    q.p[2] = project(m, {hi.x * fx, hi.y});
    q.p[3] = project(m, {lo.x * fx, hi.y});
    return picture;
  }

  // Screen pixels per picture pixel of a sprite drawn over the quad.
  static float sprite_need(const Quad& q, const Sprite& picture, const Material* mat) {
    glm::vec2 span = picture.rect_max - picture.rect_min;
    if (mat) span *= glm::abs(mat->texture_scale);
    glm::vec2 px = full_pixels(picture) * glm::max(span, glm::vec2(1e-6f));
    return std::max(glm::length(q.p[1] - q.p[0]) / px.x, glm::length(q.p[3] - q.p[0]) / px.y);
  }

  void add_sprite(const GameObject& o, const SpriteRenderer& sr, const glm::mat4& vp) {
    if (!sr.shown || sr.color.a <= 0.0f) return;
    const Material* mat = sr.material.get();
    Quad q;
    const Sprite* picture = sprite_quad(o, sr, vp, q);
    if (!picture) return;
    q.color = to_color(sr.color);
    Item item{0, sr.order, uint32_t(quads.size()), 0};
    float need = sprite_need(q, *picture, mat);
    if (mat) {
      add_material_quads(q, *picture, *mat);
    } else {
      set_rect_uv(q, *picture, 0.0f, 1.0f);
      quads.push_back(q);
    }
    item.entry = textures.request(*picture, need);
    item.picture = picture;
    push(item);
  }

  // Gives the quad the part of the sprite's rectangle between two fractions of its width. Sprite
  // rectangles measure y from the bottom and quads measure v from the top, so v is 1 - y and the
  // upper edge comes from rect_max.
  static void set_rect_uv(Quad& q, const Sprite& s, float u_from, float u_to) {
    float w = s.rect_max.x - s.rect_min.x;
    float u0 = s.rect_min.x + w * u_from, u1 = s.rect_min.x + w * u_to;
    float top = 1.0f - s.rect_max.y, bottom = 1.0f - s.rect_min.y;
    q.uv[0] = {u0, bottom}, q.uv[1] = {u1, bottom}, q.uv[2] = {u1, top}, q.uv[3] = {u0, top};
  }

  // A material's texture scale and offset, with the picture repeating where they pass its edge.
  void add_material_quads(const Quad& whole, const Sprite& pic, const Material& mat) {
    // Offset and offset + scale are the coordinates at the quad's left/bottom and right/top edges,
    // in units of whole repeats.
    glm::vec2 a = mat.texture_offset, b = mat.texture_offset + mat.texture_scale;
    auto us = repeat_cells(a.x, b.x), vs = repeat_cells(a.y, b.y);
    glm::vec2 rmin = pic.rect_min, rspan = pic.rect_max - pic.rect_min;
    for (auto& cu : us)
      for (auto& cv : vs) {
        // Each pair of a column and a row cell becomes its own quad, placed by s within the whole
        // one. The w values are mapped into the sprite's rectangle, so a repeat never shows
        // neighbouring parts of a shared picture.
        Quad q;
        q.color = whole.color;
        q.p[0] = lerp4(whole.p, cu.s0, cv.s0), q.p[1] = lerp4(whole.p, cu.s1, cv.s0);
        q.p[2] = lerp4(whole.p, cu.s1, cv.s1), q.p[3] = lerp4(whole.p, cu.s0, cv.s1);
        float u0 = rmin.x + cu.w0 * rspan.x, u1 = rmin.x + cu.w1 * rspan.x;
        float v0 = 1.0f - (rmin.y + cv.w0 * rspan.y), v1 = 1.0f - (rmin.y + cv.w1 * rspan.y);
        q.uv[0] = {u0, v0}, q.uv[1] = {u1, v0}, q.uv[2] = {u1, v1}, q.uv[3] = {u0, v1};
        quads.push_back(q);
      }
  }

  // One emitter's particles go out together: one texture, one draw.
  void add_particles(const GameObject& o, const ParticleEmitter& e, const glm::mat4& vp) {
    const auto& ps = e.particles();
    if (ps.empty()) return;
    const Sprite* sp = e.sprite.get();
    float aspect = sp && sp->size_px.x > 0.0f ? sp->size_px.y / sp->size_px.x : 1.0f;
    // Particles in local space move with the object: its world matrix places (and scales) them.
    glm::mat4 m = e.local_space ? vp * o.world_matrix() : vp;
    Item item{0, e.order, uint32_t(quads.size()), 0};
    item.additive = e.additive;
    Quad q;
    // One set of texture coordinates serves all particles, so it is filled once and the loop
    // changes corners and colour.
    if (sp) set_rect_uv(q, *sp, 0.0f, 1.0f);
    else q.uv[0] = q.uv[1] = q.uv[2] = q.uv[3] = {0.5f, 0.5f};
    float need = 0.0f, width_px = sp ? sp->size_px.x : 1.0f;
    for (const Particle& p : ps) {
      if (p.color.a <= 0.0f || p.size <= 0.0f) continue;
      float hx = p.size * 0.5f, hy = hx * aspect, r = glm::radians(p.angle);
      // The particle's own rotated axes: ay is ax turned by 90 degrees, so the quad stays
      // rectangular before projection.
      glm::vec2 ax{std::cos(r), std::sin(r)}, ay{-ax.y, ax.x};
      q.p[0] = project(m, p.position - ax * hx - ay * hy);
      q.p[1] = project(m, p.position + ax * hx - ay * hy);
      q.p[2] = project(m, p.position + ax * hx + ay * hy);
      q.p[3] = project(m, p.position - ax * hx + ay * hy);
      q.color = to_color(p.color);
      // The emitter shares one texture, so the largest particle on screen decides its resolution.
      // Width is enough to measure, as the height follows from the picture's aspect.
      need = std::max(need, glm::length(q.p[1] - q.p[0]) / width_px);
      quads.push_back(q);
    }
    if (sp) item.entry = textures.request(*sp, need), item.picture = sp;
    push(item);
  }

  void collect_world(World& world) {
    Camera* cam = world.main_camera();
    if (!cam) return;
    glm::mat4 vp = cam->view_projection();
    // Depth first with an explicit stack. Roots and children are pushed in reverse so that the
    // first is popped first: for children A and B, A and everything below it come before B. The
    // stable sort in submit() relies on this order for equal sorting orders.
    std::vector<GameObject*> stack(world.roots().rbegin(), world.roots().rend());
    while (!stack.empty()) {
      GameObject* o = stack.back();
      stack.pop_back();
      // Skipping here also skips the children, since they are pushed further down.
      if (!o->active()) continue;
      for (auto& c : o->components()) {
        if (auto* sr = dynamic_cast<SpriteRenderer*>(c.get())) add_sprite(*o, *sr, vp);
        else if (auto* pe = dynamic_cast<ParticleEmitter*>(c.get())) add_particles(*o, *pe, vp);
      }
      for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back(*it);
    }
  }

  // ---- the interface -----------------------------------------------------------------------

  Quad screen_quad(glm::vec2 lo, glm::vec2 hi) const {
    // Interface rectangles have y up from the bottom of the screen, so y is flipped after scaling:
    // with an output height of 720, a scaled y of 100 becomes 620.
    lo *= to_out, hi *= to_out;
    Quad q;
    q.p[0] = {lo.x, out.y - lo.y}, q.p[1] = {hi.x, out.y - lo.y};
    q.p[2] = {hi.x, out.y - hi.y}, q.p[3] = {lo.x, out.y - hi.y};
    return q;
  }

  // Looks for a button on the same object, so a label on a child object is not tinted by its
  // parent's button. The pressed tint needs the pointer to be still over the button.
  static glm::vec4 widget_tint(const GameObject& o, glm::vec4 c) {
    if (auto* b = o.get<UiButton>()) {
      if (!b->interactable) return c * glm::vec4(0.78f, 0.78f, 0.78f, 0.5f);
      if (b->pressed() && b->hovered()) return c * b->pressed_tint;
    }
    return c;
  }

  // An image's box inside its rect: the whole rect, or the picture's aspect fitted inside it.
  static void fit_image(const UiImage& img, glm::vec2& lo, glm::vec2& hi) { fit_picture(img, img.sprite.get(), lo, hi); }
  static void fit_picture(const UiImage& img, const Sprite* sp, glm::vec2& lo, glm::vec2& hi) {
    if (img.keep_aspect && sp && sp->size_px.x > 0.0f && sp->size_px.y > 0.0f) {
      glm::vec2 box = hi - lo, mid = (lo + hi) * 0.5f;
      float aspect = sp->size_px.x / sp->size_px.y;
      glm::vec2 fit = box.x / box.y > aspect ? glm::vec2(box.y * aspect, box.y) : glm::vec2(box.x, box.x / aspect);
      lo = mid - fit * 0.5f, hi = mid + fit * 0.5f;
    }
  }

  // Output pixels per picture pixel of a picture filling the box (unfilled part included).
  float image_need(const Sprite& sp, glm::vec2 lo, glm::vec2 hi) const {
    glm::vec2 px = glm::max(sp.size_px, glm::vec2(1.0f));
    return std::max((hi.x - lo.x) * to_out.x / px.x, (hi.y - lo.y) * to_out.y / px.y);
  }

  void add_image(const GameObject& o, const UiImage& img, glm::vec2 lo, glm::vec2 hi, int canvas) {
    for (const SpritePtr& sp : img.upcoming) upcoming_seen = upcoming_seen * 31 + size_t(sp.get());
    if (!img.shown || img.color.a <= 0.0f) return;
    const Sprite* sp = img.sprite.get();
    fit_image(img, lo, hi);
    float fill = std::clamp(img.fill_amount, 0.0f, 1.0f);
    if (fill <= 0.0f || hi.x <= lo.x || hi.y <= lo.y) return;
    float need = sp ? image_need(*sp, lo, hi) : 0.0f;
    hi.x = lo.x + (hi.x - lo.x) * fill;
    Quad q = screen_quad(lo, hi);
    q.color = to_color(widget_tint(o, img.color));
    if (sp) set_rect_uv(q, *sp, 0.0f, fill);
    else q.uv[0] = q.uv[1] = q.uv[2] = q.uv[3] = {0.5f, 0.5f};
    Item item{1, canvas, uint32_t(quads.size()), 0};
    quads.push_back(q);
    if (sp) {
      item.entry = textures.request(*sp, need);
      item.picture = sp;
    }
    push(item);
    // The widget under the mouse lights up in its own shape: its picture again, added on top.
    if (&o == hovered && !pressed_now(o)) {
      Quad glow = q;
      glow.color = to_color({1.0f, 1.0f, 1.0f, kHoverGlow});
      Item lit = item;
      lit.first = uint32_t(quads.size());
      lit.additive = true;
      quads.push_back(glow);
      push(lit);
    }
  }

  static bool pressed_now(const GameObject& o) {
    auto* b = o.get<UiButton>();
    return b && b->pressed();
  }

  // A plain rectangle of one colour (screen pixels, y up).
  void add_plain(glm::vec2 lo, glm::vec2 hi, glm::vec4 colour, int canvas) {
    Quad q = screen_quad(lo, hi);
    q.color = to_color(colour);
    q.uv[0] = q.uv[1] = q.uv[2] = q.uv[3] = {0.5f, 0.5f};
    Item item{1, canvas, uint32_t(quads.size()), 0};
    quads.push_back(q);
    push(item);
  }

  // The keyboard focus: a bright frame a little outside the widget's rect.
  void add_focus_ring(const World& world, glm::vec2 lo, glm::vec2 hi, int canvas) {
    float gap = 5.0f * world.ui_scale(), w = std::max(2.0f, 3.5f * world.ui_scale());
    lo -= gap, hi += gap;
    glm::vec4 c = kFocusColour;
    add_plain({lo.x - w, lo.y - w}, {hi.x + w, lo.y}, c, canvas);
    add_plain({lo.x - w, hi.y}, {hi.x + w, hi.y + w}, c, canvas);
    add_plain({lo.x - w, lo.y}, {lo.x, hi.y}, c, canvas);
    add_plain({hi.x, lo.y}, {hi.x + w, hi.y}, c, canvas);
  }

  // How a label is rendered in its rect (output pixels): its pixel size, wrap width and alignment.
  struct LabelSize {
    int px, wrap;
    TextAlign align;
  };
  LabelSize label_size(const World& world, const UiText& t, glm::vec2 lo_out, glm::vec2 hi_out) const {
    int px = std::max(1, int(std::lround(t.used_font_size() * world.ui_scale() * to_out.y)));
    int wrap = std::max(0, int(std::floor(hi_out.x - lo_out.x)));
    auto align = t.align == UiText::Align::left ? TextAlign::left
               : t.align == UiText::Align::right ? TextAlign::right : TextAlign::center;
    return {px, wrap, align};
  }

  void add_text(World& world, const GameObject& o, const UiText& t, glm::vec2 lo, glm::vec2 hi, int canvas) {
    for (const std::string& s : t.upcoming) upcoming_seen = upcoming_seen * 31 + std::hash<std::string>{}(s);
    if (!t.shown || t.text.empty() || t.color.a <= 0.0f) return;
    lo *= to_out, hi *= to_out;
    auto [px, wrap, align] = label_size(world, t, lo, hi);
    const TextRenderer::Image* img = text.get(world.assets(), t.text, px, wrap, align);
    if (!img) return;
    float x = align == TextAlign::left ? lo.x : align == TextAlign::right ? hi.x - float(img->width)
                                                                          : (lo.x + hi.x - float(img->width)) * 0.5f;
    float top = out.y - (lo.y + hi.y) * 0.5f - float(img->height) * 0.5f;
    // Whole pixels keep the glyphs as crisp as they were rendered.
    x = std::round(x), top = std::round(top);
    Quad q;
    q.p[0] = {x, top + float(img->height)}, q.p[1] = {x + float(img->width), top + float(img->height)};
    q.p[2] = {x + float(img->width), top}, q.p[3] = {x, top};
    q.uv[0] = {0, 1}, q.uv[1] = {1, 1}, q.uv[2] = {1, 0}, q.uv[3] = {0, 0};
    q.color = to_color(widget_tint(o, t.color));
    Item item{1, canvas, uint32_t(quads.size()), 0};
    item.text = img;
    item.label = &t, item.label_px = px, item.label_wrap = wrap, item.label_align = int(align);
    quads.push_back(q);
    push(item);
  }

  // Hierarchy order; a whole interface tree takes the sorting order of its top rect.
  void collect_ui(World& world) {
    struct At {
      GameObject* o;
      bool in_canvas;
      int canvas;
    };
    std::vector<At> stack;
    upcoming_seen = 0;
    // Only widgets light up under the mouse; the focus ring shows once the keys are used.
    hovered = world.hovered_widget();
    if (hovered && !focus::is_widget(*hovered)) hovered = nullptr;
    focused = focus::shown(world) ? focus::peek(world) : nullptr;
    for (auto it = world.roots().rbegin(); it != world.roots().rend(); ++it) stack.push_back({*it, false, 0});
    while (!stack.empty()) {
      At at = stack.back();
      stack.pop_back();
      GameObject* o = at.o;
      if (!o->active()) continue;
      if (UiRect* r = o->get<UiRect>()) {
        if (!at.in_canvas) at.in_canvas = true, at.canvas = r->order;
        glm::vec2 lo, hi;
        r->screen_rect(lo, hi);
        // A dialog dims everything drawn before it.
        if (auto* m = o->get<UiModal>(); m && m->dim.a > 0.0f)
          add_plain({0.0f, 0.0f}, glm::vec2(world.screen_size()), m->dim, at.canvas);
        for (auto& c : o->components()) {
          if (auto* img = dynamic_cast<UiImage*>(c.get())) add_image(*o, *img, lo, hi, at.canvas);
          else if (auto* t = dynamic_cast<UiText*>(c.get())) add_text(world, *o, *t, lo, hi, at.canvas);
        }
        if (o == focused) add_focus_ring(world, lo, hi, at.canvas);
      }
      for (auto it = o->children().rbegin(); it != o->children().rend(); ++it)
        stack.push_back({*it, at.in_canvas, at.canvas});
    }
  }

  // ---- warming -----------------------------------------------------------------------------
  // What one activation would show, made before it shows: each inactive object under a shown
  // parent (or an inactive root, such as the holder a background load builds a scene under)
  // stands for its subtree down to the next inactive object; an inactive root's own hidden
  // children count too. Their pictures and labels are
  // readied at the sizes they will be drawn at, a few a frame within a time budget; a pass that
  // finds nothing to do is repeated only now and then (which also keeps what it readied from
  // being let go) or when the roots change, as when a load stages or shows a scene.

  struct WarmPicture {
    const Sprite* sprite;
    float need;
  };
  struct WarmLabel {
    const std::string* text;
    LabelSize size;
  };
  std::vector<WarmPicture> warm_pictures;
  std::unordered_map<const void*, size_t> warm_index;  // picture -> its place in warm_pictures
  std::vector<WarmLabel> warm_labels;
  std::vector<GameObject*> warm_stack, warm_objects;
  std::chrono::microseconds warm_budget{2000};
  long warm_frame = 0, next_warm = 0;
  size_t warm_roots = 0;
  // What the shown images and labels said they may show next, this frame and at the last pass:
  // a change (a carousel stepped) warms at once instead of after the quiet frames.
  size_t upcoming_seen = 0, upcoming_warmed = 0;

  void want_picture(const Sprite& sp, float need) {
    const void* key = sp.picture ? static_cast<const void*>(sp.picture.get()) : static_cast<const void*>(sp.source.get());
    if (!key || sp.picture) return;  // pictures in memory change as they are drawn: nothing to ready
    auto [it, added] = warm_index.try_emplace(key, warm_pictures.size());
    if (added) warm_pictures.push_back({&sp, need});
    else warm_pictures[it->second].need = std::max(warm_pictures[it->second].need, need);
  }

  // The pictures and labels of one hidden subtree. A staged scene brings its own camera.
  void gather_subtree(World& world, GameObject& top, Camera* main) {
    warm_objects.clear();
    warm_stack.assign(1, &top);
    while (!warm_stack.empty()) {
      GameObject* o = warm_stack.back();
      warm_stack.pop_back();
      warm_objects.push_back(o);
      for (auto it = o->children().rbegin(); it != o->children().rend(); ++it)
        if ((*it)->active_self()) warm_stack.push_back(*it);
    }
    Camera* cam = main;
    for (GameObject* o : warm_objects)
      if (auto* c = o->get<Camera>(); c && o->tag == "MainCamera") {
        cam = c;
        break;
      }
    glm::mat4 vp = cam ? cam->view_projection() : glm::mat4(1.0f);
    for (GameObject* o : warm_objects) {
      UiRect* r = o->get<UiRect>();
      glm::vec2 lo{0.0f}, hi{0.0f};
      if (r) r->screen_rect(lo, hi);
      for (auto& c : o->components()) {
        if (auto* sr = dynamic_cast<SpriteRenderer*>(c.get())) {
          Quad q;
          if (!cam) continue;
          if (const Sprite* pic = sprite_quad(*o, *sr, vp, q)) want_picture(*pic, sprite_need(q, *pic, sr->material.get()));
        } else if (!r) {
          continue;
        } else if (auto* img = dynamic_cast<UiImage*>(c.get())) {
          glm::vec2 ilo = lo, ihi = hi;
          fit_image(*img, ilo, ihi);
          if (img->sprite && ihi.x > ilo.x && ihi.y > ilo.y) want_picture(*img->sprite, image_need(*img->sprite, ilo, ihi));
        } else if (auto* t = dynamic_cast<UiText*>(c.get())) {
          if (!t->text.empty()) warm_labels.push_back({&t->text, label_size(world, *t, lo * to_out, hi * to_out)});
        }
      }
    }
  }

  // What a shown image or label says it may show next, at its own size.
  void gather_upcoming(World& world, GameObject& o) {
    // Most shown widgets name nothing: their rect is not worth working out.
    auto names_next = [](const std::unique_ptr<Component>& c) {
      auto* img = dynamic_cast<const UiImage*>(c.get());
      auto* t = dynamic_cast<const UiText*>(c.get());
      return (img && !img->upcoming.empty()) || (t && !t->upcoming.empty());
    };
    if (std::none_of(o.components().begin(), o.components().end(), names_next)) return;
    UiRect* r = o.get<UiRect>();
    if (!r) return;
    glm::vec2 lo{0.0f}, hi{0.0f};
    r->screen_rect(lo, hi);
    for (auto& c : o.components()) {
      if (auto* img = dynamic_cast<UiImage*>(c.get())) {
        for (const SpritePtr& sp : img->upcoming) {
          glm::vec2 ilo = lo, ihi = hi;
          fit_picture(*img, sp.get(), ilo, ihi);
          if (sp && ihi.x > ilo.x && ihi.y > ilo.y) want_picture(*sp, image_need(*sp, ilo, ihi));
        }
      } else if (auto* t = dynamic_cast<UiText*>(c.get())) {
        for (const std::string& s : t->upcoming)
          if (!s.empty()) warm_labels.push_back({&s, label_size(world, *t, lo * to_out, hi * to_out)});
      }
    }
  }

  void gather_hidden(World& world) {
    warm_pictures.clear();
    warm_index.clear();
    warm_labels.clear();
    Camera* main = world.main_camera();
    std::vector<GameObject*> stack(world.roots().rbegin(), world.roots().rend());
    while (!stack.empty()) {
      GameObject* o = stack.back();
      stack.pop_back();
      if (!o->active_self()) {
        gather_subtree(world, *o, main);
        // A hidden root is half a scene that comes back with one of its own hidden panels (the
        // gun side's back shows the menu side on its chooser): those are readied as well.
        if (!o->parent())
          for (GameObject* c : o->children())
            if (!c->active_self()) gather_subtree(world, *c, main);
        continue;
      }
      gather_upcoming(world, *o);
      for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back(*it);
    }
  }

  // Readies what the hidden subtrees show; returns how many pictures and labels it started.
  int warm(World& world) {
    constexpr long kQuietFrames = 30;  // between passes that found everything ready
    ++warm_frame;
    if (warm_frame < next_warm && world.roots().size() == warm_roots && upcoming_seen == upcoming_warmed) return 0;
    warm_roots = world.roots().size();
    upcoming_warmed = upcoming_seen;
    auto start = std::chrono::steady_clock::now();
    gather_hidden(world);
    // At least one piece of work a frame, so that warming always gets somewhere.
    int done = 0;
    bool cut = false;
    auto over = [&] {
      return done > 0 && (cut = std::chrono::steady_clock::now() - start >= warm_budget);
    };
    for (auto& w : warm_pictures) {
      if (over()) break;
      if (textures.warm(*w.sprite, w.need)) ++done;
    }
    for (auto& w : warm_labels) {
      if (cut || over()) break;
      if (text.warm(world.assets(), *w.text, w.size.px, w.size.wrap, w.size.align)) ++done;
    }
    next_warm = done > 0 || cut ? warm_frame + 1 : warm_frame + kQuietFrames;
    return done;
  }

  // ---- submitting --------------------------------------------------------------------------

  SDL_Texture* current = nullptr;
  // Together with `current`, describes the batch now held in verts and indices. Change either only
  // after flush(), or the waiting quads go out with the wrong texture or blend.
  bool current_additive = false;

  // The blend mode belongs to the SDL texture, and a texture may serve both normal and additive
  // items, so it is set for each batch.
  void flush(RenderStats& stats) {
    if (!indices.empty() && current) {
      SDL_SetTextureBlendMode(current, current_additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
      SDL_RenderGeometry(sdl, current, verts.data(), int(verts.size()), indices.data(), int(indices.size()));
      ++stats.draw_calls;
    }
    verts.clear();
    indices.clear();
  }

  // Maps picture coordinates 0..1 into the region of the texture that holds the picture, which may
  // be part of an atlas page. With base 4 the two triangles are 4, 5, 6 and 4, 6, 7, sharing the
  // diagonal.
  void append(const Quad& q, const Region& r) {
    int base = int(verts.size());
    float du = r.u1 - r.u0, dv = r.v1 - r.v0;
    for (int i = 0; i < 4; ++i)
      verts.push_back({{q.p[i].x, q.p[i].y}, q.color, {r.u0 + q.uv[i].x * du, r.v0 + q.uv[i].y * dv}});
    for (int i : {0, 1, 2, 0, 2, 3}) indices.push_back(base + i);
  }

  // SDL 2.26's software renderer overflows when a triangle's area times its texel coordinates
  // passes 2^31 (a seam across a large sprite): there, large quads go out in tiles.
  int software_tiles(const Quad& q, const Region& r) const {
    glm::vec2 e1 = q.p[1] - q.p[0], e2 = q.p[3] - q.p[0];
    // Half the cross product of two edges is the area of one triangle, for rotated quads too.
    double area = std::abs(double(e1.x) * e2.y - double(e1.y) * e2.x) * 0.5;
    double texel = 1.0;
    for (auto& uv : q.uv) {
      texel = std::max(texel, double(r.u0 + uv.x * (r.u1 - r.u0)) * r.texture_w);
      texel = std::max(texel, double(r.v0 + uv.y * (r.v1 - r.v0)) * r.texture_h);
    }
    // A 1000 by 1000 quad reaching texel 2048 has load 8 * 500000 * 2048 / 2^30 = 7.6, whose root
    // rounds up to 3. The result counts tiles per side, so n tiles cut the area by n * n.
    double load = 8.0 * area * texel / double(1 << 30);
    return load <= 1.0 ? 1 : std::min(64, int(std::ceil(std::sqrt(load))));
  }

  void append_tiled(const Quad& q, const Region& r, int n) {
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        // Neighbouring tiles compute their shared edge from the same fractions, so the corners
        // match exactly and no gap opens.
        float s0 = float(i) / n, s1 = float(i + 1) / n, t0 = float(j) / n, t1 = float(j + 1) / n;
        Quad t;
        t.color = q.color;
        const float ss[4] = {s0, s1, s1, s0}, ts[4] = {t0, t0, t1, t1};
        for (int k = 0; k < 4; ++k) t.p[k] = lerp4(q.p, ss[k], ts[k]), t.uv[k] = lerp4(q.uv, ss[k], ts[k]);
        append(t, r);
      }
  }

  // Copies the quad as it was collected, before tiling and with coordinates in the whole picture,
  // so the list does not depend on atlas layout or backend. The text is copied because the label
  // belongs to the world.
  void record_quad(const Item& item, const Quad& q) {
    DrawnQuad& d = record->emplace_back();
    if (item.picture) d.source = item.picture->source, d.picture = item.picture->picture;
    if (item.label) {
      d.text = item.label->text, d.text_px = item.label_px, d.text_wrap = item.label_wrap;
      d.text_align = item.label_align;
    }
    for (int i = 0; i < 4; ++i) d.p[i] = q.p[i], d.uv[i] = q.uv[i];
    d.color = {q.color.r, q.color.g, q.color.b, q.color.a};
    d.additive = item.additive;
  }

  void sort_items() {
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return a.layer != b.layer ? a.layer < b.layer : a.order < b.order; });
  }

  // ---- what the frame shows ------------------------------------------------------------------
  // Everything that decides the frame's pixels, folded into one number: two frames with the same
  // print draw alike. Textures whose pixels change in place (a live picture, a re-rasterised
  // sprite) count through their upload.

  uint64_t print = 0, last_print = 0;
  bool printed = false;  // last_print holds a drawn frame

  template <class T> static void fold(uint64_t& h, const T& v) {
    const auto* b = reinterpret_cast<const unsigned char*>(&v);
    for (size_t i = 0; i < sizeof v; ++i) h = (h ^ b[i]) * 0x100000001b3ull;  // FNV-1a
  }

  uint64_t frame_print(SDL_Color bg) const {
    uint64_t h = 0xcbf29ce484222325ull;
    fold(h, bg), fold(h, out);
    for (const Item& item : items) {
      const Region& r = item.text ? Region{item.text->texture, 0, 0, 1, 1, item.text->width, item.text->height}
                                  : textures.region(item.entry);
      fold(h, r), fold(h, item.layer), fold(h, item.order), fold(h, item.count), fold(h, item.additive);
      if (item.label) fold(h, std::hash<std::string>{}(item.label->text));
      for (uint32_t i = item.first; i < item.first + item.count; ++i) fold(h, quads[i]);
    }
    return h;
  }

  void submit(RenderStats& stats) {
    if (record) record->clear();
    current = nullptr;
    std::vector<SDL_Texture*> seen;
    for (const Item& item : items) {
      Region r = item.text ? Region{item.text->texture, 0, 0, 1, 1, item.text->width, item.text->height}
                           : textures.region(item.entry);
      if (!r.texture) continue;
      if (r.texture != current || item.additive != current_additive) {
        flush(stats);
        current = r.texture, current_additive = item.additive;
        if (std::find(seen.begin(), seen.end(), r.texture) == seen.end()) seen.push_back(r.texture);
      }
      for (uint32_t i = item.first; i < item.first + item.count; ++i) {
        int n = software ? software_tiles(quads[i], r) : 1;
        if (n > 1) append_tiled(quads[i], r, n);
        else append(quads[i], r);
        if (record) record_quad(item, quads[i]);
      }
      stats.quads += int(item.count);
    }
    flush(stats);
    stats.textures = int(seen.size());
  }
};

// The browser build has no threads: a picture is rasterised again in the frame that needs it.
Renderer::Renderer(Window& window) : Renderer(window, !window.headless() && !in_browser()) {}

Renderer::Renderer(Window& window, bool background_rasters) {
  if (window.sdl_renderer()) impl_ = std::make_unique<Impl>(window, background_rasters);
  else log_error("the renderer needs an open window");
}

// Defined here because unique_ptr needs the complete Impl to destroy it, and the header only
// declares it.
Renderer::~Renderer() = default;

bool Renderer::software() const { return impl_ && impl_->software; }

bool Renderer::busy() const { return impl_ && (impl_->textures.pending() > 0 || impl_->next_warm <= impl_->warm_frame + 1); }

void Renderer::set_warm_budget(std::chrono::microseconds budget) {
  if (impl_) impl_->warm_budget = budget;
}

void Renderer::record_draws(std::vector<DrawnQuad>* out) {
  if (impl_) impl_->record = out;
}

glm::ivec2 Renderer::texture_size(const Sprite& s) const { return impl_ ? impl_->textures.held_size(s) : glm::ivec2(0); }

namespace {
// Runs one drawing moment on every component of the camera's object.
void camera_moment(Camera* cam, void (Component::*moment)()) {
  if (!cam) return;
  GameObject& o = cam->object();
  for (size_t i = 0; i < o.components().size(); ++i) (o.components()[i].get()->*moment)();
}
}  // namespace

bool Renderer::draw(World& world, bool only_if_changed) {
  if (!impl_) return false;
  Impl& m = *impl_;
  stats_ = {};
  m.last_world = &world;
  m.out = glm::vec2(glm::max(m.window.size(), glm::ivec2(1)));
  m.to_out = m.out / glm::vec2(glm::max(world.screen_size(), glm::ivec2(1)));
  m.textures.begin_frame();
  m.quads.clear();
  m.items.clear();

  Camera* cam = world.main_camera();
  camera_moment(cam, &Component::on_pre_cull);
  camera_moment(cam, &Component::on_pre_render);
  glm::vec4 bg = cam ? cam->background : glm::vec4(0, 0, 0, 1);
  SDL_Color c = to_color(bg);
  c.a = 255;
  if (cam && cam->orthographic_size > 0.0f)
    world.assets().set_raster_scale(m.out.y / (2.0f * cam->orthographic_size));

  m.collect_world(world);
  m.collect_ui(world);
  m.textures.resolve();
  m.sort_items();
  m.print = m.frame_print(c);
  stats_.unchanged = only_if_changed && m.printed && m.print == m.last_print && m.textures.rasterised() == 0;
  if (!stats_.unchanged) {
    m.drawn_at = m.window.presents();
    m.last_print = m.print, m.printed = true;
    SDL_SetRenderDrawColor(m.sdl, c.r, c.g, c.b, 255);
    SDL_RenderClear(m.sdl);
    m.submit(stats_);
  }
  stats_.warmed = m.warm(world);
  camera_moment(cam, &Component::on_post_render);
  stats_.rasterised = m.textures.rasterised();
  stats_.from_disk = m.textures.from_disk();
  stats_.pending = m.textures.pending();
  m.textures.end_frame();
  m.text.end_frame();
  return !stats_.unchanged;
}

PicturePtr Renderer::read_frame() {
  if (!impl_) return nullptr;
  Impl& m = *impl_;
  // After a present the back buffer is undefined: draw the same frame again to read it.
  if (m.last_world && m.drawn_at != m.window.presents()) draw(*m.last_world);
  glm::ivec2 size = m.window.size();
  auto pic = std::make_shared<Picture>(size.x, size.y);
  if (SDL_RenderReadPixels(m.sdl, nullptr, SDL_PIXELFORMAT_RGBA32, pic->rgba.data(), size.x * 4) != 0) {
    log_error(std::string("cannot read the frame back: ") + SDL_GetError());
    return nullptr;
  }
  return pic;
}

bool Renderer::screenshot(const std::filesystem::path& file) {
  PicturePtr pic = read_frame();
  if (!pic) return false;
  std::string error;
  if (!save_png(*pic, file.string(), error)) {
    log_error("screenshot: " + error);
    return false;
  }
  return true;
}

void Renderer::finish() {
  if (!impl_) return;
  Uint32 pixel = 0;
  SDL_Rect one{0, 0, 1, 1};
  SDL_RenderReadPixels(impl_->sdl, &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
}

void Renderer::finish_disk_writes() {
  if (impl_) impl_->textures.finish_disk_writes();
}

}  // namespace engine::platform
