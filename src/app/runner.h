#pragma once
// The script runner: drives the headless game like a player, one command a line.
//   frames N | seconds S | press [NAME] | move DX DY [N] | release | tap NAME | hold NAME N |
//   swipe NAME DX DY [N] | key KEY [N] | call NAME OPERATION [ARG] | set KEY int|float|string V |
//   print CLASS.FIELD | print NAME | expect CLASS.FIELD VALUE | expect NAME:PROPERTY VALUE |
//   screenshot FILE | press2 NAME | move2 DX DY [N] | release2 (a second finger beside the pointer) |
//   size WxH (the window changes size, as on F11 or a phone turned)
// NAME is an active object's name or @class. One line runs at most an hour: `seconds` up to
// kMaxScriptSeconds of game time, N frames up to kMaxScriptFrames; `size` takes what --size takes.
// In an expected value "{weapons}" stands for the number of guns, "{last}" for the chooser's last
// position, "{last gun}" for the name of the gun there and "{N..last}" for the positions N,
// N + 1, ... up to the last, comma-separated. Exit status: 0 all went well, 1 an expect failed,
// 2 bad input (the message names the file and line).
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "engine/world.h"

namespace app {

inline constexpr float kMaxScriptSeconds = 3600.0f;
inline constexpr int kMaxScriptFrames = 3600 * 60;

// What the runner needs from the program around it.
struct FrameHost {
  engine::World& world;
  std::function<void()> frame;                                 // one whole frame, drawn
  std::function<bool(const std::filesystem::path&)> screenshot;  // false when it failed
  std::function<bool()> stopping;                              // true: end the run now (may be empty)
  // Resizes the window; false when it could not be (may be empty: the world's size changes alone).
  std::function<bool(glm::ivec2)> resize = {};
};

class ScriptRunner {
 public:
  ScriptRunner(FrameHost host, std::ostream& out, std::ostream& err);
  // Loads and checks the whole script first: an unknown command is an error before anything runs.
  bool load(const std::filesystem::path& file);
  bool load_text(const std::string& text, std::string file_name);
  // Runs it; returns the exit status.
  int run();

 private:
  struct Line {
    int number;
    std::vector<std::string> words;
  };
  struct Command;
  static const Command* command(std::string_view name);  // null: no such command
  bool check(const Line& l, std::string& why) const;
  bool execute(const Line& l);  // false stops the script

  // The commands that take more than a line of their own.
  void seconds(float f);
  bool press(const Line& l, bool one_frame, bool tap);
  bool press2(const Line& l);
  bool swipe(const Line& l);
  void key(const std::vector<std::string>& w);
  bool call(const Line& l);
  void set(const std::vector<std::string>& w);
  bool resize(const Line& l);
  bool frame();  // one frame, unless the program is stopping; false once it is
  void frames(int n);
  void pointer_frames(glm::vec2 from, glm::vec2 to, int n, bool down);
  void finger_frames(glm::vec2 from, glm::vec2 to, int n, bool down);
  engine::GameObject* target(const Line& l, const std::string& name);
  bool print_or_expect(const Line& l, bool expect);
  std::string describe(engine::GameObject& o) const;
  std::string property(engine::GameObject& o, const std::string& prop, bool& known) const;
  void fail_input(const Line& l, const std::string& why);

  FrameHost host_;
  std::ostream& out_;
  std::ostream& err_;
  std::string file_;
  std::vector<Line> lines_;
  bool bad_input_ = false;
  bool expect_failed_ = false;
  bool stopped_ = false;
  glm::vec2 pointer_{0.0f};
  glm::vec2 finger_{0.0f};  // the second finger (press2, move2, release2)
  bool finger_down_ = false;
};

}  // namespace app
