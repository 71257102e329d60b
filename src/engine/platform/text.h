#pragma once
// Inside the renderer: text labels drawn with SDL2_ttf (DejaVu Sans from the asset folder), laid
// out in lines (newlines, and word wrap at a width) and kept as textures while they are in use.
#include <list>
#include <map>
#include <memory>
#include <string>
#include <tuple>

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace engine {
class Assets;
}

namespace engine::platform {

enum class TextAlign { left, center, right };

class TextRenderer {
 public:
  explicit TextRenderer(SDL_Renderer* renderer);
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  struct Image {
    SDL_Texture* texture = nullptr;  // white glyphs on transparent: colour comes from the vertices
    int width = 0, height = 0;
  };
  // The text at `pixel_size` (the font comes from the first asset folders asked), wrapped at `wrap_width` pixels (0: newlines only). Null when there is
  // nothing to draw or no font. Valid until end_frame.
  const Image* get(Assets& assets, const std::string& text, int pixel_size, int wrap_width, TextAlign align);
  // Makes the label's texture ahead of its first draw, and keeps a made one from being let go.
  // True when it had to be made now.
  bool warm(Assets& assets, const std::string& text, int pixel_size, int wrap_width, TextAlign align);
  // Lets textures unused for a while go.
  void end_frame();
  bool has_font() const { return !font_bytes_.empty(); }

 private:
  using Key = std::tuple<std::string, int, int, int>;
  struct Entry {
    Image image;
    long last_used = 0;
  };
  TTF_Font* font(Assets& assets, int pixel_size);
  bool load_font(Assets& assets);

  SDL_Renderer* renderer_;
  std::string font_bytes_, font_file_;
  bool font_tried_ = false, ttf_ = false;
  std::map<int, TTF_Font*> fonts_;
  std::map<Key, Entry> cache_;
  long frame_ = 0;
};

}  // namespace engine::platform
