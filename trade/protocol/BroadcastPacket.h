// Push packets: an 8-digit body length, then "#" and key=value "#" for every pair in byte order
// of the keys. Keys and values are raw text (no escaping when encoding); decoding splits at "#"
// outside double quotes (the quotes dropped) and keeps backslashes as text.
#pragma once
#include <map>
#include <string>

#include "Packet.h"

class CPacketRouteable : public virtual CPacket {
 public:
  virtual void GetRouteKey(std::string& key) = 0;
};

class CPairPacket : public virtual CPacketRouteable {
 public:
  virtual ~CPairPacket() = default;
  virtual const char* GetExtra(const char* a, const char* b) = 0;
  // "#" then key, pairSep, value, itemSep for every pair in key order.
  virtual void Join(std::string& out, const char* itemSep, const char* pairSep) const;

  // A null key or value is ignored; a later set replaces the value.
  void SetValue(const char* key, const char* value);
  void SetValue(const char* key, const std::string& value);
  void SetValue(const char* key, int value);
  void SetValue(const char* key, double value);  // fixed, 8 decimals
  // 0 and the value, or -1 and "" (absent or null key).
  int GetValue(const char* key, std::string& out) const;
  // 0 and the leading decimal number of the value (0 when it has none); -1 with out unchanged.
  int GetValue(const char* key, double& out) const;
  int GetValue(const char* key, int& out) const;
  // Merges the pairs of a body text ("#k=v#..."); 0 when a pair was read, else -1.
  int ParsePairs(const std::string& body);
  const std::map<std::string, std::string>& GetPairs() const { return m_pairs; }

 protected:
  std::map<std::string, std::string> m_pairs;
};

class CBroadcastPacket : public CPairPacket {
 public:
  // Reads the text up to its first NUL, and no further than length when it is positive.
  int Decode(const char* buffer, int length) override;
  const char* Encode(int* length) override;
  // The value of "ApiName" ("" when absent), kept as the packet's name.
  std::string GetName() override;
  const char* GetExtra(const char* a, const char* b) override { return ""; }
  void GetRouteKey(std::string& key) override { key.clear(); }

 private:
  std::string m_strEncoded;
  std::string m_strName;
};
