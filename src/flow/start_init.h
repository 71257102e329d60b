#pragma once
// The menu controller on "_init_menu", on the menu side of scene "main": menu music, the host's
// banner and adverts, the store rating asked for once per run after repeated returns, the torch
// switch with its camera permission, the rate/share/more-games/exit buttons, the lifetime shot
// count and the back key. The state the global script and the gun scene share with it
// (`Instance`, the torch state and marks) is its shared part in shared/state.h.
#include <string>

#include "engine/audio.h"
#include "engine/behaviour.h"
#include "shared/state.h"

class start_init : public shared::start_init {
 public:
  engine::ObjRef PanelEXIT, PanelINFO, PanelMediaMenu, PanelSettings;  // PanelMenu2: shared part
  engine::SoundClipPtr btn_Short, btn_Long;  // the two button sounds
  int P = 0;                                 // menu activations since the first frame

  // The rating request has been made in this run.
  static inline bool RateOnBackCalled = false;
  // Returns to the menu after which the rating is asked for.
  static constexpr int kReturnsBeforeRating = 4;

  void on_create() override;
  void on_destroy() override;
  void on_activate() override;
  void on_first_frame() override;
  void on_frame() override;

  void init_obj_after_settings();  // the music rule
  void provereZaFlash();
  void AskForCameraPremission();
  void rate_Adroid();
  void share_Adroid();
  // The line that says where the desktop's share saved its picture, shown for a few seconds.
  void show_share_note(const std::string& text);
  void hide_share_note();
  static constexpr const char* kShareNote = "txt_share_note";
  static constexpr float kShareNoteSeconds = 5.0f;
  engine::GameObject* share_note() const;
  void MoreGames();
  void ShowBanner();
  void RateOnBack();
  void FlurrySingle(std::string _event);
  void playShort();
  void playLong();
  // Opens an https address in the browser outside the app; any other address is refused.
  void Otvori_URL(std::string url);
  void exitApp();

 private:
  engine::SoundSource* music() const;
  void show_marks(bool on);
  static bool close_if_open(const engine::ObjRef& panel);
};
