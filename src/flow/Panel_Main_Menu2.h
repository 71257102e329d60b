#pragma once
// The weapon chooser, "Panel_main-menu2": one weapon at a time in the stored weapon order, its
// picture on "btn_Oruzje" and its description on "txt_description". Next and previous (buttons or
// a swipe across the picture) walk a ring with a more-weapons page past either end; tapping the
// picture opens the gun side with that weapon. Positions 6 and up stay locked behind an overlay
// until a rewarded video has been watched for them.
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/behaviour.h"

class Panel_Main_Menu2 : public engine::Behaviour {
 public:
  // The weapon pictures by weapon index, from the scene (so that its loader reads them ahead;
  // the gun kit lists them there from the gun descriptions).
  // Left empty, they are filled at creation: "chooser/<name>" where that picture exists, else
  // the older "scene_gun/Menu_Guns" icon.
  std::vector<engine::SpritePtr> Menu_Oruzja;
  engine::ObjRef Init1, InitMenu, InitMain, InitMenuMain;  // the two sides' roots
  engine::ObjRef SelWeap, Panel;  // the weapon page
  engine::ObjRef MoreWeap;        // the more-weapons page past either end
  engine::ObjRef banerCanvas;     // the lock overlay over a locked position
  engine::ObjRef freeOffersButton, freeOffers, offerVideo, NoVideo;
  engine::ObjRef Menu1;  // the first menu panel, "Panel_main-menu1"

  static inline int pozicija = 0;     // current menu position
  static inline int pozicija_vr = 0;  // weapon index at that position
  // Positions below this are always free.
  static constexpr int kFirstLocked = 6;
  // A swipe longer than this (pixels, either way) browses; anything shorter is a tap.
  static constexpr float kSwipeThreshold = 100.0f;

  void on_create() override;
  void on_activate() override;
  void on_first_frame() override;

  void nextWPN();
  void prevWPN();
  void btn_Oruzje();
  void ShowOffers();
  void ShowVideoAd();
  void Unlock();
  void CheckIfVideoAvailable();
  void prikazi_Menu1();
  void sakri_Menu1();
  void sakri_Menu2();

  // Whether a menu position is locked now.
  bool locked(int position) const;
  // Whether the more-weapons page is showing.
  bool on_more_page() const { return active; }
  // Hides the offer panel if it is open; true when it was.
  bool close_offers();
  // Puts up the stored position's picture and description while the chooser is still hidden
  // (it wakes only when first shown), so the renderer readies them before it shows.
  void show_stored_picture();

 private:
  engine::Sequence Wait();
  engine::Sequence Wait2();
  engine::Sequence IE_btn_Oruzje();
  engine::Sequence IE_sakri_Menu2();
  engine::Sequence _UnlockDelay();

  void lock_overlay();
  void show_weapon();
  void load_pictures();
  void step(int direction);
  void set_hidden(engine::GameObject* panel, bool hidden);
  void open_gun();
  void event(const std::string& text);
  std::string picture_path(int weapon) const;
  static std::string weapon_name(int weapon);
  static std::string description(int weapon);
  std::string title(int position) const;
  static constexpr const char* kTitle = "txt_gun_title";  // the name and place above the card
  // The rounds the player has fired with a weapon, under its card.
  std::string rounds_fired(int weapon) const;
  static constexpr const char* kRounds = "txt_card_rounds";

  engine::ObjRef oruzje;  // "btn_Oruzje"
  bool active = false;    // the more-weapons page is showing
  std::string kojeOruzje;  // the last unlock event text
};
