// Sprites from files: SVG (kept as text and rasterised at the size the screen needs) and PNG
// (decoded once), the placeholder for pictures that could not be had, pictures in memory, and
// how sprite fields read from data.
#include <SDL.h>
#include <SDL_image.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "engine/field_codec.h"
#include "engine/internal/json_field.h"
#include "engine/internal/json_text.h"
#include "engine/internal/load_context.h"
#include "engine/internal/media_cache.h"
#include "engine/log.h"
#include "engine/picture.h"
#include "engine/platform/shared_library.h"
#include "engine/platform/sprite_source.h"
#include "engine/render.h"

namespace engine {

// ---- pictures ------------------------------------------------------------------------------

uint32_t Picture::pixel(int x, int y) const {
  // Pixels lie row after row, four bytes each, so (3, 2) in a picture 10 wide starts at byte (2 *
  // 10 + 3) * 4 = 92. Nothing checks the range: x and y must lie inside the picture. The product
  // is taken in size_t so that large pictures do not overflow int.
  const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Takes red from the top byte, the order pixel() returns, whatever the machine's endianness. The
// picture's version is left alone, and TextureCache::upload_live compares it to decide whether
// changed pixels go to the texture.
void Picture::set_pixel(int x, int y, uint32_t c) {
  uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
  p[0] = uint8_t(c >> 24), p[1] = uint8_t(c >> 16), p[2] = uint8_t(c >> 8), p[3] = uint8_t(c);
}

namespace {
// SDL keeps one shared description per pixel format, made by the first thread that needs it and
// freed when the last surface using it goes. The formats pictures are decoded and rasterised in
// are made here, at start-up on the main thread, and never freed: the decoding workers then only
// share descriptions finished before any of them started.
constexpr Uint32 kKeptFormats[] = {SDL_PIXELFORMAT_RGBA32, SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGBA8888,
                                   SDL_PIXELFORMAT_BGRA8888, SDL_PIXELFORMAT_RGB24,    SDL_PIXELFORMAT_BGR24,
                                   SDL_PIXELFORMAT_RGB888,   SDL_PIXELFORMAT_BGR888,   SDL_PIXELFORMAT_INDEX8};
// Held here for the life of the program (and so the leak checker sees who holds them).
[[gnu::used]] SDL_PixelFormat* g_kept_formats[std::size(kKeptFormats)];
[[gnu::used]] const bool g_formats_kept = [] {
  for (size_t i = 0; i < std::size(kKeptFormats); ++i) g_kept_formats[i] = SDL_AllocFormat(kKeptFormats[i]);
  return true;
}();

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Copies the pixels out, so the caller keeps ownership of `raw`, which is dereferenced at once and
// must not be null.
PicturePtr picture_from_surface(SDL_Surface* raw, std::string& error) {
  // The smart pointer holds only a converted copy; a surface already in RGBA32 is read in place.
  // RGBA32 means the byte order R, G, B, A on any platform, which is how Picture stores pixels.
  Surface s(raw->format->format == SDL_PIXELFORMAT_RGBA32 ? nullptr
                                                          : SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0));
  SDL_Surface* src = s ? s.get() : raw;
  // A failed conversion leaves `s` null and `src` back at the unconverted surface, so this one
  // test catches it.
  if (src->format->format != SDL_PIXELFORMAT_RGBA32) return error = SDL_GetError(), nullptr;
  auto pic = std::make_shared<Picture>(src->w, src->h);
  SDL_LockSurface(src);
  // Goes row by row because SDL may pad its rows: the pitch can exceed width * 4, while Picture
  // has no padding.
  for (int y = 0; y < src->h; ++y)
    std::memcpy(&pic->rgba[size_t(y) * size_t(src->w) * 4], static_cast<uint8_t*>(src->pixels) + y * src->pitch,
                size_t(src->w) * 4);
  SDL_UnlockSurface(src);
  return pic;
}

// A surface viewing the picture's pixels (no copy); lives no longer than the picture.
Surface surface_view(const Picture& p) {
  // SDL does not free pixels it was handed this way, so dropping the surface leaves the picture
  // intact.
  return Surface(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(p.rgba.data()), p.width, p.height, 32,
                                                    p.width * 4, SDL_PIXELFORMAT_RGBA32));
}

// SDL_RWops that appends what is written to a string.
SDL_RWops* string_writer(std::string& out) {
  // The stream holds a bare pointer to `out`, so the string must outlive it.
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) return nullptr;
  rw->hidden.unknown.data1 = &out;
  rw->size = [](SDL_RWops* c) -> Sint64 { return Sint64(static_cast<std::string*>(c->hidden.unknown.data1)->size()); };
  // Writes only append, so the position is always the end: any seek, and thus SDL_RWtell, answers
  // with the present length.
  rw->seek = [](SDL_RWops* c, Sint64, int) -> Sint64 {
    return Sint64(static_cast<std::string*>(c->hidden.unknown.data1)->size());
  };
  rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
  // SDL2 expects the number of objects written here, not bytes; less than `n` would count as a
  // failed write.
  rw->write = [](SDL_RWops* c, const void* data, size_t size, size_t n) -> size_t {
    static_cast<std::string*>(c->hidden.unknown.data1)->append(static_cast<const char*>(data), size * n);
    return n;
  };
  rw->close = [](SDL_RWops* c) -> int {
    SDL_FreeRW(c);
    return 0;
  };
  return rw;
}
}  // namespace

