/*
 * Runs one pipe end over overlapped I/O. Accept, Read and Write each allocate a request, count it
 * in m_nPending and start the operation. The worker in _threadFunc takes the completion from the
 * port, casts its OVERLAPPED back to the request, and ends it through Deliver or Release. Init
 * comes before Create or Connect, because these bind the pipe to the port that Init makes. Delete
 * cancels, joins the worker and drains the port before it closes the handles.
 */
#include "NamedPipe.h"

#include <cstdio>
#include <cstring>

namespace TOOL {

UINT CNamedPipe::sm_uEventMsg = RegisterWindowMessageA("CNamedPipe::sm_uEventMsg");

namespace {

// Pipe completions carry key 0, so the worker cannot take a stop packet for one of them.
const ULONG_PTR kStopKey = (ULONG_PTR)-1;
const DWORD kDefaultTimeout = 5000;
const DWORD kDrainMs = 2000;  // how long Delete waits for cancelled requests to come back

// "\\<server>\Pipe\<name>" in 260 characters; false when it does not fit.
bool pipe_name(const char* server, const char* name, char (&out)[MAX_PATH]) {
  if (!server || !name) return false;
  int n = std::snprintf(out, sizeof out, "\\\\%s\\Pipe\\%s", server, name);
  // snprintf returns the length it needed without the terminator, so 259 characters still fit and
  // 260 are refused.
  if (n < 0 || n >= (int)sizeof out) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  return true;
}

}  // namespace

_OEDObject::_OEDObject(int kind) : m_nType(kind), m_pBuffer(nullptr), m_dwBufferSize(0) {
  std::memset(&m_ov, 0, sizeof m_ov);
  m_hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  m_ov.hEvent = m_hEvent;
}

// Closes only the event. The read buffer is freed in Release, so a started request has to end
// there and not by a plain delete.
_OEDObject::~_OEDObject() {
  if (m_hEvent) CloseHandle(m_hEvent);
}

CNamedPipe::CNamedPipe()
    : m_hPipe(nullptr), m_hPort(nullptr), m_hThread(nullptr), m_dwThreadId(0), m_pCallback(nullptr),
      m_pUser(nullptr), m_hWnd(nullptr), m_nPending(0) {}

CNamedPipe::~CNamedPipe() {
  if (m_hPipe) {
    Delete();
    return;
  }
  // Init without a pipe: the worker and the port go as well
  StopWorker();
  if (m_hPort) CloseHandle(m_hPort);
  m_hPort = nullptr;
}

int CNamedPipe::Init(PIPE_CALLBACK callback, void* user, HWND window) {
  m_pCallback = callback;
  m_pUser = user;
  m_hWnd = window;
  // A second Init keeps the existing port and worker. Delete nulls both handles, so an Init after
  // it builds new ones.
  if (!m_hPort && !CreateCompletionPort()) return 0;
  if (!m_hThread && !CreateWorkThread()) return 0;
  return 1;
}

BOOL CNamedPipe::CreateCompletionPort() {
  m_hPort = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
  return m_hPort != nullptr;
}

BOOL CNamedPipe::CreateWorkThread() {
  unsigned id = 0;
  // Starts suspended so that the handle and id are stored before the worker runs. Otherwise a
  // worker that ended early could clear m_dwThreadId and have the old id written over it.
  HANDLE h = (HANDLE)_beginthreadex(nullptr, 0, &CNamedPipe::ThreadFunc, this, CREATE_SUSPENDED, &id);
  if (!h) return FALSE;
  m_hThread = h;
  m_dwThreadId = id;
  ResumeThread(h);
  return TRUE;
}

int CNamedPipe::Create(const char* name, DWORD bufferSize) {
  if (m_hPipe) return 0;
  char full[MAX_PATH];
  if (!pipe_name(".", name, full)) return 0;
  HANDLE h = CreateNamedPipeA(full, PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                              PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, PIPE_UNLIMITED_INSTANCES,
                              bufferSize, bufferSize, kDefaultTimeout, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 0;
  m_hPipe = h;
  // The last 0 is the thread count, ignored for an existing port; the 0 before it is the key by
  // which the worker knows this pipe's completions.
  return CreateIoCompletionPort(h, m_hPort, 0, 0) ? 1 : 0;
}

int CNamedPipe::Connect(const char* name, const char* server, DWORD timeout) {
  if (m_hPipe) return 0;
  char full[MAX_PATH];
  if (!pipe_name(server, name, full)) return 0;
  // This wait reserves nothing: another client can take the free instance first, and then
  // CreateFileA fails and the result is 0.
  if (!WaitNamedPipeA(full, timeout)) return 0;
  HANDLE h = CreateFileA(full, GENERIC_READ | GENERIC_WRITE | FILE_READ_DATA | FILE_WRITE_DATA, 0, nullptr,
                         OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 0;
  m_hPipe = h;
  return CreateIoCompletionPort(h, m_hPort, 0, 0) ? 1 : 0;
}

int CNamedPipe::Accept() {
  if (!m_hPipe) return 0;
  auto* r = new _OEDObject(_OEDObject::KIND_ACCEPT);
  // Counted before the call, because the worker may deliver and release the request before
  // ConnectNamedPipe even returns.
  ++m_nPending;
  if (ConnectNamedPipe(m_hPipe, &r->m_ov)) return 1;
  DWORD e = GetLastError();
  if (e == ERROR_PIPE_CONNECTED) {  // connected before: nothing will complete
    Release(r);
    return 0;
  }
  return 1;  // pending, or refused: the completion (if any) reaches the worker
}

int CNamedPipe::Write(const void* data, DWORD size) {
  if (!m_hPipe) return 0;
  auto* r = new _OEDObject(_OEDObject::KIND_WRITE);
  ++m_nPending;
  // Immediate success queues a completion just as a pending write does, so in both cases the
  // request now belongs to the worker. Only an outright failure is released here.
  if (WriteFile(m_hPipe, data, size, nullptr, &r->m_ov) || GetLastError() == ERROR_IO_PENDING) return 1;
  Release(r);
  return 0;
}

int CNamedPipe::Read(DWORD size) {
  if (!m_hPipe) return 0;
  auto* r = new _OEDObject(_OEDObject::KIND_READ);
  // A size of 0 still gets one byte, and nothrow makes a failed allocation a null pointer, which
  // ends below as a refused read.
  r->m_pBuffer = new (std::nothrow) char[size ? size : 1]();
  r->m_dwBufferSize = size;
  ++m_nPending;
  if (r->m_pBuffer) {
    if (ReadFile(m_hPipe, r->m_pBuffer, size, nullptr, &r->m_ov)) return 1;
    DWORD e = GetLastError();
    // ERROR_MORE_DATA also produces a completion, so the request must stay alive. In message mode,
    // a Read of 4 against a 10-byte message delivers 4 bytes, and the next Read continues with the
    // other 6.
    if (e == ERROR_IO_PENDING || e == ERROR_MORE_DATA) return 1;
  }
  Release(r);
  return 0;
}

void CNamedPipe::Release(_OEDObject* r) {
  delete[] r->m_pBuffer;
  delete r;
  // Balances the increment made when the request was started; StopWorker drains until this count
  // reaches 0.
  --m_nPending;
}

void CNamedPipe::StopWorker() {
  if (m_hThread) {
    // The stop packet queues behind completions already waiting, so callbacks and messages for
    // those can still run during this call.
    PostQueuedCompletionStatus(m_hPort, 0, kStopKey, nullptr);
    WaitForSingleObject(m_hThread, INFINITE);
    CloseHandle(m_hThread);
    m_hThread = nullptr;
    m_dwThreadId = 0;
  }
  // cancelled operations still on their way back: released without delivery
  while (m_hPort && m_nPending.load() > 0) {
    DWORD bytes;
    ULONG_PTR key;
    LPOVERLAPPED ov = nullptr;
    // The limit applies to each packet, not to the whole drain. When it runs out the loop gives up
    // and leaves the remaining requests allocated.
    BOOL ok = GetQueuedCompletionStatus(m_hPort, &bytes, &key, &ov, kDrainMs);
    if (!ov) {
      if (!ok && GetLastError() == WAIT_TIMEOUT) break;
      if (!ok) break;
      continue;
    }
    // A cancelled operation makes the wait return FALSE with ov still set, so ov, not ok, tells
    // whether there is a request to release.
    if (key == 0) Release(reinterpret_cast<_OEDObject*>(ov));
  }
}

void CNamedPipe::Delete() {
  if (!m_hPipe) return;
  // CancelIo reaches only operations started by the calling thread, so Delete belongs on the
  // thread that called Accept, Read and Write. It comes first so that the drain in StopWorker has
  // completions to collect while the port is still open.
  CancelIo(m_hPipe);
  StopWorker();
  if (m_hPort) CloseHandle(m_hPort);
  m_hPort = nullptr;
  DisconnectNamedPipe(m_hPipe);
  CloseHandle(m_hPipe);
  m_hPipe = nullptr;
}

unsigned __stdcall CNamedPipe::ThreadFunc(void* param) {
  static_cast<CNamedPipe*>(param)->_threadFunc();
  _endthreadex(0);
  return 0;
}

void CNamedPipe::Deliver(_OEDObject* r) {
  if (m_pCallback) m_pCallback(r, m_pUser);
  // SendMessageA returns only after the window has handled the message, which is why the request
  // can be released on the next line. A receiver that needs the data later must copy it.
  if (m_hWnd && IsWindow(m_hWnd)) SendMessageA(m_hWnd, sm_uEventMsg, (WPARAM)r, 0);
  Release(r);
}

void CNamedPipe::_threadFunc() {
  for (;;) {
    DWORD bytes = 0;
    ULONG_PTR key = 0;
    LPOVERLAPPED ov = nullptr;
    BOOL ok = GetQueuedCompletionStatus(m_hPort, &bytes, &key, &ov, INFINITE);
    if (ok) {
      if (key == kStopKey) break;
      if (key != 0 || !ov) continue;
      Deliver(reinterpret_cast<_OEDObject*>(ov));
      continue;
    }
    DWORD e = GetLastError();
    // Without an OVERLAPPED the wait itself failed and no request came off the port; with one, the
    // operation failed and its request still has to be ended.
    if (!ov) {
      if (e == WAIT_TIMEOUT) continue;
      if (e == ERROR_INVALID_HANDLE || e == ERROR_ABANDONED_WAIT_0) break;  // the port is gone
      continue;
    }
    auto* r = reinterpret_cast<_OEDObject*>(ov);
    // the first part of a longer message is delivered, its status telling more data
    if (key == 0 && e == ERROR_MORE_DATA && r->m_nType == _OEDObject::KIND_READ)
      Deliver(r);
    else
      Release(r);  // a failed operation (the other end closed): no callback, no message
  }
  m_dwThreadId = 0;
}

BOOL CNamedPipe::HandleState(DWORD* state, DWORD* instances, DWORD* count, DWORD* timeout, char* user,
                             DWORD userSize) {
  if (!m_hPipe) return FALSE;
  return GetNamedPipeHandleStateA(m_hPipe, state, instances, count, timeout, user, userSize);
}

BOOL CNamedPipe::PipeInfo(DWORD* flags, DWORD* outSize, DWORD* inSize, DWORD* maxInstances) {
  if (!m_hPipe) return FALSE;
  return GetNamedPipeInfo(m_hPipe, flags, outSize, inSize, maxInstances);
}

// The return value tells whether the query worked and the reference carries the answer, which
// stays untouched on failure. The three queries after it do the same.
BOOL CNamedPipe::IsBlockingPipe(int& blocking) {
  DWORD state = 0;
  if (!HandleState(&state, nullptr, nullptr, nullptr, nullptr, 0)) return FALSE;
  // PIPE_WAIT is 0 and cannot be tested as a bit, so blocking is the absence of PIPE_NOWAIT.
  blocking = (state & PIPE_NOWAIT) == 0;
  return TRUE;
}

BOOL CNamedPipe::IsMessagePipe(int& message) {
  DWORD state = 0;
  if (!HandleState(&state, nullptr, nullptr, nullptr, nullptr, 0)) return FALSE;
  // This is the handle's read mode, not the type the pipe was created with: after SetMode(TRUE,
  // TRUE) the answer is 0 even for a pipe made by Create.
  message = (state & PIPE_READMODE_MESSAGE) != 0;
  return TRUE;
}

BOOL CNamedPipe::IsServerPipe(int& server) {
  DWORD flags = 0;
  if (!PipeInfo(&flags, nullptr, nullptr, nullptr)) return FALSE;
  server = (flags & PIPE_SERVER_END) != 0;
  return TRUE;
}

BOOL CNamedPipe::IsClientPipe(int& client) {
  DWORD flags = 0;
  if (!PipeInfo(&flags, nullptr, nullptr, nullptr)) return FALSE;
  client = (flags & PIPE_SERVER_END) == 0;
  return TRUE;
}

// Like the getters below, it returns 0 both for no open pipe and for a failed query.
DWORD CNamedPipe::GetCurrentInstances() {
  DWORD v = 0;
  return HandleState(nullptr, &v, nullptr, nullptr, nullptr, 0) ? v : 0;
}
DWORD CNamedPipe::GetMaxCollectionCount() {
  DWORD v = 0;
  return HandleState(nullptr, nullptr, &v, nullptr, nullptr, 0) ? v : 0;
}
DWORD CNamedPipe::GetCollectionTimeout() {
  DWORD v = 0;
  return HandleState(nullptr, nullptr, nullptr, &v, nullptr, 0) ? v : 0;
}
DWORD CNamedPipe::GetOutboundBufferSize() {
  DWORD v = 0;
  return PipeInfo(nullptr, &v, nullptr, nullptr) ? v : 0;
}
DWORD CNamedPipe::GetInboundBufferSize() {
  DWORD v = 0;
  return PipeInfo(nullptr, nullptr, &v, nullptr) ? v : 0;
}
DWORD CNamedPipe::GetMaxInstances() {
  DWORD v = 0;
  return PipeInfo(nullptr, nullptr, nullptr, &v) ? v : 0;
}

BOOL CNamedPipe::GetClientUserName(char* buffer) {
  if (!buffer) return FALSE;
  return HandleState(nullptr, nullptr, nullptr, nullptr, buffer, MAX_PATH);
}

BOOL CNamedPipe::SetMode(BOOL byteMode, BOOL blocking) {
  if (!m_hPipe) return FALSE;
  // Both settings are written together, so a caller changing one must pass the current value of
  // the other. SetMode(FALSE, FALSE) gives 2 | 1 = 3, message reading without waiting.
  DWORD mode = (byteMode ? PIPE_READMODE_BYTE : PIPE_READMODE_MESSAGE) | (blocking ? PIPE_WAIT : PIPE_NOWAIT);
  return SetNamedPipeHandleState(m_hPipe, &mode, nullptr, nullptr);
}

BOOL CNamedPipe::SetMaxCollectionCount(DWORD count) {
  if (!m_hPipe) return FALSE;
  return SetNamedPipeHandleState(m_hPipe, nullptr, &count, nullptr);
}

BOOL CNamedPipe::SetCollectionTimeout(DWORD ms) {
  if (!m_hPipe) return FALSE;
  return SetNamedPipeHandleState(m_hPipe, nullptr, nullptr, &ms);
}

// Needs no object, port or worker: the system connects, writes, reads the answer and closes in one
// blocking call. An answer longer than outSize makes it fail with ERROR_MORE_DATA. The const_cast
// only suits the system's signature, since the input is just read.
BOOL CNamedPipe::Call(const char* server, const char* name, const void* in, DWORD inSize, void* out, DWORD outSize,
                      DWORD* bytesRead, DWORD timeout) {
  char full[MAX_PATH];
  if (!pipe_name(server, name, full)) return FALSE;
  return CallNamedPipeA(full, const_cast<void*>(in), inSize, out, outSize, bytesRead, timeout);
}

}  // namespace TOOL
