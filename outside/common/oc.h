// Small helpers shared by the outside stand-ins: the Windows view of paths, INI
// values, files and the TLS settings of libcurl handles. Plain POSIX, so that the
// programs need nothing but the C library and libcurl.
#pragma once
#include <cstdint>
#include <string>

typedef void CURL;

namespace oc {
// GBK <-> UTF-8 (GB18030 tables, which agree with GBK on every GBK character).
std::string gbk_to_utf8(const std::string& s);
std::string utf8_to_gbk(const std::string& s);
// Windows path (GBK; "Z:" is the Linux root, "\" separates; no drive = relative)
// -> UTF-8 host path. "" for a path on another drive.
std::string host_path(const std::string& win);
// UTF-8 host path -> "Z:\..." (GBK).
std::string win_path(const std::string& host);
// Folder of the running program / of the module holding addr, ending in '/'.
std::string program_dir();
std::string module_dir(const void* addr);

bool is_dir(const std::string& p);
bool is_file(const std::string& p);
bool make_dirs(const std::string& dir);
bool read_file(const std::string& p, std::string& out);
// Writes through a temporary file in the same folder and a rename.
bool write_file_atomic(const std::string& p, const std::string& data);
bool copy_file(const std::string& from, const std::string& to);
std::string base_name(const std::string& p);  // after the last '/' or '\'

// Value of key in [section] of an INI file (names ignore ASCII case); def when absent.
std::string ini_value(const std::string& host_file, const std::string& section, const std::string& key,
                      const std::string& def = "");
// The same from the text of an INI file.
std::string ini_text_value(const std::string& text, const std::string& section, const std::string& key,
                           const std::string& def = "");

// Certificate and host verification on; the CA bundle from SSL_CERT_FILE when set.
void curl_tls(CURL* h);
}  // namespace oc
