// A bounded stand-in for libFuzzer: feeds the seed files of the given folders, then
// random mutations of them (bit flips, byte changes, cuts, splices, inserts), to
// LLVMFuzzerTestOneInput. Usage: target [--runs=N] [--seed=S] [corpus-dir-or-file ...]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  long runs = 10000;
  unsigned seed = 12345;
  std::vector<std::vector<uint8_t>> corpus;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("--runs=", 0) == 0) { runs = std::atol(a.c_str() + 7); continue; }
    if (a.rfind("--seed=", 0) == 0) { seed = (unsigned)std::atol(a.c_str() + 7); continue; }
    std::vector<fs::path> files;
    if (fs::is_directory(a)) {
      for (auto& e : fs::recursive_directory_iterator(a))
        if (e.is_regular_file()) files.push_back(e.path());
    } else if (fs::is_regular_file(a)) {
      files.push_back(a);
    }
    for (auto& f : files) {
      std::ifstream in(f, std::ios::binary);
      corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  if (corpus.empty()) corpus.push_back({});
  for (auto& c : corpus) LLVMFuzzerTestOneInput(c.data(), c.size());

  std::mt19937 rng(seed);
  auto rnd = [&](size_t n) { return n ? (size_t)(rng() % n) : 0; };
  for (long r = 0; r < runs; ++r) {
    std::vector<uint8_t> d = corpus[rnd(corpus.size())];
    int edits = 1 + (int)rnd(8);
    for (int e = 0; e < edits; ++e) {
      switch (rnd(6)) {
        case 0: if (!d.empty()) d[rnd(d.size())] ^= (uint8_t)(1u << rnd(8)); break;
        case 1: if (!d.empty()) d[rnd(d.size())] = (uint8_t)rng(); break;
        case 2: if (!d.empty()) d.resize(rnd(d.size())); break;
        case 3: d.insert(d.begin() + rnd(d.size() + 1), (uint8_t)rng()); break;
        case 4: {
          const auto& o = corpus[rnd(corpus.size())];
          if (!o.empty()) {
            size_t from = rnd(o.size()), len = 1 + rnd(o.size() - from);
            d.insert(d.begin() + rnd(d.size() + 1), o.begin() + from, o.begin() + from + len);
          }
          break;
        }
        case 5: {
          static const uint8_t interesting[] = {0, 0xFF, 0x7F, 0x80, '%', '"', '\\', '|', '#', '=', '<', '>'};
          if (!d.empty()) d[rnd(d.size())] = interesting[rnd(sizeof interesting)];
          break;
        }
      }
    }
    LLVMFuzzerTestOneInput(d.data(), d.size());
  }
  std::printf("fuzz: %zu seeds, %ld mutated runs, no fault\n", corpus.size(), runs);
  return 0;
}