namespace {
// SDL_image's calls. The desktop build opens the library at the first picture that needs it: with
// it come the TIFF, WebP and JPEG decoders and their libraries, which a start that finds every
// raster on disk never uses. The browser build links it.
struct ImageLib {
  decltype(&::IMG_Load_RW) load = nullptr;
  decltype(&::IMG_LoadSizedSVG_RW) load_sized_svg = nullptr;
  decltype(&::IMG_SavePNG_RW) save_png = nullptr;
  std::string error;  // why pictures cannot be read or written; empty when every call was found
};

const ImageLib& image_lib() {
  static const ImageLib lib = [] {
    ImageLib l;
#ifdef __EMSCRIPTEN__
    l.load = &::IMG_Load_RW, l.load_sized_svg = &::IMG_LoadSizedSVG_RW, l.save_png = &::IMG_SavePNG_RW;
#else
    platform::SharedLibrary so("SDL_image", {"libSDL2_image-2.0.so.0"});
    so.find(l.load, "IMG_Load_RW");
    so.find(l.load_sized_svg, "IMG_LoadSizedSVG_RW");
    so.find(l.save_png, "IMG_SavePNG_RW");
    l.error = so.error();
#endif
    return l;
  }();
  return lib;
}
}  // namespace

glm::ivec2 covering_size(glm::ivec2 size, glm::ivec2 cover) {
  if (cover.x <= 0 || cover.y <= 0 || size.x <= 0 || size.y <= 0) return size;
  double s = std::max(double(cover.x) / size.x, double(cover.y) / size.y);
  if (s >= 1.0) return size;
  return glm::max(glm::ivec2(1), glm::min(size, glm::ivec2(int(std::ceil(size.x * s - 1e-9)), int(std::ceil(size.y * s - 1e-9)))));
}

