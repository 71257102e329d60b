#pragma once
// SIGINT and SIGTERM ask the program to stop. The handler only notes which signal came; the
// frame loops look once a frame and end the run the way closing the window does, settings saved.
// A second signal of the same kind ends the program at once, for a run stuck outside its loops.
namespace engine::platform {

// Installs the handlers. Call before SDL starts: SDL then leaves them in place.
void catch_stop_signals();
// 0 until a stop signal came, then its number.
int stop_signal();

}  // namespace engine::platform
