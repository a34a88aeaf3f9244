// MFC exceptions and the file classes on the layer's file handles.
#include "plat/afxfile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "windows.h"

namespace plat {
// Hook for showing an exception to the user. While it is null, CException::ReportError shows
// nothing and returns 0; otherwise the hook's return value becomes the result of ReportError.
int (*exception_report_box)(const char* text, UINT type) = nullptr;
}

// Each line names a class and its base for the runtime type checks, so the second argument has to
// follow the real inheritance when a class is moved in the hierarchy.
IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CSimpleException, CException)
IMPLEMENT_DYNAMIC(CMemoryException, CSimpleException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CSimpleException)
IMPLEMENT_DYNAMIC(CResourceException, CSimpleException)
IMPLEMENT_DYNAMIC(CInvalidArgException, CSimpleException)
IMPLEMENT_DYNAMIC(CFileException, CException)
IMPLEMENT_DYNAMIC(CArchiveException, CException)
IMPLEMENT_DYNAMIC(CFile, CObject)
IMPLEMENT_DYNAMIC(CStdioFile, CFile)
IMPLEMENT_DYNAMIC(CMemFile, CFile)
IMPLEMENT_DYNAMIC(CFileFind, CObject)

namespace {

// Shared tail of the GetErrorMessage overrides. lstrcpynA cuts the text to max - 1 characters and
// ends it with a zero, so a short buffer gives a truncated message and still TRUE. FALSE means
// there was no buffer to fill.
BOOL copy_message(const char* text, LPTSTR buf, UINT max) {
  if (!buf || max == 0) return FALSE;
  lstrcpynA(buf, text, (int)max);
  return TRUE;
}

// Turns the calling thread's last error into a CFileException. Call it straight after the failed
// API call, because another system call in between may replace the code.
[[noreturn]] void throw_last_error(const CString& file) {
  LONG e = (LONG)GetLastError();
  AfxThrowFileException(CFileException::OsErrorToException(e), e, file);
}

}  // namespace

// ---- exceptions

void CException::Delete() {
  // Exceptions are thrown as pointers, so a handler ends with Delete() rather than delete. An
  // object whose m_bAutoDelete is false is left alone, and its owner has to release it.
  if (m_bAutoDelete) delete this;
}
// Fallback for classes without a text of their own. It empties the buffer and returns FALSE, which
// makes ReportError use its generic sentence.
BOOL CException::GetErrorMessage(LPTSTR buf, UINT max, PUINT help) const {
  if (help) *help = 0;
  if (buf && max) *buf = 0;
  return FALSE;
}
// The message is built in a local buffer, so texts beyond 511 characters are cut. The virtual
// GetErrorMessage supplies the wording, and the second parameter is ignored.
int CException::ReportError(UINT type, UINT) const {
  char text[512];
  if (!GetErrorMessage(text, sizeof text)) lstrcpynA(text, "An unknown error has occurred.", sizeof text);
  return plat::exception_report_box ? plat::exception_report_box(text, type) : 0;
}
BOOL CSimpleException::GetErrorMessage(LPTSTR buf, UINT max, PUINT help) const {
  if (help) *help = 0;
  return copy_message(m_strText, buf, max);
}

BOOL CFileException::GetErrorMessage(LPTSTR buf, UINT max, PUINT help) const {
  // Indexed directly by m_cause, so the order must match the cause values from none up to
  // endOfFile. A new cause needs its sentence at the same position, and each text may hold at most
  // one %s.
  static const char* const texts[] = {
      "No error occurred.", "An unspecified error occurred while accessing %s.", "%s was not found.",
      "%s contains an invalid path.", "%s could not be opened because there are too many open files.",
      "Access to %s was denied.", "An invalid file handle was associated with %s.",
      "%s could not be removed because it is the current directory.",
      "%s could not be created because the directory is full.", "Seek failed on %s.",
      "A hardware I/O error was reported while accessing %s.", "A sharing violation occurred while accessing %s.",
      "A locking violation occurred while accessing %s.", "Disk full while accessing %s.",
      "An attempt was made to access %s past its end."};
  if (help) *help = 0;
  // Causes outside the table fall back to the unspecified error, which keeps the index inside the
  // array.
  int c = m_cause >= 0 && m_cause <= endOfFile ? m_cause : genericException;
  CString name = m_strFileName.IsEmpty() ? CString("an unnamed file") : m_strFileName;
  CString text;
  text.Format(texts[c], (LPCTSTR)name);
  return copy_message(text, buf, max);
}

