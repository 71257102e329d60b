/*
 * Draws text into white textures, one for each combination of text, size, wrap width and
 * alignment. A request is looked up in the cache first; a miss opens the font at that size, splits
 * the text into lines, draws them onto one surface and uploads it. Each use stamps the label with
 * the frame counter, and end_frame advances that counter and drops labels by age. The font file is
 * read on first need, and an empty font_bytes_ stands for having no font.
 */
#include "engine/platform/text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/assets.h"
#include "engine/frame_work.h"
#include "engine/log.h"

namespace engine::platform {
namespace {
constexpr const char* kFont = "fonts/DejaVuSans";
constexpr long kKeepFrames = 120;  // a label unused this long gives its texture back
constexpr size_t kMaxEntries = 256;

// Gives at least one piece, and empty ones between neighbouring separators: "a\n\nb" becomes "a",
// "", "b", so a blank line keeps its height in the label.
std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> out(1);
  for (char ch : text) {
    if (ch == sep) out.emplace_back();
    else out.back() += ch;
  }
  return out;
}

int text_width(TTF_Font* font, const std::string& s) {
  int w = 0, h = 0;
  if (s.empty() || TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0;
  return w;
}

// Greedy word wrap; a word wider than the line stays whole on its own line.
std::vector<std::string> wrap(TTF_Font* font, const std::string& paragraph, int width) {
  if (width <= 0 || text_width(font, paragraph) <= width) return {paragraph};
  std::vector<std::string> lines;
  std::string line;
  for (auto& word : split(paragraph, ' ')) {
    // An empty line takes the word without a space before it, so a wrapped paragraph loses its
    // leading spaces.
    std::string candidate = line.empty() ? word : line + " " + word;
    if (!line.empty() && text_width(font, candidate) > width) {
      lines.push_back(line);
      line = word;
    } else {
      line = candidate;
    }
  }
  lines.push_back(line);
  return lines;
}
}  // namespace

TextRenderer::TextRenderer(SDL_Renderer* renderer) : renderer_(renderer) {}

TextRenderer::~TextRenderer() {
  // Textures belong to the renderer, so this must run while the renderer still exists; fonts must
  // be closed before TTF_Quit.
  for (auto& [k, e] : cache_) SDL_DestroyTexture(e.image.texture);
  for (auto& [px, f] : fonts_) TTF_CloseFont(f);
  if (ttf_) TTF_Quit();
}

bool TextRenderer::load_font(Assets& assets) {
  // The file is tried once. Later calls answer from the bytes held, so a missing font is logged a
  // single time, not on each label.
  if (font_tried_) return !font_bytes_.empty();
  font_tried_ = true;
  auto file = assets.resolve(kFont, {".ttf"});
  std::ifstream in;
  if (file) in.open(*file, std::ios::binary);
  if (!file || !in) {
    log_error(std::string("no font: ") + kFont + ".ttf is missing from the asset folder; text labels are not drawn");
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  font_bytes_ = ss.str();
  font_file_ = file->string();
  if (TTF_Init() != 0) {
    log_error(std::string("cannot start SDL2_ttf: ") + TTF_GetError());
    font_bytes_.clear();
    return false;
  }
  ttf_ = true;
  return true;
}

TTF_Font* TextRenderer::font(Assets& assets, int px) {
  if (!load_font(assets)) return nullptr;
  px = std::clamp(px, 1, 512);
  // Looked up after the clamp, so sizes 512 and 600 share one font.
  if (auto it = fonts_.find(px); it != fonts_.end()) return it->second;
  // The stream reads font_bytes_ in place, without a copy. The 1 passed to TTF_OpenFontRW hands
  // the stream over, so it is closed there even when opening fails.
  SDL_RWops* rw = SDL_RWFromConstMem(font_bytes_.data(), int(font_bytes_.size()));
  TTF_Font* f = rw ? TTF_OpenFontRW(rw, 1, px) : nullptr;
  if (!f) {
    log_error(font_file_ + ": does not load as a font: " + TTF_GetError());
    font_bytes_.clear();
    return nullptr;
  }
  TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  fonts_[px] = f;
  return f;
}

const TextRenderer::Image* TextRenderer::get(Assets& assets, const std::string& text, int px, int wrap_width, TextAlign align) {
  if (text.empty()) return nullptr;
  Key key{text, px, wrap_width, int(align)};
  if (auto it = cache_.find(key); it != cache_.end()) {
    it->second.last_used = frame_;
    return it->second.image.texture ? &it->second.image : nullptr;
  }
  TTF_Font* f = font(assets, px);
  if (!f) return nullptr;
  note_frame_work(FrameWork::text, text);

  std::vector<std::string> lines;
  for (auto& paragraph : split(text, '\n'))
    for (auto& l : wrap(f, paragraph, wrap_width)) lines.push_back(l);
  int skip = TTF_FontLineSkip(f), width = 0;
  // The block is as wide as its widest line, which the alignment below is measured against.
  for (auto& l : lines) width = std::max(width, text_width(f, l));
  int height = skip * int(lines.size());

  Entry entry;
  entry.last_used = frame_;
  if (width > 0 && height > 0) {
    SDL_Surface* block = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (block) {
      SDL_FillRect(block, nullptr, 0);
      for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        SDL_Surface* s = TTF_RenderUTF8_Blended(f, lines[i].c_str(), SDL_Color{255, 255, 255, 255});
        if (!s) continue;
        // In a block 100 wide, a line of 60 starts at 0, 20 or 40 for left, center and right.
        int x = align == TextAlign::left ? 0 : align == TextAlign::right ? width - s->w : (width - s->w) / 2;
        SDL_Rect at{x, int(i) * skip, s->w, s->h};
        // Copies colour and alpha as they are; blending onto the clear block would darken the soft
        // glyph edges.
        SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(s, nullptr, block, &at);
        SDL_FreeSurface(s);
      }
      entry.image.texture = SDL_CreateTextureFromSurface(renderer_, block);
      SDL_FreeSurface(block);
      if (entry.image.texture) {
        SDL_SetTextureBlendMode(entry.image.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(entry.image.texture, SDL_ScaleModeLinear);
        entry.image.width = width;
        entry.image.height = height;
      }
    }
  }
  // Stored even without a texture, so text that has no width is not laid out again on each call.
  // Map nodes do not move, so the pointer survives later insertions.
  auto& slot = cache_[key] = entry;
  return slot.image.texture ? &slot.image : nullptr;
}

bool TextRenderer::warm(Assets& assets, const std::string& text, int px, int wrap_width, TextAlign align) {
  if (text.empty() || (font_tried_ && font_bytes_.empty())) return false;  // nothing to make it with
  // Checked here because get does not tell a label it found from one it made.
  if (auto it = cache_.find(Key{text, px, wrap_width, int(align)}); it != cache_.end()) {
    it->second.last_used = frame_;
    return false;
  }
  get(assets, text, px, wrap_width, align);
  return true;
}

void TextRenderer::end_frame() {
  ++frame_;
  // Sweeps every 30 frames, or at once when over the limit: a label last used in frame 10 passes
  // its 120 frames at 131 and goes at 150.
  if (frame_ % 30 != 0 && cache_.size() <= kMaxEntries) return;
  std::vector<std::pair<long, Key>> by_age;
  for (auto it = cache_.begin(); it != cache_.end();) {
    if (frame_ - it->second.last_used > kKeepFrames) {
      SDL_DestroyTexture(it->second.image.texture);
      it = cache_.erase(it);
    } else {
      by_age.emplace_back(it->second.last_used, it->first);
      ++it;
    }
  }
  if (cache_.size() <= kMaxEntries) return;
  std::sort(by_age.begin(), by_age.end());
  // Oldest first, and just the excess: of 260 labels the first 4 are candidates.
  for (size_t i = 0; i + kMaxEntries < by_age.size(); ++i) {
    auto it = cache_.find(by_age[i].second);
    if (it->second.last_used == frame_ - 1) break;  // still on screen: keep what is drawn
    SDL_DestroyTexture(it->second.image.texture);
    cache_.erase(it);
  }
}

}  // namespace engine::platform
