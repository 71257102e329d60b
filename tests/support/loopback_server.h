#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the web tests: it serves a table of routes, each with
// a fault mode, and records every request line. It starts in its constructor on a free port and
// stops in its destructor; each connection is answered on its own thread and then closed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

struct Route {
  enum class Mode {
    whole,     // status and body as given
    half,      // declares the whole length, sends half the body and hangs up
    drip,      // sends one byte every `drip_ms`, far under any sane low-speed limit
    redirect,  // 302 to `body`
    no_length  // no Content-Length: the body runs until the connection closes
  };
  int status = 200;
  std::string body;
  Mode mode = Mode::whole;
  int drip_ms = 400;
};

class LoopbackServer {
 public:
  LoopbackServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener_, 16) != 0)
      return;
    socklen_t len = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { accept_loop(); });
  }
  ~LoopbackServer() {
    stopping_ = true;
    if (acceptor_.joinable()) acceptor_.join();
    ::close(listener_);
    std::lock_guard lock(mutex_);
    for (auto& t : connections_) t.join();
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  bool running() const { return port_ != 0; }
  // "http://127.0.0.1:<port>"
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Routes by path without the query; an unknown path is a 404.
  void route(const std::string& path, Route r) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(r);
  }
  // Request targets as they came, query included.
  std::vector<std::string> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  void accept_loop() {
    while (!stopping_) {
      pollfd p{listener_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      int fd = ::accept(listener_, nullptr, nullptr);
      if (fd < 0) continue;
      std::lock_guard lock(mutex_);
      connections_.emplace_back([this, fd] { answer(fd); });
    }
  }

  void answer(int fd) {
    std::string head;
    char buf[1024];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 16384) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 2000) <= 0) break;
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      head.append(buf, size_t(n));
    }
    size_t sp1 = head.find(' '), sp2 = head.find(' ', sp1 + 1);
    std::string target = sp1 == std::string::npos || sp2 == std::string::npos ? "" : head.substr(sp1 + 1, sp2 - sp1 - 1);
    std::string path = target.substr(0, target.find('?'));
    Route r;
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(target);
      auto it = routes_.find(path);
      if (it == routes_.end())
        r = Route{404, "not here"};
      else
        r = it->second;
    }
    send_route(fd, r);
    ::close(fd);
  }

  void send_route(int fd, const Route& r) {
    std::string status = std::to_string(r.status) + (r.status < 300 ? " OK" : r.status < 400 ? " Found" : " Error");
    std::string head = "HTTP/1.1 " + status + "\r\nConnection: close\r\n";
    if (r.mode == Route::Mode::redirect) {
      send_all(fd, "HTTP/1.1 302 Found\r\nConnection: close\r\nLocation: " + r.body + "\r\nContent-Length: 0\r\n\r\n");
      return;
    }
    if (r.mode != Route::Mode::no_length) head += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
    send_all(fd, head + "\r\n");
    switch (r.mode) {
      case Route::Mode::half: send_all(fd, r.body.substr(0, r.body.size() / 2)); break;
      case Route::Mode::drip:
        for (char ch : r.body) {
          if (stopping_ || !send_all(fd, std::string(1, ch))) break;
          std::this_thread::sleep_for(std::chrono::milliseconds(r.drip_ms));
        }
        break;
      default: send_all(fd, r.body); break;
    }
  }

  static bool send_all(int fd, const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
      ssize_t n = ::send(fd, s.data() + done, s.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += size_t(n);
    }
    return true;
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  mutable std::mutex mutex_;
  std::map<std::string, Route> routes_;
  std::vector<std::string> requests_;
  std::vector<std::thread> connections_;
};

}  // namespace testing_support
