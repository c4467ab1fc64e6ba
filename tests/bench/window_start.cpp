// window_start RUNS PROGRAM ARGS...: starts PROGRAM RUNS times on the X
// server of DISPLAY and prints, one line a run, the milliseconds from its
// start until one of its windows is on the screen: mapped, viewable and
// larger than a pixel, which is what a user in front of it waits for. The
// program is then ended. The X server must show nothing else.
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

bool WindowOnScreen(Display* display) {
  Window root_return;
  Window parent;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root_return, &parent, &children, &count)) {
    return false;
  }
  bool shown = false;
  for (unsigned int i = 0; i < count && !shown; ++i) {
    XWindowAttributes a;
    shown = XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable &&
            a.width > 1 && a.height > 1;
  }
  if (children) XFree(children);
  return shown;
}

// A window that went away between the query of the tree and the look at
// its attributes is simply not on the screen; Xlib's own handler would end
// the program.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: window_start RUNS PROGRAM ARGS...\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "window_start: no X server on DISPLAY\n");
    return 1;
  }
  XSetErrorHandler(IgnoreError);
  for (int run = 0; run < runs; ++run) {
    while (WindowOnScreen(display)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
      execv(argv[2], argv + 2);
      _exit(127);
    }
    // Ten seconds at most: a program that never shows a window fails the run.
    bool shown = false;
    while (!shown && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
      shown = WindowOnScreen(display);
      if (!shown) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    XSync(display, False);
    if (!shown) {
      std::fprintf(stderr, "window_start: no window within 10 s\n");
      return 1;
    }
    std::printf("%.2f\n", ms);
  }
  XCloseDisplay(display);
  return 0;
}
