/*
 * Loads oss_c_sdk.dll at run time and forwards folder creation and file upload to it. Init must
 * succeed first; until then the calls return 0. A non-null m_hModule is what marks the function
 * pointers as usable, and Destroy ends that state. Text arguments are converted to UTF-8 on the
 * way.
 */
#include "Oss.h"

#include <cstdio>

#include "CharsetConvert.h"
#include "ProcessHelper.h"

namespace ZYNS {

namespace {

std::string utf8(const char* gbk) {
  CCharsetConvert c(gbk ? gbk : "", CCharsetConvert::TYPE_ANSI);
  // The text is copied into the returned string before the converter is destroyed.
  const char* u = c.Utf8();
  return u ? u : "";
}

template <class F>
bool bind(HMODULE h, const char* name, F& out) {
  out = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(h, name)));
  return out != nullptr;
}

}  // namespace

COss::COss()
    : m_pInitialize(nullptr),
      m_pDeinitialize(nullptr),
      m_pCreateDir(nullptr),
      m_pPutObjectToDir(nullptr),
      m_pMultipartUpload(nullptr),
      m_hModule(nullptr) {}

COss::~COss() { Destroy(); }

int COss::Init() {
  if (m_hModule && m_pInitialize && m_pDeinitialize && m_pCreateDir && m_pPutObjectToDir && m_pMultipartUpload)
    return 1;
  // Releases a partly set up library before loading again.
  Destroy();
  char folder[MAX_PATH + 1] = {0};
  GetCurrentPath(nullptr, folder, nullptr);
  // The name is appended directly, so the folder must end with a separator.
  std::string path = std::string(folder) + "oss_c_sdk.dll";
  m_hModule = LoadLibraryA(path.c_str());
  if (!m_hModule) {
    char text[128];
    snprintf(text, sizeof text, "加载oss_c_sdk.dll失败[code:%u]", (unsigned)GetLastError());
    MessageBoxA(nullptr, text, "提示", MB_OK);
    return 0;
  }
  // The first missing export abandons the library, so it is never used half bound.
  if (!bind(m_hModule, "oss_initialize", m_pInitialize) || !bind(m_hModule, "oss_deinitialize", m_pDeinitialize) ||
      !bind(m_hModule, "oss_create_dir", m_pCreateDir) ||
      !bind(m_hModule, "oss_put_object_to_dir", m_pPutObjectToDir) ||
      !bind(m_hModule, "oss_multipart_upload_from_file_with_progress", m_pMultipartUpload)) {
    FreeLibrary(m_hModule);
    m_hModule = nullptr;
    m_pInitialize = nullptr;
    m_pDeinitialize = nullptr;
    return 0;
  }
  // Only the low byte counts as the result: 0x100 reads as 0.
  int ready = m_pInitialize() & 0xFF;
  if (!ready) {
    // Not ready: unusable, and a later Init tries again.
    m_pDeinitialize();
    FreeLibrary(m_hModule);
    m_hModule = nullptr;
  }
  return ready;
}

int COss::CreateDir(const char* remote_folder) {
  if (!m_hModule || !m_pCreateDir) return 0;
  // The temporary string lives until the call returns, so its pointer is valid only during the
  // call.
  return m_pCreateDir(nullptr, utf8(remote_folder).c_str()) & 0xFF;
}

int COss::UpLoadFile(const char* local_path, const char* object_name, PROGRESS progress) {
  if (!m_hModule || !m_pMultipartUpload) return 0;
  return m_pMultipartUpload(nullptr, utf8(local_path).c_str(), utf8(object_name).c_str(), 0, 0, -1, -1, progress) &
         0xFF;
}

void COss::Destroy() {
  if (m_hModule) {
    // Must precede FreeLibrary, which unmaps the code this pointer refers to. Clearing the handle
    // makes repeated calls harmless.
    if (m_pDeinitialize) m_pDeinitialize();
    FreeLibrary(m_hModule);
    m_hModule = nullptr;
  }
}

}  // namespace ZYNS

int GetOssUserInfo(std::string& out) {
  out = "project/kwtr_windows/user_upload/kwtr_pc/";
  return 1;
}
