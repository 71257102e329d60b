#include "app/runner.h"

#include <cmath>
#include <fstream>
#include <ostream>
#include <sstream>

#include "app/options.h"
#include "app/targets.h"
#include "engine/camera.h"
#include "engine/field_codec.h"
#include "engine/registry.h"
#include "engine/render.h"
#include "engine/store.h"
#include "engine/ui.h"
#include "shared/state.h"
#include "shared/weapon_tables.h"

namespace app {
namespace {

// Words of a line; "quoted words" keep their spaces; '#' starts a comment outside quotes.
std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> words;
  std::string cur;
  // `any` records that a word has begun even if it holds no characters, so `set k string ""`
  // yields an empty fourth word. Quotes may also open inside a word: a"b c"d becomes the one word
  // ab cd.
  bool quoted = false, any = false;
  for (char ch : line) {
    if (ch == '"') {
      quoted = !quoted;
      any = true;
    } else if (!quoted && ch == '#') {
      break;
    } else if (!quoted && (ch == ' ' || ch == '\t' || ch == '\r')) {
      // The carriage return counts as a blank so that it does not stick to the last word of a line
      // ending in "\r\n".
      if (any) words.push_back(cur), cur.clear(), any = false;
    } else {
      cur += ch;
      any = true;
    }
  }
  if (any) words.push_back(cur);
  return words;
}

bool to_int(const std::string& s, int& v) { return engine::FieldCodec<int>::parse(s, v); }
// Infinity and NaN are words no player means: "seconds inf" would never end.
bool to_float(const std::string& s, float& v) { return engine::FieldCodec<float>::parse(s, v) && std::isfinite(v); }

// Puts a name or value of several words back together from the range [from, to). Unquoted runs of
// blanks come back as a single space, so a name with double spaces must be quoted.
std::string join(const std::vector<std::string>& w, size_t from, size_t to) {
  std::string s;
  for (size_t i = from; i < to && i < w.size(); ++i) s += (i > from ? " " : "") + w[i];
  return s;
}

// The first form that parses wins, so the order matters: text that reads as an int is passed as an
// int even where a float would fit, and only what fails all three stays text.
engine::Value parse_arg(const std::string& s) {
  int i;
  float f;
  bool b;
  if (to_int(s, i)) return i;
  if (to_float(s, f)) return f;
  if (engine::parse_bool_text(s, b)) return b;
  return s;
}

// Same value for the runner: numbers compare with a small tolerance, the rest as text.
bool same(const std::string& seen, const std::string& wanted) {
  if (seen == wanted) return true;
  float a, b;
  // The tolerance is relative above 1 and absolute below it: a wanted 1000 accepts a difference of
  // about 0.1, a wanted 0.5 one of 0.0001.
  if (to_float(seen, a) && to_float(wanted, b)) return std::fabs(a - b) <= 1e-4f * std::max(1.0f, std::fabs(b));
  return false;
}

// A script that names the number of guns holds when a gun is added: "{weapons}" is their count,
// "{last}" the chooser's last position, "{last gun}" the name of the gun there and "{N..last}"
// the positions from N to the last, "6, 7, ..., 12" with thirteen guns.
std::string with_gun_count(std::string text) {
  const int last = weapon_tables::kLastPosition;
  std::vector<std::pair<std::string, std::string>> words = {
      {"{weapons}", std::to_string(weapon_tables::kWeapons)},
      {"{last}", std::to_string(last)},
      {"{last gun}", shared::main_init::oruzja_podaci[size_t(last)][0]}};
  for (int from = 0; from <= last; ++from) {
    std::string run;
    for (int p = from; p <= last; ++p) run += (p > from ? ", " : "") + std::to_string(p);
    words.emplace_back("{" + std::to_string(from) + "..last}", run);
  }
  for (const auto& [word, value] : words)
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + value.size()))
      text.replace(at, word.size(), value);
  return text;
}