namespace {
// Source rows are made RGBA this many at a time: the shrink never holds a second full-size copy.
constexpr int kShrinkRows = 16;

// Converts `n` rows of `src` from row `y` into RGBA in `out`; false when SDL cannot.
bool rgba_rows(SDL_Surface* src, int y, int n, std::vector<uint8_t>& out) {
  const int w = src->w;
  out.resize(size_t(w) * size_t(n) * 4);
  const auto* first = static_cast<const uint8_t*>(src->pixels) + size_t(y) * size_t(src->pitch);
  if (src->format->format != SDL_PIXELFORMAT_INDEX8)
    return SDL_ConvertPixels(w, n, src->format->format, first, src->pitch, SDL_PIXELFORMAT_RGBA32, out.data(), w * 4) == 0;
  const SDL_Palette* pal = src->format->palette;
  Uint32 key = 0;
  bool keyed = SDL_GetColorKey(src, &key) == 0;
  for (int r = 0; r < n; ++r)
    for (int x = 0; x < w; ++x) {
      unsigned i = first[size_t(r) * size_t(src->pitch) + size_t(x)];
      SDL_Color c = pal && int(i) < pal->ncolors ? pal->colors[i] : SDL_Color{0, 0, 0, 255};
      uint8_t* d = &out[(size_t(r) * size_t(w) + size_t(x)) * 4];
      d[0] = c.r, d[1] = c.g, d[2] = c.b, d[3] = keyed && i == key ? 0 : c.a;
    }
  return true;
}

// `src` shrunk to `to` (no larger than it): every output pixel is the average of the source
// pixels it takes in, weighted by their alpha so transparent ones lend no colour.
PicturePtr shrink_surface(SDL_Surface* raw, glm::ivec2 to, std::string& error) {
  // Formats the row converter cannot read (other palettes, colour keys) are made RGBA whole.
  Surface whole;
  bool rows_ok = raw->format->format == SDL_PIXELFORMAT_INDEX8 ||
                 (!SDL_ISPIXELFORMAT_INDEXED(raw->format->format) && !SDL_HasColorKey(raw));
  if (!rows_ok) {
    whole.reset(SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0));
    if (!whole) return error = SDL_GetError(), nullptr;
  }
  SDL_Surface* src = whole ? whole.get() : raw;
  const int W = src->w, H = src->h;
  auto pic = std::make_shared<Picture>(to.x, to.y);
  std::vector<int> col(static_cast<size_t>(W));  // the output column each source column falls in
  for (int x = 0; x < W; ++x) col[size_t(x)] = int(int64_t(x) * to.x / W);
  std::vector<uint64_t> sum(size_t(to.x) * 4);
  std::vector<uint32_t> count(size_t(to.x));
  std::vector<uint8_t> rows;
  SDL_LockSurface(src);
  bool ok = true;
  for (int oy = 0; oy < to.y && ok; ++oy) {
    int y0 = int(int64_t(oy) * H / to.y), y1 = int(int64_t(oy + 1) * H / to.y);
    std::fill(sum.begin(), sum.end(), 0);
    std::fill(count.begin(), count.end(), 0);
    for (int y = y0; y < y1 && ok; y += kShrinkRows) {
      int n = std::min(kShrinkRows, y1 - y);
      if (!(ok = rgba_rows(src, y, n, rows))) break;
      for (int r = 0; r < n; ++r)
        for (int x = 0; x < W; ++x) {
          const uint8_t* p = &rows[(size_t(r) * size_t(W) + size_t(x)) * 4];
          uint64_t* s4 = &sum[size_t(col[size_t(x)]) * 4];
          s4[0] += uint64_t(p[0]) * p[3], s4[1] += uint64_t(p[1]) * p[3], s4[2] += uint64_t(p[2]) * p[3], s4[3] += p[3];
          ++count[size_t(col[size_t(x)])];
        }
    }
    uint8_t* out = &pic->rgba[size_t(oy) * size_t(to.x) * 4];
    for (int ox = 0; ox < to.x; ++ox) {
      const uint64_t* s4 = &sum[size_t(ox) * 4];
      uint64_t a = s4[3], n = std::max<uint64_t>(1, count[size_t(ox)]);
      for (int c = 0; c < 3; ++c) out[ox * 4 + c] = a ? uint8_t((s4[c] + a / 2) / a) : 0;
      out[ox * 4 + 3] = uint8_t((a + n / 2) / n);
    }
  }
  SDL_UnlockSurface(src);
  if (!ok) return error = SDL_GetError(), nullptr;
  return pic;
}
}  // namespace

PicturePtr decode_picture(std::string_view bytes, std::string& error, glm::ivec2 cover, glm::ivec2* decoded) {
  const ImageLib& img = image_lib();
  if (!img.error.empty()) return error = img.error, nullptr;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
  if (!rw) return error = SDL_GetError(), nullptr;
  Surface s(img.load(rw, 1));
  if (!s) return error = std::string("does not decode: ") + IMG_GetError(), nullptr;
  glm::ivec2 size{s->w, s->h};
  if (decoded) *decoded = size;
  glm::ivec2 to = covering_size(size, cover);
  return to == size ? picture_from_surface(s.get(), error) : shrink_surface(s.get(), to, error);
}

