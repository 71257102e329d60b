#pragma once
// The mode object: one long-lived behaviour, kept across scene loads, that holds the rewarded
// video state the menus share (a video is ready; the weapon chooser waits for one to unlock a
// position), asks the host for videos and receives its answers.
#include <string>

#include "engine/audio.h"
#include "engine/behaviour.h"

class GameModeSelection : public engine::Behaviour {
 public:
  engine::SoundClipPtr aclip;  // the button sound

  static inline GameModeSelection* Instance = nullptr;  // the live one; the latest created wins
  static inline bool imaRewardVideo = false;  // the host reported a rewarded video ready
  static inline bool unlockWeapon = false;    // the chooser asked for a video and waits for it
  static inline int GameMode = 5;
  static inline bool PassSelection = false;
  static inline bool FirstLoading = false;  // true: not kept across scene loads
  static inline int sceneToLoadNext = 2;
  static inline int totalStarts = 0;
  static inline engine::SoundClipPtr nextButtonAudio;  // played by PlayBackAudio

  void on_create() override;
  void on_destroy() override;
  void on_activate() override;

  void SetGameMode(int _GameMode) { GameMode = _GameMode; }
  void PlayBackAudio();
  // Asks the host whether a video is ready; the answer comes later, so this is the last one.
  static bool DaLiImaVideo(engine::World& world);
  // A shown video is used up: the flag clears before the host is asked to play it.
  static void PrikaziRewardVideo(engine::World& world);

  // Host answers.
  void IzAS_statusRewardVideo(std::string ima);
  void onIncomplete(std::string ima);
  void IzAS_OdgledaoVideo(std::string ima);
};
