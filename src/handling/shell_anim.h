#pragma once
// Small behaviours of spent shells, thrown-out rounds, barrels and sound objects.
//   CaureRif           an ejected shell: takes the picture of "ShellSprite", restarts the gun's
//                      "SoundObj" and flies one of "m16_shell_anim_1" to "_5"
//   MeciRif            a thrown-out round: takes the picture of "BulletSprite" and flies one of
//                      "t21_bullet_anim_1" to "_5"
//   Unisti             removes its object 0.65 s after it appears
//   bullet_des_script  removes its object when asked (`UnistiME`)
//   cev                holds its object at a fixed world rotation about the x axis, whatever
//                      its parents do
//   testEff            restarts the gun's "SoundObj" when asked (`Pucanj`)
#include "engine/audio.h"
#include "engine/behaviour.h"

class CaureRif : public engine::Behaviour {
 public:
  engine::SpritePtr shellSprite;
  engine::CompRef<engine::SoundSource> Gunshot;

  void on_first_frame() override;
};

class MeciRif : public engine::Behaviour {
 public:
  engine::SpritePtr bulletSprite;

  void on_first_frame() override;
};

class Unisti : public engine::Behaviour {
 public:
  void on_first_frame() override;

 private:
  engine::Sequence UnistiGO();
};

class bullet_des_script : public engine::Behaviour {
 public:
  void UnistiME();
};

class cev : public engine::Behaviour {
 public:
  float circle = 0.0f;       // degrees about the world x axis
  float rotateFloat = 1.0f;  // share of the remaining turn done each frame

  void on_frame() override;
};

class testEff : public engine::Behaviour {
 public:
  engine::CompRef<engine::SoundSource> Gunshot;

  void on_first_frame() override;
  void Pucanj();
};