std::string encode_png(const Picture& p, std::string& error) {
  const ImageLib& img = image_lib();
  if (!img.error.empty()) return error = img.error, std::string();
  Surface view = surface_view(p);
  if (!view) return error = SDL_GetError(), std::string();
  std::string out;
  SDL_RWops* rw = string_writer(out);
  if (!rw || img.save_png(view.get(), rw, 1) != 0) {
    error = std::string("PNG encoding failed: ") + IMG_GetError();
    return {};
  }
  return out;
}

namespace {
// Empty when the whole of `bytes` reached the file, else why not.
std::string write_bytes(const std::filesystem::path& file, const std::string& bytes) {
  errno = 0;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  out.close();  // a full disk often shows only when the last block is flushed
  if (!out.fail()) return {};
  return errno ? std::strerror(errno) : "write failed";
}

// The whole file or none: written beside the target and renamed over it, so a full disk never
// leaves half a picture under the target's name. A target that is no regular file (a device, a
// pipe) cannot be replaced and is written in place.
bool write_whole_file(const std::filesystem::path& file, const std::string& bytes, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path target = fs::weakly_canonical(file, ec);  // replace a linked file, not the link
  if (ec) target = file;
  auto kind = fs::status(target, ec).type();
  std::string why;
  if (kind != fs::file_type::not_found && kind != fs::file_type::regular) {
    why = write_bytes(target, bytes);
  } else {
    fs::path temp = target;
    temp += ".part-" + std::to_string(::getpid());
    why = write_bytes(temp, bytes);
    if (why.empty()) fs::rename(temp, target, ec);
    if (why.empty() && ec) why = ec.message();
    if (!why.empty()) fs::remove(temp, ec);
  }
  if (!why.empty()) error = file.string() + ": cannot write: " + why;
  return why.empty();
}
}  // namespace

bool save_png(const Picture& p, const std::string& file, std::string& error) {
  std::string bytes = encode_png(p, error);
  return !bytes.empty() && write_whole_file(file, bytes, error);
}

SpritePtr make_sprite(PicturePtr picture, glm::vec2 pivot, float ppu) {
  auto s = std::make_shared<Sprite>();
  s->size_px = picture ? glm::vec2(picture->width, picture->height) : glm::vec2(0.0f);
  s->pivot = pivot;
  // Zero, negative values and NaN all fail the comparison and fall back to 100.
  s->pixels_per_unit = ppu > 0.0f ? ppu : 100.0f;
  s->picture = std::move(picture);
  return s;
}

// ---- SVG -----------------------------------------------------------------------------------

PicturePtr rasterise_svg(std::string_view text, int width, std::string& error) {
  const ImageLib& img = image_lib();
  if (!img.error.empty()) return error = img.error, nullptr;
  SDL_RWops* rw = SDL_RWFromConstMem(text.data(), int(text.size()));
  if (!rw) return error = SDL_GetError(), nullptr;
  Surface s(img.load_sized_svg(rw, std::max(1, width), 0));
  SDL_RWclose(rw);
  if (!s) return error = std::string("does not decode as SVG: ") + IMG_GetError(), nullptr;
  return picture_from_surface(s.get(), error);
}