// "WxH" within the sizes a window may take, as --size reads it.
bool to_size(const std::string& s, glm::ivec2& v) { return parse_window_size(s, v); }

// A count of frames for frames, key, hold, move and swipe: from 1 (0 for frames) to an hour of
// frames at 60 Hz, so that no one line of a script runs for hours.
bool to_count(const std::string& s, int& v, int least = 1) { return to_int(s, v) && v >= least && v <= kMaxScriptFrames; }

using Words = std::vector<std::string>;

// "DX DY [N]" from word `at` on: the pointer's travel and over how many frames (1 when left out).
bool travel(const Words& w, size_t at, glm::vec2& d, int& n) {
  n = 1;
  if (!to_float(w[at], d.x) || !to_float(w[at + 1], d.y)) return false;
  return w.size() == at + 2 || to_count(w[at + 2], n);
}

// "swipe NAME DX DY [N]": where the name ends, the travel and its frames (10 when left out).
bool swipe_words(const Words& w, size_t& name_end, glm::vec2& d, int& n) {
  size_t k = w.size();
  int count;
  glm::vec2 v;
  bool with_n = k >= 5 && to_int(w[k - 1], count) && to_float(w[k - 2], v.y) && to_float(w[k - 3], v.x);
  name_end = with_n ? k - 3 : k - 2;
  n = with_n ? count : 10;
  return to_float(w[name_end], d.x) && to_float(w[name_end + 1], d.y) && n >= 1 && n <= kMaxScriptFrames;
}

// "key KEY [N|down|up]": held down or let up, or pressed for N frames (1 when left out).
bool key_words(const Words& w, bool& hold, int& n) {
  n = 1;
  hold = w.size() == 3 && (w[2] == "down" || w[2] == "up");
  return w.size() == 2 || hold || to_count(w[2], n);
}

// "set KEY int|float|string VALUE".
bool set_words(const Words& w, int& i, float& f) {
  const std::string& kind = w[2];
  std::string v = join(w, 3, w.size());
  return kind == "int" ? to_int(v, i) : kind == "float" ? to_float(v, f) : kind == "string";
}
}  // namespace

// The streams and the host's world are held by reference, so they must outlive the runner.
ScriptRunner::ScriptRunner(FrameHost host, std::ostream& out, std::ostream& err)
    : host_(std::move(host)), out_(out), err_(err) {}

bool ScriptRunner::load(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) {
    err_ << file.string() << ": cannot read the script\n";
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return load_text(ss.str(), file.string());
}

bool ScriptRunner::load_text(const std::string& text, std::string file_name) {
  file_ = std::move(file_name);
  lines_.clear();
  std::istringstream in(text);
  std::string line;
  int n = 0;
  bool ok = true;
  while (std::getline(in, line)) {
    // Blank and comment lines are counted too, so that the numbers in messages match the file.
    ++n;
    Line l{n, split(line)};
    if (l.words.empty()) continue;
    std::string why;
    if (!check(l, why)) {
      err_ << file_ << ":" << n << ": " << why << "\n";
      // Loading goes on after a bad line so that one pass reports them all.
      ok = false;
    }
    lines_.push_back(std::move(l));
  }
  return ok;
}

// A command: how many words follow it (at most -1: any number), what it says when its words are
// wrong, the check of those words before anything runs (none: any words do) and what it does.
// Its run may take the words as checked; false stops the script.
struct ScriptRunner::Command {
  const char* name;
  int min_args, max_args;
  const char* usage;
  bool (*words_ok)(const Words& w);
  bool (*run)(ScriptRunner& r, const Line& l);
};

