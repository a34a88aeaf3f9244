// Push packet texts of any bytes: decoding gives an empty or partial map, the name and values
// read, and what decoded encodes again with a true length head.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "BroadcastPacket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  CBroadcastPacket p;
  p.Decode(text.c_str(), static_cast<int>(size));
  p.GetName();
  std::string s;
  double d = 0;
  int i = 0;
  p.GetValue("ApiName", s);
  p.GetValue("seqNo", d);
  p.GetValue("con_state", i);
  int n = 0;
  const char* wire = p.Encode(&n);
  if (n < 9 || atoi(std::string(wire, 8).c_str()) != n - 8 || wire[8] != '#') abort();
  CBroadcastPacket again;
  again.Decode(wire, n);
  return 0;
}
