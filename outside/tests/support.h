// Test support for the outside stand-ins: private temporary folders, file reading,
// Windows paths, running programs, and a throw-away certificate authority with a
// server certificate for 127.0.0.1 made with the openssl command.
#pragma once
#include <iconv.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace outside_test {

// How long a peer may take to print READY: generous, machines running tests are loaded.
constexpr int kPeerReadyMs = 120000;
// How long to wait for something a program or a worker thread does by itself.
constexpr int kWaitMs = 60000;

inline std::string read_all(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// GBK -> UTF-8, as the platform gives a started program its arguments.
inline std::string gbk_to_utf8(const std::string& gbk) {
  iconv_t cd = iconv_open("UTF-8", "GB18030");
  if (cd == (iconv_t)-1) return gbk;
  std::string out(gbk.size() * 2 + 4, '\0');
  char* in = const_cast<char*>(gbk.data());
  size_t in_left = gbk.size(), out_left = out.size();
  char* o = out.data();
  size_t r = iconv(cd, &in, &in_left, &o, &out_left);
  iconv_close(cd);
  if (r == (size_t)-1) return gbk;
  out.resize(out.size() - out_left);
  return out;
}

// host path -> "Z:\..."
inline std::string win(const std::string& host) {
  std::string s = "Z:" + host;
  for (auto& c : s)
    if (c == '/') c = '\\';
  return s;
}

// The local time now in strftime's format.
inline std::string local_time(const char* fmt) {
  time_t t = time(nullptr);
  struct tm tm;
  localtime_r(&t, &tm);
  char b[64];
  return strftime(b, sizeof b, fmt, &tm) ? b : "";
}

inline std::string make_temp_dir(const char* tag) {
  std::string t = std::string("/tmp/") + tag + "_XXXXXX";
  if (!mkdtemp(t.data())) return {};
  return t;
}

struct TestCa {
  std::string dir, ca, cert, key;

  // Makes a CA and a server certificate signed by it; false when openssl failed.
  bool make(const std::string& folder) {
    dir = folder;
    ca = dir + "/ca.pem";
    cert = dir + "/srv.pem";
    key = dir + "/srv.key";
    std::ofstream(dir + "/ext.cnf") << "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                                       "keyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n";
    std::string q = " 2>>" + dir + "/openssl.log >/dev/null";
    std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes ";
    return run("openssl req -x509" + ec + "-keyout " + dir + "/ca.key -out " + ca +
               " -days 2 -subj /CN=zytest-ca -addext basicConstraints=critical,CA:TRUE"
               " -addext keyUsage=critical,keyCertSign,cRLSign" + q) &&
           run("openssl req" + ec + "-keyout " + key + " -out " + dir + "/srv.csr -subj /CN=127.0.0.1" + q) &&
           run("openssl x509 -req -in " + dir + "/srv.csr -CA " + ca + " -CAkey " + dir + "/ca.key -CAcreateserial -out " +
               cert + " -days 2 -extfile " + dir + "/ext.cnf" + q);
  }

 private:
  static bool run(const std::string& cmd) { return std::system(cmd.c_str()) == 0; }
};

// Exit status of the program, or -1 when it could not run or was killed.
inline int run_program(const std::string& exe, const std::vector<std::string>& args,
                       const std::vector<std::string>& env = {}) {
  std::vector<std::string> a = {exe};
  a.insert(a.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : a) argv.push_back(s.data());
  argv.push_back(nullptr);
  std::vector<std::string> e = env;  // first: getenv takes the first match
  for (char** p = environ; *p; ++p) e.push_back(*p);
  std::vector<char*> envp;
  for (auto& s : e) envp.push_back(s.data());
  envp.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  int st = 0;
  if (waitpid(pid, &st, 0) != pid) return -1;
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

}  // namespace outside_test
