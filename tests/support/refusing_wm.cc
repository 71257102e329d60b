// A window manager that grants no size: it maps the windows it is asked to, fits one larger than
// the screen to the screen first, as managers do, and answers every later request to move or
// resize with the geometry the window already has (ICCCM 4.1.5). Nothing full screen either. The
// window test runs it to see the game follow the size its window really has.
// Usage: refusing_wm (on $DISPLAY; runs until killed)
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>

namespace {
bool g_taken = false;
int on_error(Display*, XErrorEvent* e) {
  if (e->error_code == BadAccess) g_taken = true;
  return 0;  // a window gone between its request and the answer
}

void refuse(Display* d, const XConfigureRequestEvent& r) {
  XWindowAttributes a{};
  if (!XGetWindowAttributes(d, r.window, &a)) return;
  XEvent notify{};
  notify.xconfigure.type = ConfigureNotify;
  notify.xconfigure.display = d;
  notify.xconfigure.event = r.window;
  notify.xconfigure.window = r.window;
  notify.xconfigure.x = a.x;
  notify.xconfigure.y = a.y;
  notify.xconfigure.width = a.width;
  notify.xconfigure.height = a.height;
  notify.xconfigure.border_width = a.border_width;
  notify.xconfigure.above = None;
  notify.xconfigure.override_redirect = False;
  XSendEvent(d, r.window, False, StructureNotifyMask, &notify);
}
}  // namespace

int main() {
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "refusing_wm: no display\n");
    return 1;
  }
  XSetErrorHandler(on_error);
  Window root = DefaultRootWindow(d);
  XSelectInput(d, root, SubstructureRedirectMask | SubstructureNotifyMask);
  XSync(d, False);
  if (g_taken) {
    std::fprintf(stderr, "refusing_wm: another window manager runs\n");
    return 1;
  }
  int screen_w = DisplayWidth(d, DefaultScreen(d)), screen_h = DisplayHeight(d, DefaultScreen(d));
  std::printf("refusing_wm: running\n");
  std::fflush(stdout);
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == MapRequest) {
      XWindowAttributes a{};
      if (XGetWindowAttributes(d, e.xmaprequest.window, &a) && (a.width > screen_w || a.height > screen_h))
        XMoveResizeWindow(d, e.xmaprequest.window, 0, 0, std::min(a.width, screen_w), std::min(a.height, screen_h));
      XMapWindow(d, e.xmaprequest.window);
    } else if (e.type == ConfigureRequest) {
      refuse(d, e.xconfigurerequest);
    }
  }
}
