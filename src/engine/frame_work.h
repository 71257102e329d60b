#pragma once
// Slow work a frame did, for the frame-cost report: the first use of a picture or a label, a
// picture in memory uploaded to a texture (a downloaded banner, a camera image), a sound read
// from disk, a settings save, a scene, template or clip read. The facilities note each
// when it happens (any thread); the program takes the notes once a frame and names them beside
// any frame over its budget. Costs nothing on the paths that hit a cache.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class FrameWork { picture, upload, text, sound, save, scene, template_file, clip };

struct FrameWorkNote {
  FrameWork kind;
  std::string what;  // the file, resource path or text
};

// Notes one piece of work. Thread-safe.
void note_frame_work(FrameWork kind, std::string_view what);
// The notes since the last take, in the order they happened. Thread-safe.
std::vector<FrameWorkNote> take_frame_work();
// "picture", "upload", "text", "sound", ...
const char* frame_work_name(FrameWork kind);

}  // namespace engine
