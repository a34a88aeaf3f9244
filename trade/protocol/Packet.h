// The packet interface of the push channel and the trading transport, and the empty JSON base.
#pragma once
#include <string>

class CPacket {
 public:
  virtual ~CPacket() = default;
  virtual int Decode(const char* text, int length) = 0;
  virtual std::string Encode() = 0;
  virtual std::string GetName() = 0;
};

// The base of the trading JSON packets: nothing decoded, an empty text, an empty name; they are
// built and read by the transport's own operations.
class CJsonPacket : public CPacket {
 public:
  int Decode(const char* text, int length) override { return 0; }
  std::string Encode() override { return std::string(); }
  std::string GetName() override { return std::string(); }
};
