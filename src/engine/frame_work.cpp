#include "engine/frame_work.h"

#include <mutex>
#include <utility>

namespace engine {
namespace {
std::mutex notes_mutex;
std::vector<FrameWorkNote> notes;
// A run that never takes the notes (a test, a tool) must not grow them without end.
constexpr size_t kMaxNotes = 4096;
}  // namespace

void note_frame_work(FrameWork kind, std::string_view what) {
  std::lock_guard lock(notes_mutex);
  if (notes.size() < kMaxNotes) notes.push_back({kind, std::string(what)});
}

std::vector<FrameWorkNote> take_frame_work() {
  std::lock_guard lock(notes_mutex);
  return std::exchange(notes, {});
}

const char* frame_work_name(FrameWork kind) {
  switch (kind) {
    case FrameWork::picture: return "picture";
    case FrameWork::upload: return "upload";
    case FrameWork::text: return "text";
    case FrameWork::sound: return "sound";
    case FrameWork::save: return "save";
    case FrameWork::scene: return "scene";
    case FrameWork::template_file: return "template";
    case FrameWork::clip: return "clip";
  }
  return "?";
}

}  // namespace engine