const ScriptRunner::Command* ScriptRunner::command(std::string_view name) {
  static_assert(kMaxScriptFrames == 216000 && kMaxScriptSeconds == 3600.0f, "the usage texts below name these bounds");
  static const Command kCommands[] = {
      {"frames", 1, 1, "frames takes a count from 0 to 216000",
       [](const Words& w) { int n; return to_count(w[1], n, 0); },
       [](ScriptRunner& r, const Line& l) { int n = 0; to_int(l.words[1], n); r.frames(n); return true; }},
      {"seconds", 1, 1, "seconds takes a number from 0 to 3600",
       [](const Words& w) { float f; return to_float(w[1], f) && f >= 0 && f <= kMaxScriptSeconds; },
       [](ScriptRunner& r, const Line& l) { float f = 0.0f; to_float(l.words[1], f); r.seconds(f); return true; }},
      {"press", 0, -1, "", nullptr, [](ScriptRunner& r, const Line& l) { return r.press(l, true, false); }},
      {"tap", 1, -1, "", nullptr, [](ScriptRunner& r, const Line& l) { return r.press(l, true, true); }},
      {"release", 0, 0, "", nullptr,
       [](ScriptRunner& r, const Line&) { r.pointer_frames(r.pointer_, r.pointer_, 1, false); return true; }},
      {"move", 2, 3, "move takes DX DY [N], N from 1 to 216000", [](const Words& w) { glm::vec2 d{0.0f}; int n = 0; return travel(w, 1, d, n); },
       [](ScriptRunner& r, const Line& l) {
         glm::vec2 d{0.0f};
         int n = 0;
         travel(l.words, 1, d, n);
         r.pointer_frames(r.pointer_, r.pointer_ + d, n, r.host_.world.input().button());
         return true;
       }},
      {"hold", 2, -1, "hold takes NAME N, N from 1 to 216000", [](const Words& w) { int n; return to_count(w.back(), n); },
       [](ScriptRunner& r, const Line& l) { return r.press(l, false, false); }},
      {"swipe", 3, -1, "swipe takes NAME DX DY [N], N from 1 to 216000",
       [](const Words& w) { size_t e = 0; glm::vec2 d{0.0f}; int n = 0; return swipe_words(w, e, d, n); },
       [](ScriptRunner& r, const Line& l) { return r.swipe(l); }},
      {"key", 1, 2, "key takes KEY [N|down|up], N from 1 to 216000", [](const Words& w) { bool h; int n; return key_words(w, h, n); },
       [](ScriptRunner& r, const Line& l) { r.key(l.words); return true; }},
      {"call", 2, 3, "", nullptr, [](ScriptRunner& r, const Line& l) { return r.call(l); }},
      {"set", 3, -1, "set takes KEY int|float|string VALUE", [](const Words& w) { int i; float f; return set_words(w, i, f); },
       [](ScriptRunner& r, const Line& l) { r.set(l.words); return true; }},
      {"print", 1, -1, "", nullptr, [](ScriptRunner& r, const Line& l) { return r.print_or_expect(l, false); }},
      {"expect", 2, -1, "", nullptr, [](ScriptRunner& r, const Line& l) { return r.print_or_expect(l, true); }},
      {"screenshot", 1, 1, "", nullptr,
       [](ScriptRunner& r, const Line& l) {
         if (r.host_.screenshot(l.words[1])) return true;
         return r.fail_input(l, "could not write the screenshot " + l.words[1]), false;
       }},
      {"press2", 1, -1, "", nullptr, [](ScriptRunner& r, const Line& l) { return r.press2(l); }},
      {"move2", 2, 3, "move2 takes DX DY [N], N from 1 to 216000", [](const Words& w) { glm::vec2 d{0.0f}; int n = 0; return travel(w, 1, d, n); },
       [](ScriptRunner& r, const Line& l) {
         glm::vec2 d{0.0f};
         int n = 0;
         travel(l.words, 1, d, n);
         r.finger_frames(r.finger_, r.finger_ + d, n, r.finger_down_);
         return true;
       }},
      {"release2", 0, 0, "", nullptr,
       [](ScriptRunner& r, const Line&) { r.finger_frames(r.finger_, r.finger_, 1, false); return true; }},
      {"size", 1, 1, "size takes WxH, such as 800x1280, each side from 16 to 7680 and at most 7680x4320 pixels", [](const Words& w) { glm::ivec2 wh; return to_size(w[1], wh); },
       [](ScriptRunner& r, const Line& l) { return r.resize(l); }},
  };
  for (const Command& c : kCommands)
    if (name == c.name) return &c;
  return nullptr;
}

