// The conductor of the media gallery (`salvo --scene gallery`): cross-fades the figure between its
// clips on a beat, lets the widgets change the clip speed and the smoke, and writes the blend
// weights into a label so a single screenshot shows the fade in progress.
#include <cmath>
#include <cstdio>

#include "engine/animation.h"
#include "engine/behaviour.h"
#include "engine/particles.h"
#include "engine/ui.h"

namespace app {

class gallery_show : public engine::Behaviour {
 public:
  engine::ObjRef figure;            // carries the AnimationPlayer
  std::vector<std::string> clips;   // cross-faded in turn
  float period = 1.2f;              // seconds between fades
  float fade = 0.9f;
  engine::ObjRef label;             // a UiText for the weights
  engine::ObjRef smoke;             // a ParticleEmitter the toggle switches
  engine::ObjRef bar;               // a UiImage whose fill amount swings

  void on_first_frame() override {
    if (clips.size() >= 2 && period > 0.0f) invoke_repeating("next", period, period);
  }

  void on_frame() override {
    engine::AnimationPlayer* p = player();
    if (auto* t = label ? label->get<engine::UiText>() : nullptr; t && p) {
      std::string s = "cross-fade  ";
      for (size_t i = 0; i < clips.size(); ++i) {
        char w[32];
        std::snprintf(w, sizeof w, "%s%s %.2f", i ? "  /  " : "", clips[i].c_str(), double(p->weight(clips[i])));
        s += w;
      }
      t->text = s;
    }
    if (auto* img = bar ? bar->get<engine::UiImage>() : nullptr)
      img->fill_amount = 0.5f + 0.45f * std::sin(time().time * 1.7f);
  }

  void next() {
    engine::AnimationPlayer* p = player();
    if (!p || clips.empty()) return;
    at_ = (at_ + 1) % clips.size();
    p->cross_fade(clips[at_], fade);
  }

  void set_speed(float s) {
    if (engine::AnimationPlayer* p = player())
      for (auto& c : clips) p->set_speed(c, s);
  }

  void set_smoke(bool on) {
    auto* e = smoke ? smoke->get<engine::ParticleEmitter>() : nullptr;
    if (!e) return;
    e->looping = on;
    if (on) e->play();
    else e->stop();
  }

 private:
  engine::AnimationPlayer* player() const { return figure ? figure->get<engine::AnimationPlayer>() : nullptr; }
  size_t at_ = 0;
};

}  // namespace app

using app::gallery_show;
SALVO_CLASS(gallery_show) {
  c.field("figure", &gallery_show::figure);
  c.field("clips", &gallery_show::clips);
  c.field("period", &gallery_show::period);
  c.field("fade", &gallery_show::fade);
  c.field("label", &gallery_show::label);
  c.field("smoke", &gallery_show::smoke);
  c.field("bar", &gallery_show::bar);
  c.op("next", &gallery_show::next);
  c.op("set_speed", &gallery_show::set_speed);
  c.op("set_smoke", &gallery_show::set_smoke);
}