namespace {
// The value of attribute `name` in a tag's text, or empty.
std::string_view attribute(std::string_view tag, std::string_view name) {
  // A plain search also finds the name inside longer ones, so a hit counts only after whitespace
  // and before an equals sign: looking for "width" passes over the end of stroke-width="2" and
  // searches on.
  for (size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
    bool starts = at > 0 && std::isspace(static_cast<unsigned char>(tag[at - 1]));
    size_t eq = tag.find_first_not_of(" \t\r\n", at + name.size());
    if (!starts || eq == std::string_view::npos || tag[eq] != '=') continue;
    size_t q = tag.find_first_not_of(" \t\r\n", eq + 1);
    if (q == std::string_view::npos || (tag[q] != '"' && tag[q] != '\'')) continue;
    // The value ends at the kind of quote that opened it, so the other kind may occur inside. The
    // result is a view into `tag` and valid only as long as that text.
    size_t end = tag.find(tag[q], q + 1);
    if (end == std::string_view::npos) return {};
    return tag.substr(q + 1, end - q - 1);
  }
  return {};
}

// A length in pixels at 96 dpi (the rasteriser's own conversion); false for percentages.
bool length_px(std::string_view v, float& out) {
  std::string s(v);
  char* end = nullptr;
  float n = std::strtof(s.c_str(), &end);
  if (end == s.c_str() || !(n > 0.0f)) return false;
  std::string unit(end);
  while (!unit.empty() && std::isspace(static_cast<unsigned char>(unit.back()))) unit.pop_back();
  const float dpi = 96.0f;
  if (unit.empty() || unit == "px") out = n;
  else if (unit == "pt") out = n * dpi / 72.0f;
  else if (unit == "pc") out = n * dpi / 6.0f;
  else if (unit == "mm") out = n * dpi / 25.4f;
  else if (unit == "cm") out = n * dpi / 2.54f;
  else if (unit == "in") out = n * dpi;
  else return false;
  return true;
}

// The name of the document's root element, past the XML declaration, comments and a doctype;
// empty when there is none.
std::string_view root_element(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  for (size_t at = 0;;) {
    at = text.find_first_not_of(" \t\r\n", at);
    if (at == std::string_view::npos || text[at] != '<') return {};
    std::string_view rest = text.substr(at);
    size_t end = std::string_view::npos;
    if (rest.starts_with("<?")) {
      end = rest.find("?>");
      if (end != std::string_view::npos) end += 2;
    } else if (rest.starts_with("<!--")) {
      end = rest.find("-->", 4);
      if (end != std::string_view::npos) end += 3;
    } else if (rest.starts_with("<!")) {
      // A doctype's internal subset may hold '>' of its own.
      size_t open = rest.find('['), close = rest.find('>');
      if (open < close) close = rest.find('>', rest.find(']', open));
      end = close == std::string_view::npos ? close : close + 1;
    } else {
      size_t name_end = rest.find_first_of(" \t\r\n/>", 1);
      return rest.substr(1, (name_end == std::string_view::npos ? rest.size() : name_end) - 1);
    }
    if (end == std::string_view::npos) return {};
    at += end;
  }
}

// The root's data-raster-scale attribute: 1 when there is none, false for a value outside (0, 1].
bool raster_scale_hint(std::string_view text, float& scale, std::string& error) {
  scale = 1.0f;
  size_t open = text.find("<svg");
  size_t close = open == std::string_view::npos ? open : text.find('>', open);
  if (close == std::string_view::npos) return true;
  std::string value(attribute(text.substr(open, close - open), "data-raster-scale"));
  if (value.empty()) return true;
  char* end = nullptr;
  float v = std::strtof(value.c_str(), &end);
  while (end && std::isspace(static_cast<unsigned char>(*end))) ++end;
  if (end == value.c_str() || *end != '\0' || !(v > 0.0f && v <= 1.0f))
    return error = "data-raster-scale \"" + value + "\" is not a number in (0, 1]", false;
  scale = v;
  return true;
}
}  // namespace

bool svg_natural_size(std::string_view text, glm::vec2& size) {
  size_t open = text.find("<svg");
  if (open == std::string_view::npos) return false;
  size_t close = text.find('>', open);
  if (close == std::string_view::npos) return false;
  std::string_view tag = text.substr(open, close - open);
  float w = 0, h = 0;
  // Both lengths must be usable. With width="100%" height="100%" viewBox="0 0 48 24" this test
  // fails and the size becomes 48 by 24.
  if (length_px(attribute(tag, "width"), w) && length_px(attribute(tag, "height"), h)) {
    size = {w, h};
    return true;
  }
  std::istringstream box{std::string(attribute(tag, "viewBox"))};
  float x, y;
  if (box >> x >> y >> w >> h && w > 0 && h > 0) {
    size = {w, h};
    return true;
  }
  return false;
}

int raster_height(glm::vec2 natural, int width) {
  // 300 by 200 at width 100 gives lround(66.67) = 67. The lower bounds avoid a division by zero
  // and a raster without rows.
  return std::max(1, int(std::lround(natural.y * float(width) / std::max(natural.x, 1e-3f))));
}

