#pragma once
// The start scene's loaders. `LevelAsyncLoading` loads "main" in the background behind a loading
// bar with its activation held, and opens it only once the player continues (the button, or the
// host after its start advert). `LoadScene` switches to "main" at the end of its first frame.
#include <string>

#include "engine/behaviour.h"
#include "engine/ui.h"

namespace engine {
struct SceneLoad;
}

class LevelAsyncLoading : public engine::Behaviour {
 public:
  static constexpr const char* kReady = "READY";  // what the loading display says once ready
  engine::CompRef<engine::UiImage> loadingProgress;  // the bar; its fill shows the progress
  engine::ObjRef ContinueBtn, LoadingGO;
  engine::SceneLoad* async = nullptr;  // the load of "main", owned by the World
  float counter = 1.0f;                // percent shown
  bool AdOk = false;                   // the continue button has been offered

  static constexpr const char* kScene = "main";

  void on_first_frame() override;
  void on_frame() override;
  bool changing() const override;  // the bar moves by itself until it is full or waits for files
  void nastaviContinueIzAS(std::string nesto);
  void OpenScene();
  void ShowStartInterstital();
  void ShowBanner();

 private:
  float cap() const;  // how far the bar may go: all the way, or as far as the files have come
};

class LoadScene : public engine::Behaviour {
 public:
  void on_first_frame() override;

 private:
  engine::Sequence Switch();
};