bool ScriptRunner::check(const Line& l, std::string& why) const {
  const Command* c = command(l.words[0]);
  if (!c) return why = "unknown command \"" + l.words[0] + "\"", false;
  int args = int(l.words.size()) - 1;
  if (args < c->min_args || (c->max_args >= 0 && args > c->max_args))
    return why = "wrong number of words for \"" + l.words[0] + "\"", false;
  if (c->words_ok && !c->words_ok(l.words)) return why = c->usage, false;
  return true;
}

// Marks the run as bad input; the caller must still return false to stop the script.
void ScriptRunner::fail_input(const Line& l, const std::string& why) {
  err_ << file_ << ":" << l.number << ": " << why << "\n";
  bad_input_ = true;
}

int ScriptRunner::run() {
  stopped_ = host_.stopping && host_.stopping();
  for (const Line& l : lines_) {
    if (stopped_ || !execute(l)) break;
  }
  if (bad_input_) return 2;
  return expect_failed_ ? 1 : 0;
}

bool ScriptRunner::frame() {
  if (stopped_) return false;
  host_.frame();
  stopped_ = host_.stopping && host_.stopping();
  return !stopped_;
}

void ScriptRunner::frames(int n) {
  for (int i = 0; i < n; ++i)
    if (!frame()) return;
}

// Moves the pointer from `from` to `to` over n frames with the button held or not.
void ScriptRunner::pointer_frames(glm::vec2 from, glm::vec2 to, int n, bool down) {
  auto& in = host_.world.input();
  for (int i = 1; i <= n; ++i) {
    pointer_ = from + (to - from) * (float(i) / float(n));
    in.set_pointer(pointer_);
    if (down && !in.pointer_held()) in.note_pointer_used();
    in.set_primary(down);
    if (!frame()) return;
  }
}

// The second finger: moves from `from` to `to` over n frames, down or not; the pointer stays as
// it is meanwhile.
void ScriptRunner::finger_frames(glm::vec2 from, glm::vec2 to, int n, bool down) {
  auto& in = host_.world.input();
  for (int i = 1; i <= n; ++i) {
    finger_ = from + (to - from) * (float(i) / float(n));
    finger_down_ = down;
    in.set_finger(1, finger_, down);
    if (!frame()) return;
  }
}

// A null result means that the message is already written and the run marked as bad input.
engine::GameObject* ScriptRunner::target(const Line& l, const std::string& name) {
  engine::GameObject* o = resolve_target(host_.world, name);
  if (!o) fail_input(l, (name.starts_with("@") ? "no active object carries class " + name.substr(1) : "no active object \"" + name + "\""));
  return o;
}

bool ScriptRunner::execute(const Line& l) { return command(l.words[0])->run(*this, l); }

// Runs frames until `f` more game seconds have passed; a stopped game clock ends it at once.
void ScriptRunner::seconds(float f) {
  auto& world = host_.world;
  float until = world.time().time + f;
  int guard = 0;
  while (frame() && world.time().time + 1e-5f < until && ++guard < 10'000'000 && world.time().speed > 0.0f) {
  }
}

// press [NAME], tap NAME, hold NAME N: the pointer goes down on the object (or where it is) for
// one frame, or N; a tap and a hold let go after.
bool ScriptRunner::press(const Line& l, bool one_frame, bool tap) {
  const auto& w = l.words;
  if (w.size() == 1) {
    pointer_frames(pointer_, pointer_, 1, true);  // where the pointer already is
    return true;
  }
  int n = 1;
  if (!one_frame) to_int(w.back(), n);
  auto* o = target(l, join(w, 1, one_frame ? w.size() : w.size() - 1));
  if (!o) return false;
  pointer_ = screen_point_of(host_.world, *o);
  pointer_frames(pointer_, pointer_, n, true);
  if (tap || !one_frame) pointer_frames(pointer_, pointer_, 1, false);
  return true;
}