// Folds many Win32 codes into the few portable causes. Codes that are not listed become
// genericException; the throwing helpers keep the original number beside the cause, so the detail
// is not lost.
int CFileException::OsErrorToException(LONG e) {
  switch (e) {
    case NO_ERROR: return none;
    case ERROR_FILE_NOT_FOUND: return fileNotFound;
    case ERROR_PATH_NOT_FOUND: case ERROR_INVALID_DRIVE: case ERROR_BAD_NETPATH: case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME: case ERROR_FILENAME_EXCED_RANGE: return badPath;
    case ERROR_TOO_MANY_OPEN_FILES: return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED: case ERROR_INVALID_ACCESS: case ERROR_WRITE_PROTECT: return accessDenied;
    case ERROR_INVALID_HANDLE: case ERROR_BAD_FORMAT: return invalidFile;
    case ERROR_CURRENT_DIRECTORY: return removeCurrentDir;
    case ERROR_NO_MORE_FILES: return directoryFull;
    case ERROR_NEGATIVE_SEEK: return badSeek;
    case ERROR_NOT_READY: case ERROR_GEN_FAILURE: return hardIO;
    case ERROR_SHARING_VIOLATION: return sharingViolation;
    case ERROR_LOCK_VIOLATION: return lockViolation;
    case ERROR_DISK_FULL: case ERROR_HANDLE_DISK_FULL: return diskFull;
    case ERROR_HANDLE_EOF: return endOfFile;
    default: return genericException;
  }
}

// Zero means success and returns normally, so a caller can pass a result code through without
// testing it first.
void CFileException::ThrowOsError(LONG e, LPCTSTR file) {
  if (e != 0) AfxThrowFileException(OsErrorToException(e), e, file);
}
// Takes a C runtime errno, not a Win32 code. Only ENOENT and EACCES get a cause of their own, and
// the errno value itself is stored in the place where the other throwers put the Win32 error.
void CFileException::ThrowErrno(int err, LPCTSTR file) {
  if (err != 0) AfxThrowFileException(err == ENOENT ? fileNotFound : err == EACCES ? accessDenied : genericException, err, file);
}

void AfxThrowMemoryException() { throw new CMemoryException(); }
void AfxThrowNotSupportedException() { throw new CNotSupportedException(); }
void AfxThrowResourceException() { throw new CResourceException(); }
void AfxThrowInvalidArgException() { throw new CInvalidArgException(); }
// Throws a heap object by pointer, as MFC code expects: handlers catch CFileException* and either
// rethrow it or call Delete().
void AfxThrowFileException(int cause, LONG os_error, LPCTSTR file) { throw new CFileException(cause, os_error, file); }
void AfxThrowArchiveException(int cause, LPCTSTR file) { throw new CArchiveException(cause, file); }

// ---- CFile

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

CFile::CFile() : m_hFile(INVALID_HANDLE_VALUE), m_bCloseOnDelete(FALSE) {}
// Wraps a handle that someone else opened. The destructor leaves it open because m_bCloseOnDelete
// is false, but an explicit Close() or Abort() does close it.
CFile::CFile(HANDLE h) : m_hFile(h), m_bCloseOnDelete(FALSE) {}
// Open reports into a local exception object, and its contents are then copied into a new one on
// the heap. The local one must not be thrown itself, since it dies with this scope.
CFile::CFile(LPCTSTR file, UINT flags) : m_hFile(INVALID_HANDLE_VALUE), m_bCloseOnDelete(FALSE) {
  CFileException e;
  if (!Open(file, flags, &e)) AfxThrowFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}
CFile::~CFile() {
  // Uses Abort instead of Close because Close throws when CloseHandle fails, and a destructor must
  // not throw.
  if (m_hFile != INVALID_HANDLE_VALUE && m_bCloseOnDelete) Abort();
}

