// Sound: WAV files through a player found on the system (paplay, pw-play, aplay), one
// sound at a time as on Windows; with no player, nothing is played (said once on stderr).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

#include "plat/paths.h"

// Plays sounds by spawning an external player process, with g_m guarding which player is current.
// Each play request finds the player, stops the current sound, takes a new generation number and
// hands it to the playback loop, which runs on a detached thread or in the caller. The loop checks
// that number under g_m before each spawn and after each exit, so a newer sound or a stop ends it.
// Beep goes the same way with a temporary file it synthesizes.
extern char** environ;

namespace {

std::mutex g_m;
pid_t g_current = 0;     // the player of the sound now playing
unsigned g_generation = 0;  // bumped by every new sound or stop (ends a loop)

std::string find_player() {
  static std::once_flag once;
  static std::string player;
  std::call_once(once, [] {
    const char* path = getenv("PATH");
    std::string ps = path ? path : "/usr/bin:/bin";
    // Names are tried in order over the whole PATH, so paplay in the last directory wins over
    // aplay in the first. Empty PATH entries are skipped by the j > i test.
    for (const char* name : {"paplay", "pw-play", "aplay"}) {
      size_t i = 0;
      while (i <= ps.size() && player.empty()) {
        size_t j = ps.find(':', i);
        if (j == std::string::npos) j = ps.size();
        std::string p = ps.substr(i, j - i) + "/" + name;
        if (j > i && access(p.c_str(), X_OK) == 0) player = p;
        i = j + 1;
      }
      if (!player.empty()) break;
    }
    if (player.empty()) {
      static const char msg[] = "kwtr: no sound player found (paplay, pw-play, aplay); sounds are silent\n";
      ssize_t w = write(2, msg, sizeof(msg) - 1);
      (void)w;
    }
  });
  return player;
}

pid_t start_player(const std::string& player, const std::string& file) {
  std::vector<std::string> a = {player};
  if (player.size() >= 5 && player.compare(player.size() - 5, 5, "aplay") == 0) a.push_back("-q");
  a.push_back(file);
  std::vector<char*> argv;
  // argv points into the strings of a, so a must not change from here until posix_spawn returns.
  for (auto& s : a) argv.push_back(s.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  // Without this the player would inherit the program's open files and sockets and hold them open
  // while it plays.
  posix_spawn_file_actions_addclosefrom_np(&fa, 3);
  pid_t pid = 0;
  int e = posix_spawn(&pid, player.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  return e == 0 ? pid : 0;
}

// The caller must hold g_m. Raising the generation makes a running loop give up; the signal makes
// its waitpid return.
void stop_locked() {
  ++g_generation;
  if (g_current > 0) kill(g_current, SIGTERM);
  g_current = 0;
}

// Plays file once (or looped) and returns when it has ended or was stopped.
void play_blocking(const std::string& player, const std::string& file, bool loop, unsigned gen, bool remove_after) {
  for (;;) {
    pid_t pid;
    {
      std::lock_guard<std::mutex> lk(g_m);
      // A newer request may have come in between play releasing g_m and this point; then nothing
      // is spawned.
      if (gen != g_generation) break;
      pid = start_player(player, file);
      g_current = pid;
    }
    if (pid <= 0) break;
    int st;
    // The wait runs without g_m, otherwise no other thread could stop the sound.
    while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    {
      std::lock_guard<std::mutex> lk(g_m);
      // A newer sound may already have stored its own pid, which must stay.
      if (g_current == pid) g_current = 0;
      if (!loop || gen != g_generation) break;
    }
  }
  if (remove_after) unlink(file.c_str());
}

BOOL play(const std::string& file, bool async, bool loop, bool remove_after) {
  std::string player = find_player();
  unsigned gen;
  {
    std::lock_guard<std::mutex> lk(g_m);
    stop_locked();
    gen = g_generation;
  }
  if (player.empty()) {
    if (remove_after) unlink(file.c_str());
    return TRUE;
  }
  if (async) {
    // std::thread copies its arguments, so the strings outlive this call.
    std::thread(play_blocking, player, file, loop, gen, remove_after).detach();
  } else {
    // Looping is off here, since the caller would otherwise be blocked until another thread
    // stopped the sound.
    play_blocking(player, file, false, gen, remove_after);
  }
  return TRUE;
}

}  // namespace

BOOL PlaySoundA(LPCSTR sound, HMODULE, DWORD flags) {
  if (!sound || (flags & SND_PURGE)) {
    std::lock_guard<std::mutex> lk(g_m);
    stop_locked();
    return TRUE;
  }
  if ((flags & SND_RESOURCE) == SND_RESOURCE || (flags & SND_MEMORY)) return FALSE;  // not kept here
  if (!(flags & SND_FILENAME)) return TRUE;  // a system alias: no sound scheme here
  std::string path = plat::to_host_path(sound);
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return FALSE;
  return play(path, (flags & SND_ASYNC) != 0, (flags & SND_LOOP) && (flags & SND_ASYNC), false);
}
BOOL PlaySound(LPCSTR sound, HMODULE module, DWORD flags) { return PlaySoundA(sound, module, flags); }
BOOL sndPlaySoundA(LPCSTR sound, UINT flags) {
  // SND_FILENAME is forced on, as PlaySoundA treats a name without it as an alias and plays
  // nothing.
  return PlaySoundA(sound, nullptr, (flags & (SND_ASYNC | SND_LOOP | SND_NODEFAULT)) | SND_FILENAME);
}

BOOL Beep(DWORD freq, DWORD duration_ms) {
  if (freq < 37 || freq > 32767) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string player = find_player();
  if (player.empty() || duration_ms == 0) return TRUE;
  // A sine tone as a 16-bit mono WAV file, played to its end.
  const uint32_t rate = 22050;
  // The length is capped at 10 seconds and computed in 64 bits: 500 ms gives 22050 * 500 / 1000 =
  // 11025 samples.
  uint32_t samples = (uint32_t)((uint64_t)rate * std::min<DWORD>(duration_ms, 10000) / 1000);
  std::string w = "RIFF";
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) w += (char)((v >> (8 * i)) & 0xFF);
  };
  auto u16 = [&](uint16_t v) {
    w += (char)(v & 0xFF);
    w += (char)(v >> 8);
  };
  // The RIFF size counts what follows it: 36 header bytes plus two per sample, 22086 for 11025
  // samples.
  u32(36 + samples * 2);
  w += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  w += "data";
  u32(samples * 2);
  for (uint32_t i = 0; i < samples; ++i) u16((uint16_t)(int16_t)(8000 * std::sin(2 * M_PI * freq * i / rate)));
  char tmpl[] = "/tmp/kwtr-beep-XXXXXX";
  int fd = mkstemp(tmpl);
  if (fd < 0) return TRUE;
  bool ok = write(fd, w.data(), w.size()) == (ssize_t)w.size();
  close(fd);
  if (!ok) {
    unlink(tmpl);
    return TRUE;
  }
  // play removes the temporary file on every path, even when the sound is cut short.
  return play(tmpl, false, false, true);
}

BOOL MessageBeep(UINT) { return TRUE; }
