// Test helpers for printing: a private home (documents folder) and search path, a fake
// CUPS, and poppler's tools to read back what was printed.
#pragma once
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "plat/gdi_internal.h"

namespace printtest {

inline std::string run(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// HOME and XDG_CONFIG_HOME point into a fresh folder; PATH holds only `bin` (where a
// fake lp/lpstat can go). Everything is put back on destruction.
class Env {
 public:
  Env() {
    char tmpl[] = "/tmp/zy_print_XXXXXX";
    root = mkdtemp(tmpl);
    bin = root + "/bin";
    mkdir(bin.c_str(), 0700);
    docs = root + "/Documents";
    save("HOME", root);
    save("XDG_CONFIG_HOME", root + "/.config");
    save("PATH", bin);
  }
  ~Env() {
    for (auto& [k, v] : saved_) {
      if (v.second) setenv(k.c_str(), v.first.c_str(), 1);
      else unsetenv(k.c_str());
    }
    run("/bin/rm -rf '" + root + "'");
  }
  // A CUPS whose default destination is `dest`; lp writes its arguments to lp.log.
  void fake_cups(const std::string& dest) {
    write_script("lpstat", "#!/bin/sh\necho \"system default destination: " + dest + "\"\n");
    write_script("lp", "#!/bin/sh\necho \"$@\" >> '" + root + "/lp.log'\n");
  }
  std::string lp_log() const {
    std::ifstream f(root + "/lp.log");
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  // Files in the documents folder (names), sorted.
  std::string doc_files() const { return run("/bin/ls -A '" + docs + "' 2>/dev/null"); }

  std::string root, bin, docs;

 private:
  void save(const std::string& k, const std::string& v) {
    const char* old = getenv(k.c_str());
    saved_.emplace_back(k, std::make_pair(old ? std::string(old) : std::string(), old != nullptr));
    setenv(k.c_str(), v.c_str(), 1);
  }
  void write_script(const std::string& name, const std::string& text) {
    std::string p = bin + "/" + name;
    std::ofstream(p) << text;
    chmod(p.c_str(), 0755);
  }
  std::vector<std::pair<std::string, std::pair<std::string, bool>>> saved_;
};

inline int pdf_pages(const std::string& pdf) {
  std::string info = run("/usr/bin/pdfinfo '" + pdf + "' 2>/dev/null");
  size_t p = info.find("Pages:");
  return p == std::string::npos ? -1 : atoi(info.c_str() + p + 6);
}

inline std::string pdf_text(const std::string& pdf, int page) {
  std::string n = std::to_string(page);
  return run("/usr/bin/pdftotext -f " + n + " -l " + n + " '" + pdf + "' - 2>/dev/null");
}

// One page rendered by pdftoppm at `dpi`.
inline bool render(const std::string& pdf, int page, int dpi, plat::DecodedImage* out) {
  std::string n = std::to_string(page);
  // an ASCII name beside the PDF (the decoder's path is a plain byte string)
  std::string prefix = pdf.substr(0, pdf.rfind('/') + 1) + "render-p" + n;
  run("/usr/bin/pdftoppm -r " + std::to_string(dpi) + " -f " + n + " -l " + n + " -singlefile -png '" + pdf +
      "' '" + prefix + "'");
  bool ok = plat::gdi_decode_file((prefix + ".png").c_str(), out);
  unlink((prefix + ".png").c_str());
  return ok;
}

// Dark pixels (each channel below 128) in [x0, x1) x [y0, y1) of an image.
inline int ink(const plat::DecodedImage& img, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = std::max(y0, 0); y < std::min(y1, img.height); ++y)
    for (int x = std::max(x0, 0); x < std::min(x1, img.width); ++x) {
      uint32_t p = img.pixels[(size_t)y * img.width + x];
      if (((p >> 16) & 0xFF) < 128 && ((p >> 8) & 0xFF) < 128 && (p & 0xFF) < 128) ++n;
    }
  return n;
}

}  // namespace printtest
