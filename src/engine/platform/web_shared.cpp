/*
 * Vets and decodes fetched pictures, reads file: addresses, writes files in one step and filters
 * file names and links. A picture goes from Web::complete() to decode_checked_picture(), where
 * check_picture() tells the format by its first bytes and holds the declared size to the limits
 * before decode_picture() spends memory on pixels. Functions that return a string report errors
 * through it, and an empty one means success. Jobs run on several worker threads; the one piece of
 * state they share here is the atomic counter for temporary file names.
 */
#include "engine/platform/web_shared.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace engine {

namespace platform {

bool starts_with_nocase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

namespace {

using Bytes = const unsigned char*;
// These put numbers together byte by byte, so alignment and the machine's byte order do not
// matter. None checks bounds; the callers do so first.
uint32_t be16(Bytes p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t be32(Bytes p) { return be16(p) << 16 | be16(p + 2); }
uint32_t le16(Bytes p) { return uint32_t(p[1]) << 8 | p[0]; }
uint32_t le24(Bytes p) { return le16(p) | uint32_t(p[2]) << 16; }
uint32_t le32(Bytes p) { return le24(p) | uint32_t(p[3]) << 24; }

// Each reader fills the declared size from the header, or says what is missing.
std::string png_size(Bytes p, size_t n, PictureHeader& h) {
  // 33 bytes are the signature (8), the chunk's length (4), its name (4), its data (13) and its
  // checksum (4).
  if (n < 33 || be32(p + 8) != 13 || std::memcmp(p + 12, "IHDR", 4) != 0) return "a PNG without its header chunk";
  h.width = be32(p + 16), h.height = be32(p + 20);
  return {};
}

// The first frame header (SOF0 to SOF15, not the DHT, JPG and DAC markers that share the range),
// walking the marker segments before it.
std::string jpeg_size(Bytes p, size_t n, PictureHeader& h) {
  size_t i = 2;
  while (i + 4 <= n) {
    if (p[i] != 0xFF) break;
    unsigned m = p[i + 1];
    if (m == 0xFF) {  // fill byte
      // Steps one byte only, since the second 0xFF may itself start the marker.
      ++i;
      continue;
    }
    i += 2;
    if (m == 0x01 || (m >= 0xD0 && m <= 0xD8)) continue;  // markers without a length
    if (m == 0xD9 || m == 0xDA) break;                     // the end, or the pixels, before any frame header
    // The length counts its own two bytes but not the marker, so adding it to `i` lands on the
    // next marker. Less than 2 is impossible.
    uint32_t len = be16(p + i);
    if (len < 2) break;
    if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
      // Length (2), sample precision (1), height (2) and width (2) make 7 bytes; the height comes
      // first.
      if (len < 7 || i + 7 > n) break;
      h.height = be16(p + i + 3), h.width = be16(p + i + 5);
      return {};
    }
    i += len;
  }
  return "a JPEG without its frame header";
}

// The decoder makes the first image's size, which may differ from the logical screen's: both
// are held to the limits, the image's is the one the pixels must match.
std::string gif_size(Bytes p, size_t n, PictureHeader& h, uint32_t& screen_w, uint32_t& screen_h) {
  if (n < 13) return "a GIF without its screen descriptor";
  screen_w = le16(p + 6), screen_h = le16(p + 8);
  size_t i = 13;
  // The low three bits give the table's size: 7 means 3 << 8 = 768 bytes for 256 colours, 0 means
  // 3 << 1 = 6 bytes for two.
  if (p[10] & 0x80) i += size_t(3) << ((p[10] & 7) + 1);  // the global colour table
  while (i < n) {
    if (p[i] == 0x2C) {  // image descriptor
      if (i + 10 > n) break;
      h.width = le16(p + i + 5), h.height = le16(p + i + 7);
      return {};
    }
    if (p[i] != 0x21 || i + 2 >= n) break;  // only extensions may come before it
    // Skips the introducer and the label. Each sub-block is a length byte and that many data
    // bytes, and a zero length ends them; a cut file pushes `i` past `n`, which ends both loops.
    i += 2;
    while (i < n && p[i] != 0) i += size_t(p[i]) + 1;  // its sub-blocks
    ++i;
  }
  return "a GIF without an image";
}

// Three layouts, told apart by the first chunk's name. Lossy "VP8 " keeps the size in 14 bits,
// below two scaling bits that are masked off. "VP8L" and "VP8X" store each side less one: for
// 640x480, VP8L holds 639 in the low 14 bits and 479 in the next 14.
std::string webp_size(Bytes p, size_t n, PictureHeader& h) {
  if (n >= 30 && std::memcmp(p + 12, "VP8 ", 4) == 0 && p[23] == 0x9d && p[24] == 0x01 && p[25] == 0x2a) {
    h.width = le16(p + 26) & 0x3fff, h.height = le16(p + 28) & 0x3fff;
    return {};
  }
  if (n >= 25 && std::memcmp(p + 12, "VP8L", 4) == 0 && p[20] == 0x2f) {
    uint32_t bits = le32(p + 21);
    h.width = (bits & 0x3fff) + 1, h.height = ((bits >> 14) & 0x3fff) + 1;
    return {};
  }
  if (n >= 30 && std::memcmp(p + 12, "VP8X", 4) == 0) {
    h.width = le24(p + 24) + 1, h.height = le24(p + 27) + 1;
    return {};
  }
  return "a WebP without its size";
}

std::string within_limits(const char* kind, uint32_t w, uint32_t h, const WebLimits& lim) {
  // 64 bits, because 65536x65536 would wrap to 0 in 32 and pass the limit.
  uint64_t pixels = uint64_t(w) * h;
  if (w == 0 || h == 0 || w > uint32_t(lim.picture_side) || h > uint32_t(lim.picture_side) ||
      pixels > uint64_t(lim.picture_pixels))
    return std::string("a ") + kind + " of " + std::to_string(w) + "x" + std::to_string(h) +
           " pixels, over the limit of " + std::to_string(lim.picture_side) + " a side and " +
           std::to_string(lim.picture_pixels) + " in all";
  return {};
}

}  // namespace

std::string check_picture(std::string_view bytes, const WebLimits& limits, PictureHeader& h) {
  static constexpr unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  auto* p = reinterpret_cast<Bytes>(bytes.data());
  size_t n = bytes.size();
  std::string bad;
  // Only gif_size() changes these; 1x1 stands in for the formats without a separate screen.
  uint32_t screen_w = 1, screen_h = 1;
  if (n >= 8 && std::memcmp(p, kPng, 8) == 0) {
    h.kind = "PNG", bad = png_size(p, n, h);
  } else if (n >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF) {
    h.kind = "JPEG", bad = jpeg_size(p, n, h);
  } else if (n >= 6 && (std::memcmp(p, "GIF87a", 6) == 0 || std::memcmp(p, "GIF89a", 6) == 0)) {
    h.kind = "GIF", bad = gif_size(p, n, h, screen_w, screen_h);
  } else if (n >= 16 && std::memcmp(p, "RIFF", 4) == 0 && std::memcmp(p + 8, "WEBP", 4) == 0) {
    h.kind = "WebP", bad = webp_size(p, n, h);
  } else {
    return "not a picture this game reads (PNG, JPEG, GIF or WebP)";
  }
  if (!bad.empty()) return bad;
  if (auto over = within_limits(h.kind, screen_w, screen_h, limits); !over.empty()) return over;
  return within_limits(h.kind, h.width, h.height, limits);
}

// `out` is set only on success.
std::string decode_checked_picture(std::string_view bytes, const WebLimits& limits, glm::ivec2 cover, PicturePtr& out) {
  PictureHeader header;
  if (auto bad = check_picture(bytes, limits, header); !bad.empty()) return bad;
  std::string error;
  glm::ivec2 decoded{0, 0};
  PicturePtr pic = decode_picture(bytes, error, cover, &decoded);
  // The decoder's text continues this sentence, so it must read on after "that".
  if (!pic) return std::string("a ") + header.kind + " that " + error;
  if (uint32_t(decoded.x) != header.width || uint32_t(decoded.y) != header.height)
    return std::string("the ") + header.kind + "'s pixels do not match its header";
  out = std::move(pic);
  return {};
}

std::string read_file_address(std::string_view url, size_t cap, std::string& body) {
  std::string_view path = url.substr(5);
  if (path.starts_with("//")) path.remove_prefix(2);  // file:///abs is file:/abs
  std::error_code ec;
  auto size = std::filesystem::file_size(std::filesystem::path(path), ec);
  if (ec) return std::string(path) + ": " + ec.message();
  // Checked before the buffer is made, so `cap` bounds the memory too. A file that shrinks after
  // this fails the read below.
  if (size > cap) return std::string(path) + ": the file is over " + std::to_string(cap) + " bytes";
  std::ifstream in{std::filesystem::path(path), std::ios::binary};
  std::string bytes(size, '\0');
  if (!in.read(bytes.data(), std::streamsize(size))) return std::string(path) + ": cannot be read";
  body = std::move(bytes);
  return {};
}

// Keeps a name inside its folder: no separators, and no leading dot, which rules out "..". Under
// 200 bytes, it leaves room for create_fresh()'s suffix within the usual 255.
bool plain_file_name(const std::string& name) {
  return !name.empty() && name[0] != '.' && name.find_first_of("/\\") == std::string::npos && name.size() < 200;
}

namespace {
// "Com1.png.part-<pid>-<n>": unique within the process, and between processes by the pid; a
// name that exists all the same (planted, or left by a killed run with the same pid) is passed
// over, never opened.
int create_fresh(const std::filesystem::path& file, std::filesystem::path& part) {
  static std::atomic<unsigned> serial{0};
  for (int tries = 0; tries < 16; ++tries) {
    part = file;
    part += ".part-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
    // O_EXCL makes the call fail if the name exists, even as a symbolic link. Only that failure
    // moves on to the next number; others return with errno set for the caller.
    int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}
}  // namespace

// Writes a temporary file beside the target and renames it over it, so a reader finds the old
// content or the whole new one. Being in the same folder keeps the rename within one file system.
std::string write_atomically(const std::filesystem::path& file, const std::string& bytes) {
  std::filesystem::path part;
  int fd = create_fresh(file, part);
  if (fd < 0) return part.string() + ": " + std::strerror(errno);
  size_t done = 0;
  // write() may take only part of the bytes, so the loop goes on from `done`.
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The text is made first, because close() and unlink() may change errno.
      std::string why = part.string() + ": " + (n < 0 ? std::strerror(errno) : "nothing written");
      ::close(fd);
      ::unlink(part.c_str());
      return why;
    }
    done += size_t(n);
  }
  // Synced before the rename, so that a crash cannot leave the final name on data that never
  // reached the disk.
  bool synced = ::fsync(fd) == 0;
  // Saved because the close() below, which must run even after a failed sync, may overwrite errno.
  int sync_errno = errno;
  bool closed = ::close(fd) == 0;
  std::error_code ec;
  if (synced && closed) std::filesystem::rename(part, file, ec);
  if (!synced || !closed || ec) {
    // Picks the step that failed: the rename by `ec`, the sync by the saved number, otherwise the
    // close by errno.
    std::string why = ec ? ec.message() : std::string(std::strerror(synced ? errno : sync_errno));
    ::unlink(part.c_str());
    return file.string() + ": " + why;
  }
  return {};
}

bool openable_address(std::string_view url) {
  return starts_with_nocase(url, "https://") && url.find_first_of(" \t\r\n\"'<>\\") == std::string_view::npos;
}

}  // namespace platform

// Runs on a worker as part of the job. Web::submit() sets finished_ only after it returns, so the
// main loop sees the result complete. With an error, neither text nor picture is set.
void Web::complete(WebRequest& r, WebBody body, const WebLimits& limits, glm::ivec2 cover, std::string error,
                   std::string bytes) {
  r.error_ = std::move(error);
  if (!r.error_.empty()) return;
  if (body == WebBody::picture)
    r.error_ = platform::decode_checked_picture(bytes, limits, cover, r.picture_);
  else
    r.text_ = std::move(bytes);
}

}  // namespace engine
