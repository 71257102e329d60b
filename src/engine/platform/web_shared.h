#pragma once
// What the two web backends share (libcurl on workers here, the page's fetch() in the browser):
// the check every downloaded picture passes before a decoder sees it, "file:" reads, the names
// the data folder takes and how a file is written into it. Web::complete, which turns a body into
// a request's result, is defined beside these.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/web.h"

namespace engine::platform {

bool starts_with_nocase(std::string_view s, std::string_view prefix);

// What a picture's own header says, read before any decoder runs.
struct PictureHeader {
  const char* kind = "";  // "PNG", "JPEG", "GIF", "WebP"
  uint32_t width = 0, height = 0;
};

// Empty when the bytes are a PNG, JPEG, GIF or WebP picture whose header declares a size within
// `limits` (each side, and the pixels in all); else why not. Reads only the header.
std::string check_picture(std::string_view bytes, const WebLimits& limits, PictureHeader& header);

// Checks, decodes, holds the pixels to the header and, when `cover` is given, shrinks the picture
// (keeping its shape) to the smallest size that still covers `cover` pixels. Any thread.
std::string decode_checked_picture(std::string_view bytes, const WebLimits& limits, glm::ivec2 cover, PicturePtr& out);

// The bytes of a "file:" address, at most `cap` of them, or an error text.
std::string read_file_address(std::string_view url, size_t cap, std::string& body);

// A name the program made: no folder part, no way out of the data folder.
bool plain_file_name(const std::string& name);

// Writes `bytes` to a fresh temporary name beside `file` (made with O_EXCL | O_NOFOLLOW, so a
// file or link planted there is never followed or reused), flushes it to disk and renames it
// over `file` (which replaces a link at `file` itself, not what it points to).
std::string write_atomically(const std::filesystem::path& file, const std::string& bytes);

// An address open_external may hand on: https, with no blanks, quotes or backslashes.
bool openable_address(std::string_view url);

}  // namespace engine::platform
