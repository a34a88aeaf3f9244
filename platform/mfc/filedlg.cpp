// CFileDialog over the layer's open and save dialogs.
#include <windows.h>

#include <cstring>

#include "plat/afxwin.h"

// Fills one OPENFILENAME structure from the constructor's arguments and keeps it in the object.
// DoModal passes it to the open or save dialog, which writes the chosen path into m_szFileName.
// The path getters cut their results out of that buffer, so they describe a choice once DoModal
// has returned IDOK.
IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                         LPCTSTR lpszFilter, CWnd* pParentWnd, DWORD, BOOL)
    : m_bOpenFileDialog(bOpenFileDialog) {
  m_pParentWnd = pParentWnd;
  m_ofn.lStructSize = sizeof m_ofn;
  m_ofn.Flags = dwFlags | OFN_EXPLORER;
  if (lpszDefExt) m_strDefExt = lpszDefExt;
  // Points at the member copy, because the caller's string may be gone by the time DoModal runs.
  m_ofn.lpstrDefExt = lpszDefExt ? (LPCSTR)m_strDefExt : nullptr;
  if (lpszFileName) strncpy(m_szFileName, lpszFileName, sizeof m_szFileName - 1);
  m_ofn.lpstrFile = m_szFileName;
  m_ofn.nMaxFile = sizeof m_szFileName;
  m_ofn.lpstrFileTitle = m_szFileTitle;
  m_ofn.nMaxFileTitle = sizeof m_szFileTitle;
  if (lpszFilter) {
    // "text|pattern|...||": the bars become the separators the dialog reads
    m_strFilter = lpszFilter;
    // "Text|*.txt" gets two bars here, "Text|*.txt|" one; either way the list ends in two nulls,
    // which is where the dialog stops reading.
    if (m_strFilter.Right(1) != "|") m_strFilter += "|";
    m_strFilter += "|";
    int n = m_strFilter.GetLength();
    LPSTR p = m_strFilter.GetBuffer(n);
    for (int i = 0; i < n; ++i)
      if (p[i] == '|') p[i] = '\0';
    // The length is given because the text now holds nulls; measuring it would cut it after the
    // first entry.
    m_strFilter.ReleaseBuffer(n);
    m_ofn.lpstrFilter = (LPCSTR)m_strFilter;
    m_ofn.nFilterIndex = 1;
  }
}

CFileDialog::~CFileDialog() = default;

INT_PTR CFileDialog::DoModal() {
  CWnd* owner = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
  m_ofn.hwndOwner = owner ? owner->GetSafeHwnd() : nullptr;
  BOOL ok = m_bOpenFileDialog ? ::GetOpenFileNameA(&m_ofn) : ::GetSaveFileNameA(&m_ofn);
  return ok ? IDOK : IDCANCEL;
}

CString CFileDialog::GetPathName() const { return CString(m_ofn.lpstrFile); }
CString CFileDialog::GetFileName() const { return CString(m_ofn.lpstrFile + m_ofn.nFileOffset); }
CString CFileDialog::GetFileExt() const {
  size_t n = strlen(m_ofn.lpstrFile);
  return m_ofn.nFileExtension < n ? CString(m_ofn.lpstrFile + m_ofn.nFileExtension) : CString();
}
CString CFileDialog::GetFileTitle() const {
  CString name = GetFileName();
  int dot = name.ReverseFind('.');
  // A leading dot does not count: ".cfg" stays whole, while "a.tar.gz" gives "a.tar".
  return dot > 0 ? name.Left(dot) : name;
}
CString CFileDialog::GetFolderPath() const {
  CString path = GetPathName();
  int slash = path.ReverseFind('\\');
  return slash >= 0 ? path.Left(slash) : CString();
}