// Returns FALSE with the reason in error, if given, instead of throwing. On success the object
// owns the handle and closes it on destruction.
BOOL CFile::Open(LPCTSTR file, UINT flags, CFileException* error) {
  if (error) error->set(CFileException::none, 0, file);
  // An object that already holds a handle refuses a second Open and keeps the first file
  // untouched. Null and empty names are refused here too.
  if (m_hFile != INVALID_HANDLE_VALUE || !file || !*file) {
    if (error) error->set(CFileException::genericException, ERROR_INVALID_PARAMETER, file);
    return FALSE;
  }
  DWORD access = 0;
  // The low two bits select one access mode; they are a number, not separate flags. The value 3
  // matches no mode and fails before the file is touched.
  switch (flags & 3) {
    case modeRead: access = GENERIC_READ; break;
    case modeWrite: access = GENERIC_WRITE; break;
    case modeReadWrite: access = GENERIC_READ | GENERIC_WRITE; break;
    default:
      if (error) error->set(CFileException::genericException, ERROR_INVALID_PARAMETER, file);
      return FALSE;
  }
  DWORD share = 0;
  // The share modes are named after what others are denied, while CreateFileA wants what they are
  // allowed. Denying write therefore grants FILE_SHARE_READ, and denying read grants
  // FILE_SHARE_WRITE.
  switch (flags & 0x70) {
    case shareDenyWrite: share = FILE_SHARE_READ; break;
    case shareDenyRead: share = FILE_SHARE_WRITE; break;
    case shareDenyNone: share = FILE_SHARE_READ | FILE_SHARE_WRITE; break;
    default: share = 0; break;  // compatibility and exclusive
  }
  DWORD disposition = OPEN_EXISTING;
  // modeCreate alone empties an existing file. With modeNoTruncate the old contents stay and a
  // file is created only if there is none. Without modeCreate the file must exist, and
  // modeNoTruncate has no effect.
  if (flags & modeCreate) disposition = (flags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
  char full[MAX_PATH * 2];
  // The full path is stored so that later lookups by name still work after the current directory
  // changes. GetFullPathNameA returns the needed size when the buffer is too small, hence the
  // upper check; in that case the name is kept as given.
  DWORD n = GetFullPathNameA(file, sizeof full, full, nullptr);
  m_strFileName = (n > 0 && n < sizeof full) ? CString(full) : CString(file);
  HANDLE h = CreateFileA(file, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    // Fetch the code before any other call can overwrite it. The stored name is cleared
    // afterwards, so a failed object looks the same as one that was never opened.
    LONG e = (LONG)GetLastError();
    if (error) error->set(CFileException::OsErrorToException(e), e, file);
    m_strFileName.Empty();
    return FALSE;
  }
  m_hFile = h;
  m_bCloseOnDelete = TRUE;
  return TRUE;
}

// A result below count is not an error: it means the end of the file came first, and 0 for a
// nonzero count means nothing was left. Real failures throw.
UINT CFile::Read(void* buf, UINT count) {
  if (count == 0) return 0;
  DWORD done = 0;
  if (!ReadFile(m_hFile, buf, count, &done, nullptr)) throw_last_error(m_strFileName);
  return done;
}

void CFile::Write(const void* buf, UINT count) {
  if (count == 0) return;
  DWORD done = 0;
  if (!WriteFile(m_hFile, buf, count, &done, nullptr)) throw_last_error(m_strFileName);
  // WriteFile can succeed and still write less than asked. That is reported as a full disk, so a
  // normal return means all bytes were accepted.
  if (done < count) AfxThrowFileException(CFileException::diskFull, ERROR_DISK_FULL, m_strFileName);
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from) {
  LARGE_INTEGER d, pos;
  d.QuadPart = offset;
  // from goes to SetFilePointerEx unchanged, so begin, current and end must keep the values of
  // FILE_BEGIN, FILE_CURRENT and FILE_END. Larger values are refused with an error code set here,
  // because no API call ran to set one.
  if (from > end || !SetFilePointerEx(m_hFile, d, &pos, from)) {
    if (from > end) SetLastError(ERROR_INVALID_PARAMETER);
    AfxThrowFileException(CFileException::badSeek, (LONG)GetLastError(), m_strFileName);
  }
  return (ULONGLONG)pos.QuadPart;
}

// Moving by zero from the current place leaves the pointer where it is and returns it.
ULONGLONG CFile::GetPosition() const {
  LARGE_INTEGER d, pos;
  d.QuadPart = 0;
  if (!SetFilePointerEx(m_hFile, d, &pos, FILE_CURRENT)) throw_last_error(m_strFileName);
  return (ULONGLONG)pos.QuadPart;
}

ULONGLONG CFile::GetLength() const {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(m_hFile, &size)) throw_last_error(m_strFileName);
  return (ULONGLONG)size.QuadPart;
}

