// The packet interface of the push channel and the trading transport, and the empty JSON base.
#pragma once
#include <string>

class CPacket {
 public:
  virtual ~CPacket() = default;
  // Fills the packet from a received text.
  virtual int Decode(const char* buffer, int length) = 0;
  // The wire text (valid until the next Encode or the packet's end) and its length.
  virtual const char* Encode(int* length) = 0;
  virtual std::string GetName() = 0;
};

// The base of the trading JSON packets: nothing decoded, an empty text, an empty name; they are
// built and read by the transport's own operations.
class CJsonPacket : public CPacket {
 public:
  int Decode(const char* buffer, int length) override { return 0; }
  const char* Encode(int* length) override {
    if (length) *length = 0;
    return "";
  }
  std::string GetName() override { return std::string(); }
};