bool ScriptRunner::press2(const Line& l) {
  auto* o = target(l, join(l.words, 1, l.words.size()));
  if (!o) return false;
  finger_ = screen_point_of(host_.world, *o);
  finger_frames(finger_, finger_, 1, true);
  return true;
}

bool ScriptRunner::swipe(const Line& l) {
  size_t name_end = 0;
  glm::vec2 d{0.0f};
  int n = 0;
  swipe_words(l.words, name_end, d, n);
  auto* o = target(l, join(l.words, 1, name_end));
  if (!o) return false;
  pointer_ = screen_point_of(host_.world, *o);
  pointer_frames(pointer_, pointer_, 1, true);
  pointer_frames(pointer_, pointer_ + d, n, true);
  pointer_frames(pointer_, pointer_, 1, false);
  return true;
}

void ScriptRunner::key(const std::vector<std::string>& w) {
  auto& in = host_.world.input();
  bool hold = false;
  int n = 0;
  key_words(w, hold, n);
  if (w[1] == "back" || w[1] == "escape") {
    in.press_back();
    frames(n);
  } else if (hold) {
    // The key stays as set while later commands run, so other keys can be pressed meanwhile.
    in.set_key(w[1], w[2] == "down");
    frames(1);
  } else {
    in.set_key(w[1], true);
    frames(n);
    in.set_key(w[1], false);
    frames(1);
  }
}

bool ScriptRunner::call(const Line& l) {
  const auto& w = l.words;
  auto* o = target(l, w[1]);
  if (!o) return false;
  engine::Value arg = w.size() == 4 ? parse_arg(w[3]) : engine::Value{};
  bool any = false;
  for (auto& comp : o->components()) any = any || comp->class_info().op(w[2]);
  if (!any) return fail_input(l, "\"" + w[1] + "\" has no operation " + w[2]), false;
  host_.world.send(o, w[2], arg, engine::Receiver::required);
  return true;
}

void ScriptRunner::set(const std::vector<std::string>& w) {
  int i = 0;
  float f = 0.0f;
  set_words(w, i, f);
  auto& store = host_.world.store();
  if (w[2] == "int") store.set_int(w[1], i);
  else if (w[2] == "float") store.set_float(w[1], f);
  else store.set_string(w[1], join(w, 3, w.size()));
}

bool ScriptRunner::resize(const Line& l) {
  glm::ivec2 wh{0};
  to_size(l.words[1], wh);
  // The program's window takes the world to the size it has; without one the world takes it.
  if (host_.resize && !host_.resize(wh)) return fail_input(l, "the window could not be made " + l.words[1]), false;
  if (!host_.resize) host_.world.set_screen_size(wh);
  return true;
}