namespace {
// The root element with its size and view replaced: the part of the picture that lands on rows
// y0 .. y0 + rows of a raster `width` pixels wide.
std::string with_view(std::string_view text, glm::vec2 natural, int width, int y0, int rows) {
  size_t open = text.find("<svg"), close = open == std::string_view::npos ? open : text.find('>', open);
  if (close == std::string_view::npos) return std::string(text);
  std::string_view tag = text.substr(open, close - open);
  // Without a usable viewBox one user unit is one natural pixel, so the view starts as the whole
  // natural size.
  float vb[4] = {0, 0, natural.x, natural.y};
  {
    std::istringstream box{std::string(attribute(tag, "viewBox"))};
    float x, y, w, h;
    if (box >> x >> y >> w >> h && w > 0 && h > 0) vb[0] = x, vb[1] = y, vb[2] = w, vb[3] = h;
  }
  std::string out(text.substr(0, open));
  out += "<svg";
  // Keep every attribute but the four that place the picture.
  for (size_t i = 4; i < tag.size();) {
    while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
    size_t name_end = i;
    while (name_end < tag.size() && tag[name_end] != '=' && !std::isspace(static_cast<unsigned char>(tag[name_end])) &&
           tag[name_end] != '/')
      ++name_end;
    // A stray '=' or '/' gives an empty name; stepping over it keeps the loop moving.
    if (name_end == i) {
      ++i;
      continue;
    }
    std::string_view name = tag.substr(i, name_end - i);
    size_t q = tag.find_first_of("\"'", name_end);
    size_t end = q == std::string_view::npos ? std::string_view::npos : tag.find(tag[q], q + 1);
    if (end == std::string_view::npos) break;
    if (name != "width" && name != "height" && name != "viewBox" && name != "preserveAspectRatio")
      out.append(" ").append(tag.substr(i, end + 1 - i));
    i = end + 1;
  }
  // With viewBox 0 0 100 50 at width 1000 a pixel is 0.1 units, so y0 = 200 and rows = 100 give
  // the view 0 20 100 10, drawn 1000 by 100.
  float units_per_px = vb[2] / float(width);
  char placed[160];
  // Nine significant digits reproduce a float exactly, so a band's edge does not shift on its way
  // through text.
  std::snprintf(placed, sizeof placed, " width=\"%d\" height=\"%d\" viewBox=\"%.9g %.9g %.9g %.9g\" preserveAspectRatio=\"none\"",
                width, rows, double(vb[0]), double(vb[1] + float(y0) * units_per_px), double(vb[2]),
                double(float(rows) * units_per_px));
  out += placed;
  // The loop above drops the slash of a self-closing root, so it is put back before the '>' at
  // `close`.
  if (tag.size() > 0 && tag.back() == '/') out += "/";
  out += text.substr(close);
  return out;
}
}  // namespace

bool rasterise_svg_rows_into(std::string_view text, glm::vec2 natural, int y0, int rows, Picture& into, int into_row,
                             std::string& error) {
  if (rows <= 0 || into_row < 0 || into_row + rows > into.height) return error = "rows outside the picture", false;
  std::string part = with_view(text, natural, into.width, y0, rows);
  const ImageLib& img = image_lib();
  if (!img.error.empty()) return error = img.error, false;
  SDL_RWops* rw = SDL_RWFromConstMem(part.data(), int(part.size()));
  if (!rw) return error = SDL_GetError(), false;
  Surface s(img.load_sized_svg(rw, into.width, rows));
  SDL_RWclose(rw);
  if (!s) return error = std::string("does not decode as SVG: ") + IMG_GetError(), false;
  if (s->w != into.width || s->format->format != SDL_PIXELFORMAT_RGBA32) return error = "unexpected raster format", false;
  SDL_LockSurface(s.get());
  for (int y = 0; y < std::min(rows, s->h); ++y)
    std::memcpy(&into.rgba[size_t(into_row + y) * size_t(into.width) * 4],
                static_cast<uint8_t*>(s->pixels) + y * s->pitch, size_t(into.width) * 4);
  SDL_UnlockSurface(s.get());
  return true;
}

