// Patchel2: the second-stage updater.
//
// Started with "UPDATE" from the installation folder. Reads the update server's base
// address ([Update] IP of the installed Update.ini), fetches <base>Update.ini and,
// when it offers a newer VERSION than the installed one, places it in the folder
// TempUpdate (made afresh, with TempUpdate\Download\ in it; the updater's record of an
// unfinished replacement, TempUpdate\Backup\, stays) and starts the updater Patchel1 with
// "UPDATE". The download goes through the updater's proxy (Proxy.ini) when one is
// set. Nothing is shown to the user.
//
// Exit: 0 the updater was started; 1 nothing to do (no "UPDATE", no updater, no
// newer version); 2 failure (no server address, download or configuration failed).
#include <curl/curl.h>
#include <dirent.h>
#include <spawn.h>
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "oc.h"

extern char** environ;

namespace {

constexpr size_t kMaxConfig = 64 * 1024;

// The entry of dir whose name equals name ignoring ASCII case ("" when none).
std::string find_ci(const std::string& dir, const std::vector<std::string>& names) {
  for (const auto& n : names)
    if (oc::is_file(dir + n)) return dir + n;
  DIR* d = opendir(dir.c_str());
  if (!d) return {};
  std::string found;
  while (dirent* e = readdir(d)) {
    for (const auto& n : names)
      if (strcasecmp(e->d_name, n.c_str()) == 0 && oc::is_file(dir + e->d_name)) found = dir + e->d_name;
    if (!found.empty()) break;
  }
  closedir(d);
  return found;
}

struct Version {
  unsigned v[4] = {0, 0, 0, 0};
};

// a.b.c.d / a.b.c -> as written, a.b -> 0.a.b.0, anything else 0.0.0.0
Version parse_version(const std::string& text) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < text.size()) {
    size_t j = text.find('.', i);
    if (j == std::string::npos) j = text.size();
    parts.push_back(text.substr(i, j - i));
    i = j + 1;
  }
  Version r;
  auto num = [](const std::string& s, unsigned mask) { return static_cast<unsigned>(atoi(s.c_str())) & mask; };
  if (parts.size() == 4 || parts.size() == 3) {
    for (size_t k = 0; k < parts.size(); ++k) r.v[k] = num(parts[k], k == 3 ? 0xFFFFFFFFu : 0xFFFFu);
  } else if (parts.size() == 2) {
    r.v[1] = num(parts[0], 0xFFFF);
    r.v[2] = num(parts[1], 0xFFFF);
  }
  return r;
}

bool newer(const Version& a, const Version& b) {
  for (int k = 0; k < 4; ++k)
    if (a.v[k] != b.v[k]) return a.v[k] > b.v[k];
  return false;
}

size_t collect(char* buf, size_t size, size_t n, void* p) {
  auto* s = static_cast<std::string*>(p);
  if (s->size() + size * n > kMaxConfig) return 0;  // too large: not a configuration
  s->append(buf, size * n);
  return size * n;
}

// The updater's proxy settings (Proxy.ini in the installation folder), shared with it.
struct Proxy {
  long type = -1;  // libcurl proxy type; -1: none
  std::string address, userpwd;
};

Proxy read_proxy(const std::string& dir) {
  Proxy p;
  std::string ini = find_ci(dir, {"Proxy.ini"});
  if (ini.empty() || oc::ini_value(ini, "proxy", "proxy") != "1") return p;
  switch (atoi(oc::ini_value(ini, "proxy", "proxytype").c_str())) {
    case 0: p.type = CURLPROXY_SOCKS4; break;
    case 1: case 3: case 4: p.type = CURLPROXY_HTTP; break;
    case 2: p.type = CURLPROXY_SOCKS5; break;
    case 5: p.type = CURLPROXY_SOCKS4A; break;
    default: return p;
  }
  p.address = oc::ini_value(ini, "proxy", "ip") + ":" + std::to_string(atoi(oc::ini_value(ini, "proxy", "port").c_str()));
  std::string user = oc::ini_value(ini, "proxy", "usr"), pwd = oc::ini_value(ini, "proxy", "password");
  if (!user.empty()) p.userpwd = user + ":" + pwd;
  return p;
}

bool fetch(const std::string& url, const Proxy& proxy, std::string& body) {
  CURL* h = curl_easy_init();
  if (!h) return false;
  if (proxy.type >= 0) {
    curl_easy_setopt(h, CURLOPT_PROXY, proxy.address.c_str());
    curl_easy_setopt(h, CURLOPT_PROXYTYPE, proxy.type);
    if (!proxy.userpwd.empty()) curl_easy_setopt(h, CURLOPT_PROXYUSERPWD, proxy.userpwd.c_str());
  }
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 15L);
  curl_easy_setopt(h, CURLOPT_TIMEOUT, 60L);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
  oc::curl_tls(h);
  CURLcode rc = curl_easy_perform(h);
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(h);
  if (rc != CURLE_OK || status != 200) {
    fprintf(stderr, "Patchel2: download of %s failed (%d, HTTP %ld)\n", url.c_str(), static_cast<int>(rc), status);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || strcasecmp(argv[argc - 1], "UPDATE") != 0) return 1;
  std::string dir = oc::program_dir();
  std::string updater = find_ci(dir, {"Patchel1", "Patchel1.exe"});
  if (updater.empty()) return 1;

  std::string installed = find_ci(dir, {"Update.ini"});
  std::string base = installed.empty() ? "" : oc::ini_value(installed, "Update", "IP");
  if (base.empty()) {
    fprintf(stderr, "Patchel2: no update server in %sUpdate.ini\n", dir.c_str());
    return 2;
  }
  if (base.back() != '/') base += '/';

  curl_global_init(CURL_GLOBAL_DEFAULT);
  std::string body;
  bool ok = fetch(base + "Update.ini", read_proxy(dir), body);
  curl_global_cleanup();
  if (!ok) return 2;

  // what the server sent must be an update configuration
  std::string new_version = oc::ini_text_value(body, "Update", "VERSION");
  if (new_version.empty() || body.find('\0') != std::string::npos) {
    fprintf(stderr, "Patchel2: %sUpdate.ini is not an update configuration\n", base.c_str());
    return 2;
  }
  std::string cur_version = installed.empty() ? "" : oc::ini_value(installed, "Update", "VERSION");
  if (!newer(parse_version(new_version), parse_version(cur_version))) return 1;

  std::string temp = dir + "TempUpdate";
  // a fresh folder: nothing left from an earlier attempt, except the updater's record of a
  // replacement it has to undo at its next start (TempUpdate/Backup)
  std::error_code ec;
  if (std::filesystem::is_directory(temp, ec)) {
    for (const auto& e : std::filesystem::directory_iterator(temp, ec))
      if (strcasecmp(e.path().filename().c_str(), "Backup") != 0) std::filesystem::remove_all(e.path(), ec);
  } else {
    std::filesystem::remove_all(temp, ec);
  }
  if (!oc::make_dirs(temp + "/Download") || !oc::write_file_atomic(temp + "/Update.ini", body)) {
    fprintf(stderr, "Patchel2: cannot prepare %s\n", temp.c_str());
    return 2;
  }

  std::string arg0 = updater, arg1 = "UPDATE";
  char* args[] = {arg0.data(), arg1.data(), nullptr};
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  pid_t pid;
  int rc = posix_spawn(&pid, updater.c_str(), nullptr, &attr, args, environ);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    fprintf(stderr, "Patchel2: cannot start %s\n", updater.c_str());
    return 2;
  }
  return 0;
}
