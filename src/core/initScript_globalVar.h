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

  void on_create() override;
  void on_activate() override;
  void on_destroy() override;
  // Once per shot, from every trigger: counts the shot, vibrates and blinks the torch as the
  // settings allow. Host errors propagate to the caller, which catches them.
  // The host is the one of `world`; without it, the world of the live global script or of the
  // menu controller (with neither, the shot is only counted and logged).
  static void a_PucajnEfekti();
  static void a_PucajnEfekti(engine::World& world);
  void GivePremissionToCameraFromAS(std::string itsBool);
  void playShortFun();
  void playLongFun();

 private:
  engine::Sequence Pocetna_podesavanja();
  static void feedback(engine::World* world);
  static inline _initScript_globalVar* live_ = nullptr;  // the latest one created
};
