// Stand-in Dumpora for the crash handler tests: records its argument text (the arguments
// joined by blanks, taken from UTF-8 back to GBK as Dumpora does) in dumpora_args.txt beside
// itself.
#include <unistd.h>

#include "oc.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) text += (i > 1 ? " " : "") + oc::utf8_to_gbk(argv[i]);
  char self[4096] = {};
  if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return 1;
  std::string folder = self;
  folder.resize(folder.rfind('/') + 1);
  const std::string tmp = folder + "dumpora_args.tmp";
  FILE* f = fopen(tmp.c_str(), "wb");
  if (!f) return 1;
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
  return rename(tmp.c_str(), (folder + "dumpora_args.txt").c_str()) == 0 ? 0 : 1;
}