// SetEndOfFile cuts or extends at the file pointer, so the pointer has to move there first. The
// old position is restored only if it lies inside the new length: from 100, a cut to 40 leaves it
// at 40, while growing to 200 returns it to 100.
void CFile::SetLength(ULONGLONG length) {
  ULONGLONG keep = GetPosition();
  Seek((LONGLONG)length, begin);
  if (!SetEndOfFile(m_hFile)) throw_last_error(m_strFileName);
  if (keep < length) Seek((LONGLONG)keep, begin);
}

void CFile::Flush() {
  if (m_hFile != INVALID_HANDLE_VALUE && !FlushFileBuffers(m_hFile)) throw_last_error(m_strFileName);
}

// The members are reset before the error is thrown, so even a failed close leaves an object that
// can be opened again. The name is copied first because the exception still needs it. Closing
// twice does nothing.
void CFile::Close() {
  BOOL ok = TRUE;
  if (m_hFile != INVALID_HANDLE_VALUE) ok = CloseHandle(m_hFile);
  m_hFile = INVALID_HANDLE_VALUE;
  m_bCloseOnDelete = FALSE;
  CString name = m_strFileName;
  m_strFileName.Empty();
  if (!ok) throw_last_error(name);
}

// Like Close, but ignores a failing CloseHandle and does not throw, which lets the destructor use
// it.
void CFile::Abort() {
  if (m_hFile != INVALID_HANDLE_VALUE) CloseHandle(m_hFile);
  m_hFile = INVALID_HANDLE_VALUE;
  m_bCloseOnDelete = FALSE;
  m_strFileName.Empty();
}

CString CFile::GetFileName() const {
  // Only the backslash counts as a separator. A name without one is returned whole.
  int slash = m_strFileName.ReverseFind('\\');
  return slash < 0 ? m_strFileName : m_strFileName.Mid(slash + 1);
}

CString CFile::GetFileTitle() const {
  CString name = GetFileName();
  // Cuts at the last dot, so "a.tar.gz" gives "a.tar" and a name without a dot stays as it is.
  int dot = name.ReverseFind('.');
  return dot < 0 ? name : name.Left(dot);
}

// Works from the path alone and does not open the file. FALSE means a null path or failed
// attributes, and st is then left unchanged.
BOOL CFile::GetStatus(LPCTSTR file, CFileStatus& st) {
  WIN32_FILE_ATTRIBUTE_DATA a;
  if (!file || !GetFileAttributesExA(file, GetFileExInfoStandard, &a)) return FALSE;
  // The size comes in two 32-bit halves. The cast must come before the shift: high 1 and low 0
  // give 4294967296.
  st.m_size = ((ULONGLONG)a.nFileSizeHigh << 32) | a.nFileSizeLow;
  // Keeps the low eight attribute bits; flags above 0xFF are dropped.
  st.m_attribute = (BYTE)a.dwFileAttributes;
  st.m_ctime = CTime(a.ftCreationTime);
  st.m_mtime = CTime(a.ftLastWriteTime);
  st.m_atime = CTime(a.ftLastAccessTime);
  if (!GetFullPathNameA(file, sizeof st.m_szFullName, st.m_szFullName, nullptr)) st.m_szFullName[0] = 0;
  return TRUE;
}

BOOL CFile::GetStatus(CFileStatus& st) const {
  if (m_strFileName.IsEmpty()) return FALSE;
  return GetStatus(m_strFileName, st);
}

void CFile::Rename(LPCTSTR old_name, LPCTSTR new_name) {
  if (!MoveFileA(old_name, new_name)) throw_last_error(old_name);
}

void CFile::Remove(LPCTSTR file) {
  if (!DeleteFileA(file)) throw_last_error(file);
}

// ---- CStdioFile

