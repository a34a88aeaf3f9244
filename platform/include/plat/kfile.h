// Layer-internal: kernel objects that ReadFile / WriteFile / FlushFileBuffers /
// GetFileType / CloseHandle serve (files here; pipes and other streams elsewhere
// derive from IoObject and override what they support).
#pragma once
#include <string>

#include "kobject.h"
#include "winbase.h"

namespace plat {

class IoObject : public Waitable {
 public:
  int kind() const override { return KOBJ_FILE; }
  // File handles are always signalled.
  bool signaled_locked(DWORD) const override { return true; }
  // Each returns a Win32 error code (0 on success).
  virtual DWORD read(void* buf, DWORD n, DWORD* done, OVERLAPPED* ov) { return ERROR_INVALID_FUNCTION; }
  virtual DWORD write(const void* buf, DWORD n, DWORD* done, OVERLAPPED* ov) { return ERROR_INVALID_FUNCTION; }
  virtual DWORD flush() { return 0; }
  virtual DWORD file_type() const { return FILE_TYPE_UNKNOWN; }
  // The Linux descriptor, -1 when there is none.
  virtual int fd() const { return -1; }
};

// Sets the thread's last error from an errno value, the Windows way.
// for_path: ENOENT becomes ERROR_PATH_NOT_FOUND when the parent folder is missing.
DWORD error_from_errno(int err, const std::string& host_path = std::string());

}  // namespace plat
