// Dumpora: the crash-report program.
//
// Argument text (the arguments joined by blanks; they arrive in UTF-8, as the platform
// starts programs, and are taken back to GBK):
//   <product>|<info>|...|<dump path>[?<extra file>...]
// as the crash handlers pass it: "product|version|program|dump?files" or
// "name|argument|dump". Paths are Windows paths (GBK).
//
// The dump and the extra files are copied into the report folder <dump folder>\<dump
// name without extension>\ together with report.txt; when the object-storage library
// in the program folder is configured, the report folder's files are uploaded to
// crash/<product>/<report folder name>/.
//
// Exit: 0 done (also when the upload failed), 1 the dump is missing or the report
// folder cannot be written, 2 bad arguments.
#include <dlfcn.h>
#include <sys/time.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "oc.h"
#include "oss_c_sdk.h"

namespace {

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  size_t i = 0;
  while (true) {
    size_t j = s.find(sep, i);
    out.push_back(s.substr(i, j == std::string::npos ? std::string::npos : j - i));
    if (j == std::string::npos) break;
    i = j + 1;
  }
  return out;
}

std::string stem(const std::string& name) {
  size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// A remote folder name made of the product: letters, digits and a few signs.
std::string remote_segment(const std::string& s) {
  std::string out;
  for (unsigned char c : s) out += (isalnum(c) || c == '-' || c == '_' || c == '.') ? static_cast<char>(c) : '_';
  if (out.empty() || out == "." || out == "..") out = "unknown";
  return out;
}

std::string now_text() {
  time_t t = time(nullptr);
  struct tm tm;
  localtime_r(&t, &tm);
  char b[32];
  strftime(b, sizeof b, "%Y-%m-%d %H:%M:%S", &tm);
  return b;
}

bool upload(const std::string& folder, const std::string& remote_dir, const std::vector<std::string>& files) {
  void* h = dlopen((oc::program_dir() + "liboss_c_sdk.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) return false;
  auto init = reinterpret_cast<oss_initialize_fn>(dlsym(h, "oss_initialize"));
  auto deinit = reinterpret_cast<oss_deinitialize_fn>(dlsym(h, "oss_deinitialize"));
  auto mkdir = reinterpret_cast<oss_create_dir_fn>(dlsym(h, "oss_create_dir"));
  auto put = reinterpret_cast<oss_put_object_to_dir_fn>(dlsym(h, "oss_put_object_to_dir"));
  bool ok = false;
  if (init && deinit && mkdir && put) {
    if (init()) {
      ok = mkdir(nullptr, remote_dir.c_str()) != 0;
      for (const auto& f : files)
        if (ok) ok = put(nullptr, remote_dir.c_str(), (folder + f).c_str()) != 0;
      fprintf(stderr, ok ? "Dumpora: uploaded to %s\n" : "Dumpora: upload to %s failed\n", remote_dir.c_str());
    }
    deinit();
  }
  dlclose(h);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += oc::utf8_to_gbk(argv[i]);
  }
  std::vector<std::string> fields = split(text, '|');
  if (fields.size() < 3 || fields.front().empty()) {
    fprintf(stderr, "Dumpora: expected product|...|dump path[?file...]\n");
    return 2;
  }
  std::vector<std::string> paths = split(fields.back(), '?');
  std::string dump_win = paths.front();
  std::string dump = oc::host_path(dump_win);
  if (dump.empty() || !oc::is_file(dump)) {
    fprintf(stderr, "Dumpora: no dump file %s\n", oc::gbk_to_utf8(dump_win).c_str());
    return 1;
  }
  std::string dump_name = oc::base_name(dump);
  std::string folder = dump.substr(0, dump.size() - dump_name.size()) + stem(dump_name) + "/";
  if (!oc::make_dirs(folder.substr(0, folder.size() - 1)) || !oc::copy_file(dump, folder + dump_name)) {
    fprintf(stderr, "Dumpora: cannot write the report folder %s\n", folder.c_str());
    return 1;
  }
  std::vector<std::string> copied = {dump_name};

  // report.txt in GBK with CR LF line ends
  std::string report = "产品:" + fields.front() + "\r\n";
  if (fields.size() == 4) {
    report += "版本:" + fields[1] + "\r\n";
    report += "程序:" + fields[2] + "\r\n";
  } else {
    for (size_t i = 1; i + 1 < fields.size(); ++i) report += "信息:" + fields[i] + "\r\n";
  }
  report += "转储文件:" + dump_win + "\r\n";
  for (size_t i = 1; i < paths.size(); ++i) {
    if (paths[i].empty()) continue;
    std::string src = oc::host_path(paths[i]);
    std::string target = oc::base_name(src);
    // keep every file: a name already taken gets the file's number in front
    for (const auto& c : copied)
      if (c == target || target == "report.txt") {
        target = std::to_string(i) + "_" + target;
        break;
      }
    bool ok = !src.empty() && oc::is_file(src) && oc::copy_file(src, folder + target);
    if (ok) copied.push_back(target);
    report += "附加文件:" + paths[i] + (ok ? "" : " (缺失)") + "\r\n";
  }
  report += "报告时间:" + now_text() + "\r\n";
  if (!oc::write_file_atomic(folder + "report.txt", report)) {
    fprintf(stderr, "Dumpora: cannot write %sreport.txt\n", folder.c_str());
    return 1;
  }
  copied.push_back("report.txt");

  std::string remote = "crash/" + remote_segment(oc::gbk_to_utf8(fields.front())) + "/" +
                       remote_segment(stem(dump_name)) + "/";
  upload(folder, remote, copied);
  printf("%s\n", folder.c_str());
  return 0;
}