CStdioFile::CStdioFile() = default;
CStdioFile::CStdioFile(LPCTSTR file, UINT flags) {
  CFileException e;
  if (!Open(file, flags, &e)) AfxThrowFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

// Text mode is the default and only typeBinary turns it off. Both type bits are removed before
// CFile::Open, since the translation happens in this class and not in the handle.
BOOL CStdioFile::Open(LPCTSTR file, UINT flags, CFileException* error) {
  m_text = !(flags & typeBinary);
  m_buf.clear();
  m_pos = 0;
  return CFile::Open(file, flags & ~(UINT)(typeText | typeBinary), error);
}

// Appends up to 4096 bytes to m_buf after discarding what was already consumed. The data from
// m_pos on is unread, and the handle's pointer stands behind all of it. Returns false at the end
// of the file.
bool CStdioFile::fill() {
  if (m_pos > 0) {
    m_buf.erase(0, m_pos);
    m_pos = 0;
  }
  char chunk[4096];
  UINT n = CFile::Read(chunk, sizeof chunk);
  if (n == 0) return false;
  m_buf.append(chunk, n);
  return true;
}

// Moves the handle back over bytes that were read ahead but not handed out. With 4096 buffered and
// 100 consumed it seeks by -3996. Without this, a following write or relative seek would start at
// the wrong place.
void CStdioFile::drop_buffer() {
  size_t unread = m_buf.size() - m_pos;
  m_buf.clear();
  m_pos = 0;
  if (unread) CFile::Seek(-(LONGLONG)unread, current);
}

// Reads at most max - 1 characters and keeps the newline, as fgets does. A longer line continues
// with the next call. Null means the file had ended before the first character, or that there was
// no buffer.
LPTSTR CStdioFile::ReadString(LPTSTR buf, UINT max) {
  if (!buf || max == 0) return nullptr;
  UINT n = 0;
  bool any = false;
  while (n + 1 < max) {
    if (m_pos >= m_buf.size() && !fill()) break;
    char c = m_buf[m_pos++];
    any = true;
    // In text mode a CR is skipped only when LF follows. If the CR is the last buffered byte, the
    // next chunk is fetched to find out, so a pair split across two chunks is still joined. A lone
    // CR is kept.
    if (m_text && c == '\r' && (m_pos < m_buf.size() || fill()) && m_buf[m_pos] == '\n') continue;
    buf[n++] = c;
    if (c == '\n') break;
  }
  buf[n] = 0;
  return any ? buf : nullptr;
}

// Reads a line of any length and, unlike the other overload, drops the line end. An empty line
// returns TRUE with an empty string; FALSE means nothing was left. A last line without a newline
// still counts.
BOOL CStdioFile::ReadString(CString& line) {
  std::string out;
  bool any = false;
  for (;;) {
    if (m_pos >= m_buf.size() && !fill()) break;
    any = true;
    size_t nl = m_buf.find('\n', m_pos);
    if (nl == std::string::npos) {
      out.append(m_buf, m_pos, std::string::npos);
      m_pos = m_buf.size();
      continue;
    }
    out.append(m_buf, m_pos, nl - m_pos);
    m_pos = nl + 1;
    // The CR is tested on the collected text, not on the buffer, because it may have arrived with
    // an earlier chunk.
    if (!out.empty() && out.back() == '\r') out.pop_back();
    line = out.c_str();
    return TRUE;
  }
  line = out.c_str();
  return any;
}

void CStdioFile::WriteString(LPCTSTR text) {
  if (!text) AfxThrowInvalidArgException();
  // The handle's pointer is ahead of the logical position after buffered reading, so it must be
  // moved back before writing.
  drop_buffer();
  std::string out;
  for (const char* p = text; *p; ++p) {
    // In text mode each LF becomes CR LF, so "a\nb" writes four bytes. No newline is added at the
    // end of the text.
    if (m_text && *p == '\n') out += '\r';
    out += *p;
  }
  CFile::Write(out.data(), (UINT)out.size());
}

// Drains the buffer shared with ReadString, so both can be mixed. Bytes are returned untranslated
// even in text mode, and a short count means the end of the file.
UINT CStdioFile::Read(void* buf, UINT count) {
  UINT n = 0;
  char* dst = (char*)buf;
  while (n < count) {
    if (m_pos >= m_buf.size() && !fill()) break;
    size_t take = std::min<size_t>(count - n, m_buf.size() - m_pos);
    memcpy(dst + n, m_buf.data() + m_pos, take);
    m_pos += take;
    n += (UINT)take;
  }
  return n;
}

ULONGLONG CStdioFile::Seek(LONGLONG offset, UINT from) {
  drop_buffer();
  return CFile::Seek(offset, from);
}

// The logical position is the handle's position minus the bytes still unread in the buffer.
ULONGLONG CStdioFile::GetPosition() const { return CFile::GetPosition() - (m_buf.size() - m_pos); }

void CStdioFile::Close() {
  m_buf.clear();
  m_pos = 0;
  CFile::Close();
}

// ---- CMemFile

CMemFile::CMemFile(UINT grow_bytes) : m_nGrowBytes(grow_bytes) {}
CMemFile::CMemFile(BYTE* buffer, UINT size, UINT grow_bytes) : m_nGrowBytes(grow_bytes) { Attach(buffer, size, grow_bytes); }
CMemFile::~CMemFile() { Close(); }

// Works on the caller's buffer without taking ownership. With grow_bytes 0 the buffer is fixed and
// its size bytes count as existing content; otherwise the file starts empty and the buffer is just
// its first storage.
void CMemFile::Attach(BYTE* buffer, UINT size, UINT grow_bytes) {
  Close();
  m_lpBuffer = buffer;
  m_nBufferSize = size;
  m_nFileSize = grow_bytes == 0 ? size : 0;
  m_nGrowBytes = grow_bytes;
  m_bAutoDelete = false;
}

// Hands the buffer to the caller, who must now release it if this object had allocated it. The
// object is left empty and usable.
BYTE* CMemFile::Detach() {
  BYTE* b = m_lpBuffer;
  m_lpBuffer = nullptr;
  m_nBufferSize = m_nFileSize = m_nPosition = 0;
  m_bAutoDelete = true;
  return b;
}

void CMemFile::grow(SIZE_T need) {
  if (need <= m_nBufferSize) return;
  if (m_nGrowBytes == 0) AfxThrowMemoryException();  // a fixed buffer cannot grow
  // Grows in whole steps: from 1024 with a step of 1024, a need of 2500 gives 3072.
  SIZE_T size = m_nBufferSize;
  while (size < need) size += m_nGrowBytes;
  BYTE* nb = (BYTE*)malloc(size);
  if (!nb) AfxThrowMemoryException();
  if (m_lpBuffer) memcpy(nb, m_lpBuffer, m_nFileSize);
  // An attached buffer is left to its owner. From here on the data lives in a block of our own, so
  // the caller's buffer no longer receives writes.
  if (m_bAutoDelete) free(m_lpBuffer);
  m_lpBuffer = nb;
  m_nBufferSize = size;
  m_bAutoDelete = true;
}

UINT CMemFile::Read(void* buf, UINT count) {
  if (m_nPosition >= m_nFileSize || count == 0) return 0;
  SIZE_T n = std::min<SIZE_T>(count, m_nFileSize - m_nPosition);
  memcpy(buf, m_lpBuffer + m_nPosition, n);
  m_nPosition += n;
  return (UINT)n;
}

void CMemFile::Write(const void* buf, UINT count) {
  if (count == 0) return;
  // Make room first: grow may replace m_lpBuffer, so the target address must be computed after it.
  grow(m_nPosition + count);
  memcpy(m_lpBuffer + m_nPosition, buf, count);
  m_nPosition += count;
  if (m_nPosition > m_nFileSize) m_nFileSize = m_nPosition;
}

ULONGLONG CMemFile::Seek(LONGLONG offset, UINT from) {
  // An unknown origin maps to -1 and fails together with negative targets. Seeking past the end is
  // allowed; Read then returns 0 and the length stays unchanged.
  LONGLONG base = from == begin ? 0 : from == current ? (LONGLONG)m_nPosition : from == end ? (LONGLONG)m_nFileSize : -1;
  if (base < 0 || base + offset < 0) AfxThrowFileException(CFileException::badSeek, ERROR_NEGATIVE_SEEK);
  m_nPosition = (SIZE_T)(base + offset);
  return m_nPosition;
}

void CMemFile::SetLength(ULONGLONG length) {
  grow((SIZE_T)length);
  // Added bytes are zeroed. Shrinking keeps the storage and pulls the position back to the new
  // end.
  if (length > m_nFileSize) memset(m_lpBuffer + m_nFileSize, 0, (SIZE_T)length - m_nFileSize);
  m_nFileSize = (SIZE_T)length;
  if (m_nPosition > m_nFileSize) m_nPosition = m_nFileSize;
}

void CMemFile::Close() {
  if (m_bAutoDelete) free(m_lpBuffer);
  m_lpBuffer = nullptr;
  m_nBufferSize = m_nFileSize = m_nPosition = 0;
  m_bAutoDelete = true;
}

// ---- CFileFind

CFileFind::CFileFind() = default;
CFileFind::~CFileFind() { Close(); }

void CFileFind::Close() {
  if (m_hFind != INVALID_HANDLE_VALUE) FindClose(m_hFind);
  m_hFind = INVALID_HANDLE_VALUE;
  m_has_cur = m_has_next = false;
}

// Fetches the first match into m_next, but the getters have nothing to report until FindNextFile
// is called once. A null pattern means "*.*", and the second parameter is ignored.
BOOL CFileFind::FindFile(LPCTSTR pattern, DWORD) {
  Close();
  CString pat = pattern ? CString(pattern) : CString("*.*");
  m_hFind = FindFirstFileA(pat, &m_next);
  if (m_hFind == INVALID_HANDLE_VALUE) return FALSE;
  m_has_next = true;
  char full[MAX_PATH * 2];
  DWORD n = GetFullPathNameA(pat, sizeof full, full, nullptr);
  m_strRoot = (n > 0 && n < sizeof full) ? CString(full) : pat;
  int slash = m_strRoot.ReverseFind('\\');
  // The part after the last backslash is the pattern; what remains is the directory that
  // GetFilePath puts before each name.
  m_strRoot = slash < 0 ? CString() : m_strRoot.Left(slash);
  return TRUE;
}

// Runs one entry ahead: m_cur becomes the entry the getters describe, and the result tells whether
// another follows. For the last match it returns FALSE although m_cur is filled, so callers must
// process the entry before they test the result.
BOOL CFileFind::FindNextFile() {
  if (!m_has_next) return FALSE;
  m_cur = m_next;
  m_has_cur = true;
  m_has_next = ::FindNextFileA(m_hFind, &m_next) != FALSE;
  return m_has_next;
}

BOOL CFileFind::MatchesMask(DWORD mask) const { return m_has_cur && (m_cur.dwFileAttributes & mask) != 0; }

BOOL CFileFind::IsDots() const {
  return m_has_cur && IsDirectory() && (!strcmp(m_cur.cFileName, ".") || !strcmp(m_cur.cFileName, ".."));
}

CString CFileFind::GetFileName() const { return m_has_cur ? CString(m_cur.cFileName) : CString(); }

CString CFileFind::GetFilePath() const {
  if (!m_has_cur) return CString();
  return m_strRoot.IsEmpty() ? GetFileName() : m_strRoot + "\\" + GetFileName();
}

CString CFileFind::GetFileTitle() const {
  CString name = GetFileName();
  int dot = name.ReverseFind('.');
  return dot < 0 ? name : name.Left(dot);
}

ULONGLONG CFileFind::GetLength() const {
  return m_has_cur ? ((ULONGLONG)m_cur.nFileSizeHigh << 32 | m_cur.nFileSizeLow) : 0;
}

BOOL CFileFind::GetLastWriteTime(FILETIME* out) const {
  if (!m_has_cur || !out) return FALSE;
  *out = m_cur.ftLastWriteTime;
  return TRUE;
}

BOOL CFileFind::GetLastWriteTime(CTime& out) const {
  if (!m_has_cur) return FALSE;
  out = CTime(m_cur.ftLastWriteTime);
  return TRUE;
}

BOOL CFileFind::GetCreationTime(CTime& out) const {
  if (!m_has_cur) return FALSE;
  out = CTime(m_cur.ftCreationTime);
  return TRUE;
}

// ---- CArchive (unbuffered: every call goes to the file)

CArchive::CArchive(CFile* file, UINT mode, int, void*) : m_pFile(file), m_nMode(mode) {}
CArchive::~CArchive() = default;

void CArchive::read_exact(void* buf, UINT count) {
  // Fixed-size values cannot be used in part, so a short read is an error here, while
  // CArchive::Read passes the short count on.
  if (m_pFile->Read(buf, count) != count) AfxThrowArchiveException(CArchiveException::endOfFile, m_pFile->GetFilePath());
}
UINT CArchive::Read(void* buf, UINT count) {
  if (IsStoring()) AfxThrowArchiveException(CArchiveException::writeOnly);
  return m_pFile->Read(buf, count);
}
void CArchive::Write(const void* buf, UINT count) {
  if (IsLoading()) AfxThrowArchiveException(CArchiveException::readOnly);
  m_pFile->Write(buf, count);
}
void CArchive::Flush() {
  if (IsStoring()) m_pFile->Flush();
}
// Flushes a storing archive but leaves the CFile open; the file belongs to the caller.
void CArchive::Close() { Flush(); }
void CArchive::Abort() {}

namespace {
template <typename T>
void put_le(CArchive& ar, T v, int bytes) {
  BYTE b[8];
  uint64_t u = (uint64_t)v;
  // Writes the lowest byte first whatever the byte order of the machine: the WORD 0x1234 becomes
  // 34 12. get_le reverses this.
  for (int i = 0; i < bytes; ++i) b[i] = (BYTE)(u >> (8 * i));
  ar.Write(b, (UINT)bytes);
}
uint64_t get_le(const BYTE* b, int bytes) {
  uint64_t u = 0;
  for (int i = 0; i < bytes; ++i) u |= (uint64_t)b[i] << (8 * i);
  return u;
}
}  // namespace

CArchive& CArchive::operator<<(BYTE v) { put_le(*this, v, 1); return *this; }
CArchive& CArchive::operator<<(WORD v) { put_le(*this, v, 2); return *this; }
CArchive& CArchive::operator<<(LONG v) { put_le(*this, (uint32_t)v, 4); return *this; }
CArchive& CArchive::operator<<(DWORD v) { put_le(*this, v, 4); return *this; }
CArchive& CArchive::operator<<(double v) {
  uint64_t u;
  memcpy(&u, &v, 8);
  put_le(*this, u, 8);
  return *this;
}
CArchive& CArchive::operator<<(const CString& s) {
  UINT n = (UINT)s.GetLength();
  // The length prefix grows with the string: one byte below 255, then FF and a WORD, then FF FF FF
  // and a DWORD. A length of 300 is stored as FF 2C 01. operator>> relies on the same markers, so
  // both must change together.
  if (n < 0xFF) *this << (BYTE)n;
  else if (n < 0xFFFE) { *this << (BYTE)0xFF; *this << (WORD)n; }
  else { *this << (BYTE)0xFF; *this << (WORD)0xFFFF; *this << (DWORD)n; }
  Write((LPCTSTR)s, n);
  return *this;
}

// The direction is checked here because read_exact goes straight to the file and would not notice
// a storing archive.
CArchive& CArchive::operator>>(BYTE& v) { BYTE b[1]; if (IsStoring()) AfxThrowArchiveException(CArchiveException::writeOnly); read_exact(b, 1); v = b[0]; return *this; }
CArchive& CArchive::operator>>(WORD& v) { BYTE b[2]; if (IsStoring()) AfxThrowArchiveException(CArchiveException::writeOnly); read_exact(b, 2); v = (WORD)get_le(b, 2); return *this; }
CArchive& CArchive::operator>>(DWORD& v) { BYTE b[4]; if (IsStoring()) AfxThrowArchiveException(CArchiveException::writeOnly); read_exact(b, 4); v = (DWORD)get_le(b, 4); return *this; }
CArchive& CArchive::operator>>(LONG& v) { DWORD d; *this >> d; v = (LONG)d; return *this; }
CArchive& CArchive::operator>>(double& v) {
  BYTE b[8];
  if (IsStoring()) AfxThrowArchiveException(CArchiveException::writeOnly);
  read_exact(b, 8);
  uint64_t u = get_le(b, 8);
  memcpy(&v, &u, 8);
  return *this;
}
CArchive& CArchive::operator>>(CString& s) {
  BYTE b;
  *this >> b;
  DWORD n = b;
  if (b == 0xFF) {
    WORD w;
    *this >> w;
    n = w;
    if (w == 0xFFFF) *this >> n;
  }
  // The length comes from the file, so it is limited to 268435456 bytes before memory is allocated
  // for it. Damaged data then ends in badIndex rather than a huge allocation.
  if (n > 0x10000000u) AfxThrowArchiveException(CArchiveException::badIndex, m_pFile->GetFilePath());
  std::string text(n, '\0');
  if (n) read_exact(text.data(), n);
  s = text.c_str();
  return *this;
}
