#pragma once
// The tap handlers on the banner displays, which open the promoted app's store page and report
// the tap, and `openUrl`, which leaves the gun scene for this app's own store page.
#include "engine/behaviour.h"
#include "engine/sequence.h"

// A tap on the display runs openHere().
template <class Self> class BannerTap : public engine::Behaviour {
 public:
  void on_release() override { static_cast<Self*>(this)->openHere(); }
  void on_click() override { static_cast<Self*>(this)->openHere(); }
};

// On the carousel's displays: opens the first rotator's link and reports the next picture's index.
class _bannerURL : public BannerTap<_bannerURL> {
 public:
  void on_first_frame() override;
  void openHere();
};

// On the first rotator's displays.
class banerUrl : public BannerTap<banerUrl> {
 public:
  void openHere();
};

// On the second rotator's displays.
class banerUrl1 : public BannerTap<banerUrl1> {
 public:
  void openHere();
};

// Shown on the gun side: at its first frame it sends the gun scene back to the menu and opens
// this app's own store page, then hides its object. Every later showing does the same in the
// frame after it, as the first did.
class openUrl : public engine::Behaviour {
 public:
  void on_activate() override;
  void on_first_frame() override;
  void Otvori_URL();

 private:
  engine::Sequence open_again();
  engine::ObjRef initGO;  // the gun scene controller's object "_init"
  bool opened = false;    // the first frame has come (it comes once per object)
};
