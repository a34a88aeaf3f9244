// Test support: runs a peer from peers/ (python3 script) as a child process. The peer
// binds port 0, prints "READY <port>" and then whatever it records, one line each; it
// reads commands on its standard input (command()).
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace zytest {

inline std::string source_dir() {
  const char* s = std::getenv("ZY_SOURCE_DIR");
#ifdef ZY_SOURCE_DIR
  return s ? s : ZY_SOURCE_DIR;
#else
  return s ? s : ".";
#endif
}

// The interpreter of the peers (the standard library is all they need): the system's own when
// there is one, which starts in a fraction of the time of a version manager's wrapper found first
// on the path; python3 from the path otherwise.
inline const char* python() { return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3"; }

class Peer {
 public:
  // script: file name under peers/; args: its command-line arguments.
  explicit Peer(const std::string& script, std::vector<std::string> args = {}, int ready_timeout_ms = 60000) {
    std::string path = source_dir() + "/peers/" + script;
    std::vector<std::string> argv_s = {python(), "-u", path};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2], ins[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    if (pipe2(ins, O_CLOEXEC) != 0) {
      close(fds[0]);
      close(fds[1]);
      throw std::runtime_error("pipe");
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_adddup2(&fa, ins[0], 0);
    if (posix_spawnp(&pid_, argv_s[0].c_str(), &fa, nullptr, argv.data(), environ) != 0) {
      posix_spawn_file_actions_destroy(&fa);
      for (int f : {fds[0], fds[1], ins[0], ins[1]}) close(f);
      throw std::runtime_error("cannot start " + path);
    }
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    close(ins[0]);
    fd_ = fds[0];
    in_ = ins[1];
    reader_ = std::thread([this] { read_loop(); });
    bool ready;
    {
      std::unique_lock<std::mutex> lk(m_);
      ready = cv_.wait_for(lk, std::chrono::milliseconds(ready_timeout_ms), [&] { return port_ != 0 || eof_; }) && port_ != 0;
    }
    if (!ready) {
      stop();
      throw std::runtime_error("peer " + script + " did not print READY");
    }
  }
  ~Peer() { stop(); }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  int port() const { return port_; }

  // Writes one command line to the peer's standard input.
  bool command(const std::string& line) {
    static const bool no_sigpipe = (signal(SIGPIPE, SIG_IGN), true);  // a dead peer fails the write
    (void)no_sigpipe;
    std::string l = line + "\n";
    std::lock_guard<std::mutex> lk(in_m_);
    size_t at = 0;
    while (in_ >= 0 && at < l.size()) {
      ssize_t n = write(in_, l.data() + at, l.size() - at);
      if (n <= 0) return false;
      at += (size_t)n;
    }
    return at == l.size();
  }
  // Lines printed after READY that contain text, from the n-th such line on.
  std::vector<std::string> lines_with(const std::string& text) {
    std::vector<std::string> out;
    for (auto& l : lines())
      if (l.find(text) != std::string::npos) out.push_back(l);
    return out;
  }

  // Lines the peer printed after READY.
  std::vector<std::string> lines() {
    std::lock_guard<std::mutex> lk(m_);
    return lines_;
  }
  // Waits until a printed line contains text; returns that line, or "" on time-out.
  std::string wait_line(const std::string& text, int timeout_ms = 60000) {
    std::unique_lock<std::mutex> lk(m_);
    std::string found;
    cv_.wait_for(lk, std::chrono::milliseconds(timeout_ms), [&] {
      for (auto& l : lines_)
        if (l.find(text) != std::string::npos) { found = l; return true; }
      return eof_;
    });
    return found;
  }
  // Waits until at least n printed lines contain text; false on time-out.
  bool wait_count(const std::string& text, size_t n, int timeout_ms = 60000) {
    std::unique_lock<std::mutex> lk(m_);
    return cv_.wait_for(lk, std::chrono::milliseconds(timeout_ms), [&] {
      size_t k = 0;
      for (auto& l : lines_) k += l.find(text) != std::string::npos;
      return k >= n || eof_;
    });
  }
  void stop() {
    {
      std::lock_guard<std::mutex> lk(in_m_);
      if (in_ >= 0) {
        close(in_);
        in_ = -1;
      }
    }
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int st;
      waitpid(pid_, &st, 0);
      pid_ = -1;
    }
    if (reader_.joinable()) reader_.join();
    if (fd_ >= 0) {
      close(fd_);
      fd_ = -1;
    }
  }

 private:
  void read_loop() {
    std::string buf;
    char chunk[4096];
    for (;;) {
      ssize_t n = read(fd_, chunk, sizeof chunk);
      if (n <= 0) break;
      buf.append(chunk, (size_t)n);
      size_t pos;
      while ((pos = buf.find('\n')) != std::string::npos) {
        std::string line = buf.substr(0, pos);
        buf.erase(0, pos + 1);
        std::lock_guard<std::mutex> lk(m_);
        if (port_ == 0 && line.rfind("READY ", 0) == 0)
          port_ = std::atoi(line.c_str() + 6);
        else
          lines_.push_back(line);
        cv_.notify_all();
      }
    }
    std::lock_guard<std::mutex> lk(m_);
    eof_ = true;
    cv_.notify_all();
  }
  pid_t pid_ = -1;
  int fd_ = -1;
  int in_ = -1;
  std::mutex in_m_;
  std::thread reader_;
  std::mutex m_;
  std::condition_variable cv_;
  int port_ = 0;
  bool eof_ = false;
  std::vector<std::string> lines_;
};

}  // namespace zytest
