#define OSS_C_SDK_BUILD
#include "oss_c_sdk.h"

#include <curl/curl.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "oc.h"

namespace {

struct Settings {
  std::string endpoint;  // https://host[:port], no trailing '/'
  std::string bucket;
  std::string key_id;
  std::string secret;
  int64_t part_size = 1 << 20;
  bool ready = false;
};

std::mutex g_mu;
Settings g_st;
int g_curl_refs = 0;

constexpr int64_t kMinPart = 64 * 1024;

std::string config_path() {
  const char* env = getenv("OSS_C_SDK_CONFIG");
  if (env && *env) return env;
  return oc::module_dir(reinterpret_cast<const void*>(&oss_initialize)) + "oss_c_sdk.ini";
}

// "Z:\a\b" or "/a/b" (UTF-8) -> host path.
std::string local_path(const char* p) {
  std::string s = p ? p : "";
  if (s.size() >= 2 && s[1] == ':') {
    if (s[0] != 'Z' && s[0] != 'z') return {};
    s.erase(0, 2);
  }
  for (auto& c : s)
    if (c == '\\') c = '/';
  return s;
}

// A remote name: relative, no empty or dot segments (they would change the path).
bool valid_name(const std::string& n, bool dir) {
  if (n.empty() || n[0] == '/' || n.find('\\') != std::string::npos) return false;
  if (dir != (n.back() == '/')) return false;
  size_t i = 0;
  while (i < n.size()) {
    size_t j = n.find('/', i);
    if (j == std::string::npos) j = n.size();
    std::string seg = n.substr(i, j - i);
    if (seg.empty() || seg == "." || seg == "..") return false;
    i = j + 1;
  }
  for (unsigned char c : n)
    if (c < 0x20) return false;
  return true;
}

std::string encode_path(const std::string& s) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '/') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string base64(const unsigned char* d, size_t n) {
  std::string out(4 * ((n + 2) / 3) + 1, '\0');
  int len = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), d, static_cast<int>(n));
  out.resize(len);
  return out;
}

std::string md5_hex(const char* d, size_t n) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(d, n, md, &len, EVP_md5(), nullptr);
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned i = 0; i < len; ++i) {
    out += kHex[md[i] >> 4];
    out += kHex[md[i] & 15];
  }
  return out;
}

std::string signature(const std::string& secret, const std::string& text) {
  unsigned char mac[EVP_MAX_MD_SIZE];
  size_t len = 0;
  if (!EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, secret.data(), secret.size(),
                 reinterpret_cast<const unsigned char*>(text.data()), text.size(), mac, sizeof mac, &len))
    return {};
  return base64(mac, len);
}

struct Upload {
  const char* data;
  size_t size;
  size_t pos;
};

size_t read_body(char* buf, size_t size, size_t n, void* p) {
  auto* u = static_cast<Upload*>(p);
  size_t k = std::min(size * n, u->size - u->pos);
  memcpy(buf, u->data + u->pos, k);
  u->pos += k;
  return k;
}

size_t write_reply(char* buf, size_t size, size_t n, void* p) {
  auto* s = static_cast<std::string*>(p);
  if (s->size() < (1 << 20)) s->append(buf, size * n);
  return size * n;
}

size_t read_header(char* buf, size_t size, size_t n, void* p) {
  std::string line(buf, size * n);
  if (line.size() > 5 && strncasecmp(line.c_str(), "etag:", 5) == 0) {
    std::string v = line.substr(5);
    std::string clean;
    for (char c : v)
      if (c != '"' && c != ' ' && c != '\r' && c != '\n') clean += c;
    *static_cast<std::string*>(p) = clean;
  }
  return size * n;
}

// One signed request; the HTTP status, or -1 when it did not complete.
long request(const Settings& st, const char* method, const std::string& path_query, const char* body,
             size_t body_len, std::string* reply, std::string* etag) {
  CURL* h = curl_easy_init();
  if (!h) return -1;
  char date[64];
  time_t now = time(nullptr);
  struct tm tm;
  gmtime_r(&now, &tm);
  strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S GMT", &tm);
  std::string sig = signature(st.secret, std::string(method) + "\n" + date + "\n" + path_query);
  std::string url = st.endpoint + path_query;
  curl_slist* hdr = nullptr;
  hdr = curl_slist_append(hdr, (std::string("x-zy-date: ") + date).c_str());
  hdr = curl_slist_append(hdr, ("Authorization: ZYOSS " + st.key_id + ":" + sig).c_str());
  hdr = curl_slist_append(hdr, "Expect:");
  hdr = curl_slist_append(hdr, "Content-Type: application/octet-stream");
  Upload up{body ? body : "", body_len, 0};
  std::string sink, tag;
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 15L);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 60L);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, hdr);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, write_reply);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, reply ? reply : &sink);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, read_header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &tag);
  oc::curl_tls(h);
  if (strcmp(method, "PUT") == 0) {
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, read_body);
    curl_easy_setopt(h, CURLOPT_READDATA, &up);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(body_len));
  } else if (strcmp(method, "POST") == 0) {
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, up.data);
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body_len));
  } else {
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method);
  }
  CURLcode rc = curl_easy_perform(h);
  long status = -1;
  if (rc == CURLE_OK) curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  curl_slist_free_all(hdr);
  curl_easy_cleanup(h);
  if (etag) *etag = tag;
  return status;
}

bool ok_status(long s) { return s >= 200 && s < 300; }

bool settings(Settings& out) {
  std::lock_guard<std::mutex> lk(g_mu);
  out = g_st;
  return out.ready;
}

