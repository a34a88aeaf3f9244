// MFC exceptions and the file classes: CFile, CStdioFile, CMemFile, CFileFind, CArchive.
// Exceptions are thrown as pointers (throw new CFileException...) and freed with Delete().
#pragma once
#include <cstdio>
#include <string>

#include "afxobj.h"
#include "afxstr.h"
#include "afxtime.h"
#include "winbase.h"

namespace plat {
// The message box CException::ReportError shows (set by the MFC window library).
extern int (*exception_report_box)(const char* text, UINT type);
}

class CException : public CObject {
  DECLARE_DYNAMIC(CException)
 public:
  explicit CException(BOOL auto_delete = TRUE) : m_bAutoDelete(auto_delete) {}
  void Delete();  // frees a heap exception
  virtual BOOL GetErrorMessage(LPTSTR buf, UINT max, PUINT help_context = nullptr) const;
  virtual int ReportError(UINT type = 0x30 /* MB_ICONEXCLAMATION */, UINT message_id = 0) const;
  BOOL m_bAutoDelete;
};

class CSimpleException : public CException {
  DECLARE_DYNAMIC(CSimpleException)
 public:
  explicit CSimpleException(LPCTSTR text = nullptr) : m_strText(text ? text : "") {}
  BOOL GetErrorMessage(LPTSTR buf, UINT max, PUINT help_context = nullptr) const override;
  CString m_strText;
};
class CMemoryException : public CSimpleException {
  DECLARE_DYNAMIC(CMemoryException)
 public:
  CMemoryException() : CSimpleException("Out of memory.") {}
};
class CNotSupportedException : public CSimpleException {
  DECLARE_DYNAMIC(CNotSupportedException)
 public:
  CNotSupportedException() : CSimpleException("An unsupported operation was attempted.") {}
};
class CResourceException : public CSimpleException {
  DECLARE_DYNAMIC(CResourceException)
 public:
  CResourceException() : CSimpleException("A required resource was unavailable.") {}
};
class CInvalidArgException : public CSimpleException {
  DECLARE_DYNAMIC(CInvalidArgException)
 public:
  CInvalidArgException() : CSimpleException("Encountered an improper argument.") {}
};

class CFileException : public CException {
  DECLARE_DYNAMIC(CFileException)
 public:
  enum {
    none, genericException, fileNotFound, badPath, tooManyOpenFiles, accessDenied, invalidFile,
    removeCurrentDir, directoryFull, badSeek, hardIO, sharingViolation, lockViolation, diskFull, endOfFile
  };
  explicit CFileException(int cause = none, LONG os_error = -1, LPCTSTR file = nullptr)
      : m_cause(cause), m_lOsError(os_error), m_strFileName(file ? file : "") {}
  BOOL GetErrorMessage(LPTSTR buf, UINT max, PUINT help_context = nullptr) const override;
  static int OsErrorToException(LONG os_error);
  static void ThrowOsError(LONG os_error, LPCTSTR file = nullptr);
  static void ThrowErrno(int err, LPCTSTR file = nullptr);
  void set(int cause, LONG os_error, LPCTSTR file) {
    m_cause = cause;
    m_lOsError = os_error;
    m_strFileName = file ? file : "";
  }
  int m_cause;
  LONG m_lOsError;
  CString m_strFileName;
};

class CArchiveException : public CException {
  DECLARE_DYNAMIC(CArchiveException)
 public:
  enum { none, genericException, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema };
  explicit CArchiveException(int cause = none, LPCTSTR file = nullptr) : m_cause(cause), m_strFileName(file ? file : "") {}
  int m_cause;
  CString m_strFileName;
};