std::string ScriptRunner::property(engine::GameObject& o, const std::string& prop, bool& known) const {
  known = true;
  auto v3 = [](glm::vec3 v) { return engine::FieldCodec<glm::vec3>::show(v); };
  if (prop == "active") return o.active() ? "true" : "false";
  if (prop == "position") return v3(o.position);
  if (prop == "world_position") return v3(o.world_position());
  if (prop == "rotation") return engine::show_float(std::round(o.angle() * 1000.0f) / 1000.0f);
  if (prop == "scale") return v3(o.scale);
  if (prop == "name") return o.name();
  if (prop == "children") return std::to_string(o.children().size());
  if (prop == "shown") {
    if (auto* s = o.get<engine::SpriteRenderer>()) return s->shown ? "true" : "false";
    if (auto* i = o.get<engine::UiImage>()) return i->shown ? "true" : "false";
    if (auto* t = o.get<engine::UiText>()) return t->shown ? "true" : "false";
  }
  if (prop == "sprite") {
    if (auto* s = o.get<engine::SpriteRenderer>()) return s->sprite ? s->sprite->path : "none";
    if (auto* i = o.get<engine::UiImage>()) return i->sprite ? i->sprite->path : "none";
  }
  if (prop == "alpha") {
    if (auto* i = o.get<engine::UiImage>()) return engine::show_float(i->color.a);
    if (auto* s = o.get<engine::SpriteRenderer>()) return engine::show_float(s->color.a);
  }
  if (prop == "text")
    if (auto* t = o.get<engine::UiText>()) return t->text;
  if (prop == "point") {  // where `tap NAME` presses, in screen pixels from the bottom-left
    glm::vec2 p = screen_point_of(host_.world, o);
    return std::to_string(int(std::lround(p.x))) + " " + std::to_string(int(std::lround(p.y)));
  }
  if (prop == "size")
    if (auto* cam = o.get<engine::Camera>()) return engine::show_float(cam->orthographic_size);
  if (prop == "anchored_position")
    if (auto* r = o.get<engine::UiRect>()) return engine::FieldCodec<glm::vec2>::show(r->anchored_position);
  known = false;
  return "";
}

std::string ScriptRunner::describe(engine::GameObject& o) const {
  std::string s = o.name() + ":";
  bool known;
  for (const char* p : {"active", "position", "rotation", "scale", "shown", "text", "size"}) {
    std::string v = property(o, p, known);
    // Properties the object lacks are left out, so the same list serves sprites, widgets and
    // cameras.
    if (known) s += std::string(" ") + p + "=" + (std::string(p) == "text" ? "\"" + v + "\"" : v);
  }
  return s;
}

bool ScriptRunner::print_or_expect(const Line& l, bool expect) {
  const auto& w = l.words;
  auto& world = host_.world;
  std::string subject = expect ? w[1] : join(w, 1, w.size());
  std::string wanted = expect ? with_gun_count(join(w, 2, w.size())) : "";
  std::string seen, label = subject;

  size_t colon = subject.rfind(':');
  size_t dot = subject.find('.');
  const engine::ClassInfo* cls = dot == std::string::npos ? nullptr : engine::Registry::instance().find(subject.substr(0, dot));
  if (cls) {
    const engine::StaticFieldInfo* sf = cls->static_field(subject.substr(dot + 1));
    if (!sf) return fail_input(l, "class " + cls->name + " has no class-level field \"" + subject.substr(dot + 1) + "\""), false;
    seen = sf->show();
  } else if (colon != std::string::npos) {
    // A property may be read on an inactive object too ("is it hidden?").
    std::string name = subject.substr(0, colon);
    engine::GameObject* o = resolve_target(world, name);
    for (auto* any : world.all_objects())
      if (!o && any->name() == name) o = any;
    if (!o) return target(l, name), false;
    bool known;
    seen = property(*o, subject.substr(colon + 1), known);
    if (!known) return fail_input(l, "unknown property \"" + subject.substr(colon + 1) + "\" of \"" + o->name() + "\""), false;
  } else if (!expect) {
    auto* o = resolve_target(world, subject);
    if (!o) {
      if (dot != std::string::npos) return fail_input(l, "no class \"" + subject.substr(0, dot) + "\" and no active object \"" + subject + "\""), false;
      return target(l, subject), false;
    }
    out_ << describe(*o) << "\n";
    return true;
  } else {
    return fail_input(l, "expect takes CLASS.FIELD VALUE or NAME:PROPERTY VALUE, not \"" + subject + "\""), false;
  }
  if (!expect) {
    out_ << label << " = " << seen << "\n";
    return true;
  }
  if (!same(seen, wanted)) {
    err_ << file_ << ":" << l.number << ": expect " << label << " " << wanted << ": saw " << seen << "\n";
    out_ << label << " = " << seen << "   (expected " << wanted << ", line " << l.number << ")\n";
    expect_failed_ = true;
  }
  return true;
}

}  // namespace app
