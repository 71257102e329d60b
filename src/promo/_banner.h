#pragma once
// The banner carousel with its local cache: at most once a day (by the day of the month) it
// empties the cache, reads the server's text file and fetches pictures 1, 2, 3 ... until the
// first one missing, caching each as "Com" + n + ".png" in the data folder; then, and on every
// start of the same day, it shows the cached pictures in turn, `SlideShowPause` seconds each.
// The text file's only command is "DELETE", which empties the cache.
#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/picture.h"
#include "engine/render.h"

class _banner : public engine::Behaviour {
 public:
  bool DebugOn = false;  // at start, empty the cache and do nothing else
  std::string URL_LOCATION;  // server folder address
  std::string PACKAGE_NAME, SIZE, MARKET_NAME;  // the dot-separated parts of the server's file names
  engine::CompRef<engine::SpriteRenderer> UrlMat;  // its material shows the current picture
  std::vector<engine::ObjRef> banners;  // the displays, shown and hidden together
  float SlideShowPause = 5.0f;  // seconds of game time per slide

  // The last text-file body; " " after a purge.
  static inline std::string currentUrl;

  // A server delivering picture after picture never fills the disk: a pass stops here.
  static constexpr int kMaxPictures = 50;

  void on_first_frame() override;

 private:
  engine::Sequence getTxt();
  engine::Sequence DownloadImg();
  engine::Sequence SaveImg(engine::PicturePtr picture);
  engine::Sequence carousel();
  engine::Sequence DELETEALL();
  void disableBanner();
  void enableeBanner();
  void end_pass(const std::string& why);  // a picture could not be had: stamp the day, show what is cached
  std::string server_file() const;        // folder + "/" + the three name parts
  std::string cache_address(int n) const;  // "file:" + data folder + "/Com" + n + ".png"

  int Num = 1;         // number of the next picture to download
  int maxNum = 0;      // number of cached pictures
  int LastUpdate = 0;  // day of the month of the last completed pass
  int curUpdate = 0;   // today's day of the month
  int currentNum = 1;  // number of the next cached picture to show
  int num = 0;         // purge counter
  bool finished = false;  // purge end flag
};