std::string object_path(const Settings& st, const std::string& name) {
  return "/" + encode_path(st.bucket) + "/" + encode_path(name);
}

bool put_bytes(const Settings& st, const std::string& name, const std::string& data) {
  std::string etag;
  long s = request(st, "PUT", object_path(st, name), data.data(), data.size(), nullptr, &etag);
  return ok_status(s) && (etag.empty() || etag == md5_hex(data.data(), data.size()));
}

}  // namespace

extern "C" {

int oss_initialize(void) {
  std::string ini = config_path();
  Settings st;
  st.endpoint = oc::ini_value(ini, "oss", "Endpoint");
  st.bucket = oc::ini_value(ini, "oss", "Bucket");
  st.key_id = oc::ini_value(ini, "oss", "AccessKeyId");
  st.secret = oc::ini_value(ini, "oss", "AccessKeySecret");
  std::string part = oc::ini_value(ini, "oss", "PartSize");
  if (!part.empty()) st.part_size = std::max<int64_t>(kMinPart, atoll(part.c_str()));
  while (!st.endpoint.empty() && st.endpoint.back() == '/') st.endpoint.pop_back();
  st.ready = st.endpoint.compare(0, 8, "https://") == 0 && st.endpoint.size() > 8 && !st.bucket.empty() &&
             st.bucket.find('/') == std::string::npos && !st.key_id.empty() && !st.secret.empty();
  std::lock_guard<std::mutex> lk(g_mu);
  if (g_curl_refs++ == 0) curl_global_init(CURL_GLOBAL_DEFAULT);
  g_st = st;
  return st.ready ? 1 : 0;
}

void oss_deinitialize(void) {
  std::lock_guard<std::mutex> lk(g_mu);
  g_st = Settings{};
  if (g_curl_refs > 0 && --g_curl_refs == 0) curl_global_cleanup();
}

int oss_create_dir(void* options, const char* dir) {
  Settings st;
  if (!settings(st) || !dir || !valid_name(dir, true)) return 0;
  return put_bytes(st, dir, std::string()) ? 1 : 0;
}

int oss_put_object_to_dir(void* options, const char* dir, const char* local_file) {
  Settings st;
  if (!settings(st) || !dir || !valid_name(dir, true) || !local_file) return 0;
  std::string path = local_path(local_file), data;
  std::string name = std::string(dir) + oc::base_name(path);
  if (path.empty() || !valid_name(name, false) || !oc::read_file(path, data)) return 0;
  return put_bytes(st, name, data) ? 1 : 0;
}

int oss_multipart_upload_from_file_with_progress(void* options, const char* local_file, const char* object_name,
                                                 int64_t part_size, int thread_num, int64_t offset,
                                                 int64_t length, oss_progress_callback progress) {
  Settings st;
  if (!settings(st) || !local_file || !object_name || !valid_name(object_name, false)) return 0;
  std::string path = local_path(local_file);
  FILE* f = path.empty() ? nullptr : fopen(path.c_str(), "rb");
  if (!f) return 0;
  struct Closer {
    FILE* f;
    ~Closer() { fclose(f); }
  } closer{f};
  if (fseeko(f, 0, SEEK_END) != 0) return 0;
  int64_t file_size = ftello(f);
  if (offset < 0) offset = 0;
  if (offset > file_size) return 0;
  int64_t total = length < 0 ? file_size - offset : std::min(length, file_size - offset);
  if (fseeko(f, offset, SEEK_SET) != 0) return 0;
  if (part_size <= 0) part_size = st.part_size;
  part_size = std::max(part_size, kMinPart);
  if (progress) progress(0, total);

  std::string obj = object_path(st, object_name);
  if (total == 0) {
    bool ok = put_bytes(st, object_name, std::string());
    return ok ? 1 : 0;
  }
  std::string reply;
  if (!ok_status(request(st, "POST", obj + "?uploads", "", 0, &reply, nullptr))) return 0;
  size_t b = reply.find("<UploadId>"), e = reply.find("</UploadId>");
  if (b == std::string::npos || e == std::string::npos || e <= b + 10) return 0;
  std::string id = reply.substr(b + 10, e - b - 10);
  if (id.find_first_of("&?#/ \r\n") != std::string::npos) return 0;
  std::string eid = encode_path(id);

  std::string complete = "<CompleteMultipartUpload>";
  std::vector<char> buf(static_cast<size_t>(part_size));
  int64_t done = 0;
  bool ok = true;
  for (int n = 1; done < total; ++n) {
    size_t want = static_cast<size_t>(std::min<int64_t>(part_size, total - done));
    if (fread(buf.data(), 1, want, f) != want) {
      ok = false;
      break;
    }
    std::string etag, md5 = md5_hex(buf.data(), want);
    long s = request(st, "PUT", obj + "?partNumber=" + std::to_string(n) + "&uploadId=" + eid, buf.data(), want,
                     nullptr, &etag);
    if (!ok_status(s) || etag != md5) {
      ok = false;
      break;
    }
    complete += "<Part><PartNumber>" + std::to_string(n) + "</PartNumber><ETag>\"" + md5 + "\"</ETag></Part>";
    done += static_cast<int64_t>(want);
    if (progress) progress(done, total);
  }
  complete += "</CompleteMultipartUpload>";
  if (ok) ok = ok_status(request(st, "POST", obj + "?uploadId=" + eid, complete.data(), complete.size(), nullptr, nullptr));
  if (!ok) request(st, "DELETE", obj + "?uploadId=" + eid, nullptr, 0, nullptr, nullptr);
  return ok ? 1 : 0;
}

}  // extern "C"
