#include "BroadcastPacket.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <vector>

namespace {
const size_t kHeadLength = 8;
}

void CPairPacket::Join(std::string& out, const char* itemSep, const char* pairSep) const {
  out = "#";
  for (const auto& kv : m_pairs) out.append(kv.first).append(pairSep).append(kv.second).append(itemSep);
}

void CPairPacket::SetValue(const char* key, const char* value) {
  if (key && value) m_pairs[key] = value;
}

void CPairPacket::SetValue(const char* key, const std::string& value) {
  if (key) m_pairs[key] = value;
}

void CPairPacket::SetValue(const char* key, int value) {
  if (key) m_pairs[key] = std::to_string(value);
}

void CPairPacket::SetValue(const char* key, double value) {
  if (!key) return;
  char buf[64];
  int n = snprintf(buf, sizeof buf, "%.8f", value);
  m_pairs[key] = n > 0 && n < static_cast<int>(sizeof buf) ? std::string(buf, static_cast<size_t>(n)) : "";
}

int CPairPacket::GetValue(const char* key, std::string& out) const {
  out.clear();
  if (!key) return -1;
  auto it = m_pairs.find(key);
  if (it == m_pairs.end()) return -1;
  out = it->second;
  return 0;
}

int CPairPacket::GetValue(const char* key, double& out) const {
  std::string v;
  if (GetValue(key, v) != 0) return -1;
  out = strtod(v.c_str(), nullptr);
  return 0;
}

int CPairPacket::GetValue(const char* key, int& out) const {
  std::string v;
  if (GetValue(key, v) != 0) return -1;
  out = static_cast<int>(strtol(v.c_str(), nullptr, 10));
  return 0;
}

namespace {
// The items of a body split at "#" outside double quotes, the quotes dropped. Backslashes are
// text: the encoder writes values raw, so a value such as a folder path ending in "\" comes
// back as it was sent.
std::vector<std::string> SplitItems(const std::string& body) {
  std::vector<std::string> items(1);
  bool quoted = false;
  for (char c : body) {
    if (c == '"')
      quoted = !quoted;
    else if (c == '#' && !quoted)
      items.emplace_back();
    else
      items.back() += c;
  }
  return items;
}
}  // namespace

int CPairPacket::ParsePairs(const std::string& body) {
  bool any = false;
  for (const std::string& item : SplitItems(body)) {
    size_t eq = item.find('=');
    if (eq == std::string::npos) continue;
    m_pairs[item.substr(0, eq)] = item.substr(eq + 1);
    any = true;
  }
  return any ? 0 : -1;
}

int CBroadcastPacket::Decode(const char* buffer, int length) {
  if (!buffer) return -1;
  size_t n = length > 0 ? strnlen(buffer, static_cast<size_t>(length)) : strlen(buffer);
  if (n <= kHeadLength) return -1;
  return ParsePairs(std::string(buffer + kHeadLength, n - kHeadLength));
}

const char* CBroadcastPacket::Encode(int* length) {
  std::string body;
  Join(body, "#", "=");
  char head[32];
  char format[8];
  snprintf(format, sizeof format, "%c0%dd", '%', 8);
  snprintf(head, sizeof head, format, static_cast<int>(body.size()));
  m_strEncoded.assign(head, strnlen(head, kHeadLength));
  m_strEncoded += body;
  if (length) *length = static_cast<int>(m_strEncoded.size());
  return m_strEncoded.c_str();
}

std::string CBroadcastPacket::GetName() {
  GetValue("ApiName", m_strName);
  return m_strName;
}