[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowNotSupportedException();
[[noreturn]] void AfxThrowResourceException();
[[noreturn]] void AfxThrowInvalidArgException();
[[noreturn]] void AfxThrowFileException(int cause, LONG os_error = -1, LPCTSTR file = nullptr);
[[noreturn]] void AfxThrowArchiveException(int cause, LPCTSTR file = nullptr);

struct CFileStatus {
  CTime m_ctime, m_mtime, m_atime;
  ULONGLONG m_size = 0;
  BYTE m_attribute = 0;
  char m_szFullName[MAX_PATH] = {};
};

class CFile : public CObject {
  DECLARE_DYNAMIC(CFile)
 public:
  enum OpenFlags {
    modeRead = 0x0000, modeWrite = 0x0001, modeReadWrite = 0x0002,
    shareCompat = 0x0000, shareExclusive = 0x0010, shareDenyWrite = 0x0020, shareDenyRead = 0x0030,
    shareDenyNone = 0x0040, modeNoInherit = 0x0080, modeCreate = 0x1000, modeNoTruncate = 0x2000,
    typeText = 0x4000, typeBinary = 0x8000, osNoBuffer = 0x10000, osWriteThrough = 0x20000,
    osRandomAccess = 0x40000, osSequentialScan = 0x80000
  };
  enum SeekPosition { begin = 0, current = 1, end = 2 };
  static const HANDLE hFileNull;

  CFile();
  explicit CFile(HANDLE h);
  CFile(LPCTSTR file, UINT flags);  // throws CFileException*
  ~CFile() override;

  // False with *error filled (when given) on failure; never throws.
  virtual BOOL Open(LPCTSTR file, UINT flags, CFileException* error = nullptr);
  virtual UINT Read(void* buf, UINT count);         // throws on an I/O error
  virtual void Write(const void* buf, UINT count);  // throws on an I/O error
  virtual ULONGLONG Seek(LONGLONG offset, UINT from);
  void SeekToBegin() { Seek(0, begin); }
  ULONGLONG SeekToEnd() { return Seek(0, end); }
  virtual ULONGLONG GetPosition() const;
  virtual ULONGLONG GetLength() const;
  virtual void SetLength(ULONGLONG length);
  virtual void Flush();
  virtual void Close();
  virtual void Abort();  // closes, ignoring errors
  virtual CString GetFilePath() const { return m_strFileName; }
  virtual CString GetFileName() const;
  virtual CString GetFileTitle() const;
  virtual void SetFilePath(LPCTSTR path) { m_strFileName = path; }
  BOOL GetStatus(CFileStatus& status) const;
  static BOOL GetStatus(LPCTSTR file, CFileStatus& status);
  static void Rename(LPCTSTR old_name, LPCTSTR new_name);
  static void Remove(LPCTSTR file);
  operator HANDLE() const { return m_hFile; }

  HANDLE m_hFile;

 protected:
  CString m_strFileName;
  BOOL m_bCloseOnDelete;
};

// Text files: ReadString drops the line end ("\r\n" or "\n"); in text mode WriteString
// writes each "\n" as "\r\n". Binary mode (typeBinary) writes the text as it is.
class CStdioFile : public CFile {
  DECLARE_DYNAMIC(CStdioFile)
 public:
  CStdioFile();
  CStdioFile(LPCTSTR file, UINT flags);  // throws CFileException*
  BOOL Open(LPCTSTR file, UINT flags, CFileException* error = nullptr) override;
  virtual BOOL ReadString(CString& line);           // false at the end of the file
  virtual LPTSTR ReadString(LPTSTR buf, UINT max);  // keeps the "\n", like fgets; null at the end
  virtual void WriteString(LPCTSTR text);
  UINT Read(void* buf, UINT count) override;
  ULONGLONG Seek(LONGLONG offset, UINT from) override;
  ULONGLONG GetPosition() const override;
  void Close() override;

 private:
  bool fill();          // more bytes into the read buffer; false at the end
  void drop_buffer();   // moves the file position back over unread bytes
  bool m_text = true;
  std::string m_buf;    // bytes read ahead, from m_pos on
  size_t m_pos = 0;
};

class CMemFile : public CFile {
  DECLARE_DYNAMIC(CMemFile)
 public:
  explicit CMemFile(UINT grow_bytes = 1024);
  CMemFile(BYTE* buffer, UINT size, UINT grow_bytes = 0);  // grow_bytes 0: fixed size
  ~CMemFile() override;
  void Attach(BYTE* buffer, UINT size, UINT grow_bytes = 0);
  BYTE* Detach();  // the caller owns the bytes
  UINT Read(void* buf, UINT count) override;
  void Write(const void* buf, UINT count) override;
  ULONGLONG Seek(LONGLONG offset, UINT from) override;
  ULONGLONG GetPosition() const override { return m_nPosition; }
  ULONGLONG GetLength() const override { return m_nFileSize; }
  void SetLength(ULONGLONG length) override;
  void Flush() override {}
  void Close() override;
  void Abort() override { Close(); }

 private:
  void grow(SIZE_T need);
  BYTE* m_lpBuffer = nullptr;
  SIZE_T m_nBufferSize = 0, m_nFileSize = 0, m_nPosition = 0;
  UINT m_nGrowBytes;
  bool m_bAutoDelete = true;
};

class CFileFind : public CObject {
  DECLARE_DYNAMIC(CFileFind)
 public:
  CFileFind();
  ~CFileFind() override;
  virtual BOOL FindFile(LPCTSTR pattern = nullptr, DWORD flags = 0);  // null: "*.*"
  virtual BOOL FindNextFile();  // false on the last match (which is then current)
  void Close();
  BOOL IsDots() const;
  BOOL IsDirectory() const { return MatchesMask(FILE_ATTRIBUTE_DIRECTORY); }
  BOOL IsReadOnly() const { return MatchesMask(FILE_ATTRIBUTE_READONLY); }
  BOOL IsHidden() const { return MatchesMask(FILE_ATTRIBUTE_HIDDEN); }
  BOOL IsArchived() const { return MatchesMask(FILE_ATTRIBUTE_ARCHIVE); }
  BOOL IsSystem() const { return MatchesMask(FILE_ATTRIBUTE_SYSTEM); }
  BOOL IsNormal() const { return MatchesMask(FILE_ATTRIBUTE_NORMAL); }
  BOOL MatchesMask(DWORD mask) const;
  CString GetFileName() const;
  CString GetFilePath() const;
  CString GetFileTitle() const;
  CString GetRoot() const { return m_strRoot; }
  ULONGLONG GetLength() const;
  BOOL GetLastWriteTime(FILETIME* out) const;
  BOOL GetLastWriteTime(CTime& out) const;
  BOOL GetCreationTime(CTime& out) const;

 private:
  HANDLE m_hFind = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAA m_next{}, m_cur{};
  bool m_has_cur = false, m_has_next = false;
  CString m_strRoot;
};

// Serialisation to a CFile: numbers little-endian with their Windows widths, CString with
// MFC's length prefix (a byte, or 0xFF and a WORD, or 0xFFFF and a DWORD).
class CArchive {
 public:
  enum Mode { store = 0, load = 1, bNoFlushOnDelete = 2 };
  CArchive(CFile* file, UINT mode, int buf_size = 4096, void* buf = nullptr);
  ~CArchive();
  BOOL IsLoading() const { return (m_nMode & load) != 0; }
  BOOL IsStoring() const { return (m_nMode & load) == 0; }
  CFile* GetFile() const { return m_pFile; }
  UINT Read(void* buf, UINT count);
  void Write(const void* buf, UINT count);
  void Flush();
  void Close();
  void Abort();
  CArchive& operator<<(BYTE v);
  CArchive& operator<<(WORD v);
  CArchive& operator<<(LONG v);
  CArchive& operator<<(DWORD v);
  CArchive& operator<<(double v);
  CArchive& operator<<(const CString& s);
  CArchive& operator>>(BYTE& v);
  CArchive& operator>>(WORD& v);
  CArchive& operator>>(LONG& v);
  CArchive& operator>>(DWORD& v);
  CArchive& operator>>(double& v);
  CArchive& operator>>(CString& s);
  CFile* m_pFile;

 private:
  void read_exact(void* buf, UINT count);
  UINT m_nMode;
};
