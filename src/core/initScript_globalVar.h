#pragma once
// The global script: texts and lifetime shot count at start-up, the per-shot feedback, and the
// host's answer to the camera permission request.
#include <string>

#include "engine/audio.h"
#include "engine/behaviour.h"

class _initScript_globalVar : public engine::Behaviour {
 public:
  engine::ObjRef settings1, settings2;  // switched once at start-up
  engine::CompRef<engine::SoundSource> audsrc;
  engine::SoundClipPtr playshortSnd, playlongSnd;

  // Shots fired over the app's lifetime; loaded from and saved under "ukupno_metaka".
  static inline int ukupno_metaka = 0;

  void on_activate() override;
  // Once per shot, from every trigger: counts the shot, vibrates and blinks the torch as the
  // settings allow. Host errors propagate to the caller, which catches them.
  static void a_PucajnEfekti();
  void GivePremissionToCameraFromAS(std::string itsBool);
  void playShortFun();
  void playLongFun();

 private:
  engine::Sequence Pocetna_podesavanja();
};
