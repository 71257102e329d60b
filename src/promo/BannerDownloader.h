#pragma once
// The banner rotators: each picks one of its server folders at random, reads the text file that
// names the promoted app's store identifier, downloads three pictures at once and shows them in
// turn on its displays, `intervalTime` seconds each. `BannerDownloader` and `BannerDownloader1`
// run the same code, each with its own class-level state, so two can promote different apps.
#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/render.h"

template <class Self> class BannerRotator : public engine::Behaviour {
 public:
  std::vector<std::string> URL_LOCATIONS;  // candidate server folders
  std::string PACKAGE_NAME, SIZE, MARKET_NAME;  // the dot-separated parts of the file names
  std::vector<engine::ObjRef> banners;  // the displays; all show the same picture
  int intervalTime = 5;  // seconds of game time per picture
  std::vector<engine::SpritePtr> bannerSprites;  // downloaded pictures, in order of arrival
  std::string URL_LOCATION;  // the folder picked at start

  static inline float waitTime = 0.0f;  // the wait between pictures, in game seconds
  static inline int randomLink = 0;     // index of the picked folder
  static inline std::string linkToOpen;  // the promoted app's store page; "" until known or when refused
  static inline std::string appToOpen;   // the store identifier as the text file gave it
  static inline int downloadCounter = 0;  // picture downloads finished, successful or not
  static inline bool didFinishDownload = false;  // all three have finished
  static inline int bannerIndex = 0;  // the picture shown next

  void on_first_frame() override;

 private:
  engine::Sequence getTxt();
  engine::Sequence DownloadImage(std::string url);
  engine::Sequence SwapBannersOnInterval();
  void show_banners(bool shown);
  std::string server_file();  // folder + "/" + the three name parts
};

class BannerDownloader : public BannerRotator<BannerDownloader> {};
class BannerDownloader1 : public BannerRotator<BannerDownloader1> {};
