// A private X server for one run: Xvfb on a display number that it picks itself
// (-displayfd, so two runs never race for one), with openbox unless asked not to.
#pragma once

#include <sys/types.h>

#include <string>

namespace runner {

struct ScreenSettings {
  int width = 1920;
  int height = 1080;
  int depth = 24;
  bool windowManager = true;
};

class PrivateDisplay {
 public:
  PrivateDisplay() = default;
  ~PrivateDisplay() { Stop(); }
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  // Starting in steps, so that several displays can start side by side: the server
  // (returns at once), then waiting until it answers, then the window manager (returns
  // at once), then waiting until that maps windows. Each step does nothing after a
  // failed one.
  // With an authority file, only clients that hold its cookie may connect.
  bool Launch(const ScreenSettings& settings, const std::string& authFile, std::string& error);
  bool WaitServer(std::string& error);
  bool StartWindowManager(std::string& error);
  bool WaitWindowManager(std::string& error);
  bool Start(const ScreenSettings& settings, const std::string& authFile, std::string& error) {
    return Launch(settings, authFile, error) && WaitServer(error) && StartWindowManager(error) &&
           WaitWindowManager(error);
  }

  const std::string& Name() const { return name_; }  // ":N" once ready
  // Stops the window manager and the server and waits for both. The server removes its
  // socket and lock file on SIGTERM; if it has to be killed, they are removed here.
  void Stop();

 private:
  ScreenSettings settings_;
  std::string authFile_;
  pid_t server_ = -1;
  pid_t windowManager_ = -1;
  int displayFd_ = -1;  // read end of the pipe Xvfb writes its display number to
  std::string name_;
};

// Writes a new authority file (mode 0600) with a fresh random cookie that serves every
// display number: the servers read it with -auth, the clients through XAUTHORITY.
bool WriteAuthority(const std::string& path, std::string& error);

}  // namespace runner
