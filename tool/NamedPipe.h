// One end (server or client) of a message-type named pipe driven by overlapped I/O: Accept,
// Write and Read only start an operation; its completion reaches the object's completion
// port, whose worker thread hands the request to the callback and then, through
// sm_uEventMsg, to the window. Two threads: the owner's starts operations, the worker
// delivers them; no lock of the object's own.
#pragma once
#include <windows.h>

#include <atomic>

#include "ToolApi.h"

namespace TOOL {

// The request record of one operation; the owner reads it during the callback or the
// message, and it is released right after.
struct TOOL_API _OEDObject {
  enum { KIND_ACCEPT = 0, KIND_READ = 1, KIND_WRITE = 2 };
  explicit _OEDObject(int kind);
  ~_OEDObject();

  OVERLAPPED m_ov;        // after completion: the status (Internal) and the bytes (InternalHigh)
  HANDLE m_hEvent;        // manual reset, not signalled at first
  int m_nType;            // KIND_*
  char* m_pBuffer;        // reads: the zero-filled block read into, owned by the request
  DWORD m_dwBufferSize;

 private:
  _OEDObject(const _OEDObject&) = delete;
  _OEDObject& operator=(const _OEDObject&) = delete;
};

class TOOL_API CNamedPipe {
 public:
  typedef int(__stdcall* PIPE_CALLBACK)(_OEDObject* request, void* user);
  // wParam the request, lParam 0; registered as "CNamedPipe::sm_uEventMsg" when the library loads
  static UINT sm_uEventMsg;

  CNamedPipe();
  ~CNamedPipe();

  // Keeps the three; makes the port and starts the worker when missing; 0 when either fails.
  int Init(PIPE_CALLBACK callback, void* user, HWND window);
  // Server end "\\.\Pipe\<name>"; 0 when a pipe is open (the first stays) or the name does not fit.
  int Create(const char* name, DWORD bufferSize);
  // Waits for a client (kind 0). 0 when refused or when a client had connected before.
  int Accept();
  // Client end "\\<server>\Pipe\<name>", waiting up to timeout ms for a free instance.
  int Connect(const char* name, const char* server, DWORD timeout);
  // One message of the caller's bytes, not copied: they stay valid until delivered.
  int Write(const void* data, DWORD size);
  // One message (or its first size bytes, the request's status then ERROR_MORE_DATA).
  int Read(DWORD size);
  // Only with an open pipe: cancels, stops the worker, closes port and pipe. Not from the
  // callback or the message handler.
  void Delete();
  bool IsOpen() const { return m_hPipe != nullptr; }

  BOOL IsBlockingPipe(int& blocking);
  BOOL IsMessagePipe(int& message);
  BOOL IsServerPipe(int& server);
  BOOL IsClientPipe(int& client);
  DWORD GetCurrentInstances();
  DWORD GetMaxCollectionCount();
  DWORD GetCollectionTimeout();
  DWORD GetOutboundBufferSize();
  DWORD GetInboundBufferSize();
  DWORD GetMaxInstances();
  // buffer of 260 characters
  BOOL GetClientUserName(char* buffer);
  BOOL SetMode(BOOL byteMode, BOOL blocking);
  BOOL SetMaxCollectionCount(DWORD count);
  BOOL SetCollectionTimeout(DWORD ms);

  // One request and answer through "\\<server>\Pipe\<name>"; the system's result.
  static BOOL Call(const char* server, const char* name, const void* in, DWORD inSize, void* out, DWORD outSize,
                   DWORD* bytesRead, DWORD timeout);

 protected:
  BOOL CreateCompletionPort();
  BOOL CreateWorkThread();

 private:
  CNamedPipe(const CNamedPipe&) = delete;
  CNamedPipe& operator=(const CNamedPipe&) = delete;

  static unsigned __stdcall ThreadFunc(void* param);
  void _threadFunc();
  void Deliver(_OEDObject* request);
  void Release(_OEDObject* request);
  void StopWorker();
  BOOL HandleState(DWORD* state, DWORD* instances, DWORD* count, DWORD* timeout, char* user, DWORD userSize);
  BOOL PipeInfo(DWORD* flags, DWORD* outSize, DWORD* inSize, DWORD* maxInstances);

  HANDLE m_hPipe;
  HANDLE m_hPort;
  HANDLE m_hThread;
  std::atomic<DWORD> m_dwThreadId;
  PIPE_CALLBACK m_pCallback;
  void* m_pUser;
  HWND m_hWnd;
  std::atomic<int> m_nPending;  // requests started and not yet released
};

}  // namespace TOOL