PicturePtr rasterise_svg_rows(std::string_view text, glm::vec2 natural, int width, int y0, int rows,
                              std::string& error) {
  // Negative rows become an empty picture here; the call below then refuses them and the result is
  // null.
  auto pic = std::make_shared<Picture>(width, std::max(rows, 0));
  return rasterise_svg_rows_into(text, natural, y0, rows, *pic, 0, error) ? pic : nullptr;
}

PicturePtr placeholder_picture() {
  // Made once on first use, which the language guards against two threads arriving together.
  // Callers share this one picture, so writing to it would change every placeholder.
  static const PicturePtr pic = [] {
    auto p = std::make_shared<Picture>(32, 32);
    // Squares are 8 pixels wide: (0, 0) sums to 0 and is magenta, (8, 0) sums to 1 and is black.
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) p->set_pixel(x, y, ((x / 8 + y / 8) % 2) ? 0x000000ffu : 0xff00ffffu);
    return p;
  }();
  return pic;
}

// ---- loading -------------------------------------------------------------------------------

namespace {
SpritePtr placeholder_sprite(std::string_view path, std::string file) {
  auto src = std::make_shared<SpriteSource>();
  src->file = std::move(file);
  src->bitmap = placeholder_picture();
  // The sprite claims 100 by 100 although the checker is 32 by 32, so the texture is stretched.
  // With svg left false it is uploaded as it is.
  src->natural = {100, 100};
  auto s = std::make_shared<Sprite>();
  s->path = std::string(path);
  s->size_px = glm::vec2(src->natural);
  s->placeholder = true;
  s->source = std::move(src);
  return s;
}

std::optional<std::string> read_file(const std::filesystem::path& file) {
  // Binary mode keeps Windows from translating line ends, which would damage a PNG. An empty file
  // gives an empty string, not nullopt, and fails later in decoding.
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool ends_with(const std::string& s, std::string_view tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}
}  // namespace

SpritePtr load_sprite_file(const Assets& assets, std::string_view path, std::string& error) {
  std::string resource = "sprites/" + std::string(path);
  auto file = assets.resolve(resource, {".svg", ".png"});
  if (!file) {
    error = "no sprite \"" + std::string(path) + "\" (looked for " + resource + ".svg and " + resource + ".png)";
    return placeholder_sprite(path, resource);
  }
  std::string name = file->string();
  auto bytes = read_file(*file);
  if (!bytes) {
    error = name + ": cannot be read";
    return placeholder_sprite(path, name);
  }
  auto src = std::make_shared<SpriteSource>();
  src->file = name;
  if (ends_with(name, ".svg")) {
    glm::vec2 size;
    std::string why;
    // The rasteriser draws any other document as an empty picture without a word.
    if (std::string_view root = root_element(*bytes); root != "svg") {
      error = name + ": not an SVG picture (" +
              (root.empty() ? std::string("no root element") : "its root element is <" + std::string(root) + ">") + ")";
      return placeholder_sprite(path, name);
    }
    // A tiny raster proves the document parses, so a broken file is reported at load, not mid-game.
    if (!rasterise_svg(*bytes, 4, why)) {
      error = name + ": " + why;
      return placeholder_sprite(path, name);
    }
    if (!svg_natural_size(*bytes, size)) {
      PicturePtr full = rasterise_svg(*bytes, 0, why);
      size = full ? glm::vec2(full->width, full->height) : glm::vec2(100.0f);
    }
    if (!raster_scale_hint(*bytes, src->raster_scale, why))
      log_warning(name + ": " + why + "; it is rasterised at full size");
    src->svg = true;
    src->svg_text = std::move(*bytes);
    src->natural = glm::max(glm::ivec2(glm::round(size)), glm::ivec2(1));
  } else {
    std::string why;
    src->bitmap = decode_picture(*bytes, why);
    if (!src->bitmap) {
      error = name + ": " + why;
      return placeholder_sprite(path, name);
    }
    src->natural = {src->bitmap->width, src->bitmap->height};
  }
  auto s = std::make_shared<Sprite>();
  s->path = std::string(path);
  s->size_px = glm::vec2(src->natural);
  s->source = std::move(src);
  return s;
}

namespace {
// Cached by path; a broken file is reported once, by whoever asked first.
SpritePtr cached_sprite(Assets& assets, std::string_view path, std::string* error_out) {
  auto& cache = assets.media().sprites;
  if (auto it = cache.find(path); it != cache.end()) return it->second;
  std::string error;
  SpritePtr s = load_sprite_file(assets, path, error);
  if (!error.empty()) {
    if (error_out) *error_out = error;
    else log_error(error);
  }
  // Placeholders are stored too, so a missing file is not searched for on each request, and later
  // askers get it without an error.
  cache.emplace(std::string(path), s);
  return s;
}
}  // namespace

SpritePtr Assets::sprite(std::string_view path) { return cached_sprite(*this, path, nullptr); }

// ---- sprite fields -------------------------------------------------------------------------
// A sprite field is a resource path, or an object that cuts and places it:
//   { "path": "guns/MG4/trigger", "pivot": [0.5, 1], "pixels_per_unit": 100, "rect": [x0, y0, x1, y1] }
// (pivot and rect normalised, y up from the bottom). Cut sprites share the file's textures.

namespace {
bool read_vec(const nlohmann::json& j, int n, float* out) {
  if (!j.is_array() || int(j.size()) != n) return false;
  for (int i = 0; i < n; ++i)
    if (!json_float(j[size_t(i)], out[i])) return false;
  return true;
}

bool cut_sprite(const nlohmann::json& j, SpritePtr& f, LoadContext& ctx, std::string& err) {
  static const char* known[] = {"path", "pivot", "pixels_per_unit", "rect"};
  for (auto& item : j.items()) {
    const std::string& key = item.key();  // not a structured binding: clang 15 cannot capture one
    if (std::find_if(std::begin(known), std::end(known), [&](const char* k) { return key == k; }) == std::end(known))
      return err = "unknown sprite setting \"" + key + "\"", false;
  }
  if (!j.contains("path") || !j["path"].is_string()) return err = "a sprite object needs a \"path\"", false;
  std::string path = j["path"].get<std::string>();
  std::string file_error;
  SpritePtr base = cached_sprite(ctx.assets, path, &file_error);
  auto s = std::make_shared<Sprite>(*base);
  if (j.contains("pivot") && !read_vec(j["pivot"], 2, &s->pivot.x)) return err = "pivot: expected [x, y]", false;
  if (j.contains("pixels_per_unit")) {
    float ppu = 0.0f;
    if (!json_float(j["pixels_per_unit"], ppu) || !(ppu > 0.0f)) return err = "pixels_per_unit: expected a number above 0", false;
    s->pixels_per_unit = ppu;
  }
  if (j.contains("rect")) {
    float r[4];
    if (!read_vec(j["rect"], 4, r) || !(r[0] >= 0 && r[1] >= 0 && r[2] <= 1 && r[3] <= 1 && r[0] < r[2] && r[1] < r[3]))
      return err = "rect: expected [x0, y0, x1, y1] with 0 <= x0 < x1 <= 1 and 0 <= y0 < y1 <= 1", false;
    s->rect_min = {r[0], r[1]};
    s->rect_max = {r[2], r[3]};
    s->size_px = base->size_px * (s->rect_max - s->rect_min);
  }
  f = s;
  if (!file_error.empty()) return err = file_error, false;
  return true;
}
}  // namespace

bool FieldCodec<SpritePtr>::load(SpritePtr& f, const FieldData& data, LoadContext& ctx, std::string& err) {
  const nlohmann::json& j = JsonField::json(data);
  if (j.is_null()) return f = nullptr, true;
  if (j.is_object()) return cut_sprite(j, f, ctx, err);
  std::string path;
  if (!path_of(data, path, err)) return false;
  std::string file_error;
  // The placeholder stays in the field so the object shows where its picture is missing.
  f = cached_sprite(ctx.assets, path, &file_error);
  if (!file_error.empty()) return err = file_error, false;
  return true;
}

std::string FieldCodec<SpritePtr>::show(const SpritePtr& v) {
  if (!v) return "null";
  return v->path.empty() ? std::string("(picture)") : v->path;
}

}  // namespace engine
