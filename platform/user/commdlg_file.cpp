// The open and save dialogs, drawn by the layer: the folder, a list of its folders and
// the files the chosen filter matches, the file name and the filter combo.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "plat/textconv.h"
#include "plat/winuser_dlg.h"

// Shows a modal open or save dialog and writes the choice back into the caller's OPENFILENAMEA.
// The public entry points lead to run, which checks the structure, parses the filters, builds the
// dialog template and starts the dialog with a FileDlg on its own stack. file_proc keeps a pointer
// to that state in DWLP_USER and sends user actions to go_to, fill_list and accept; accept stores
// the result and ends the dialog with IDOK. Only then does run copy the path and its offsets out.
// Failures are reported through set_commdlg_error, while a cancel leaves the code at 0.
// GetFileTitleA stands apart and only splits a path.
DWORD WINAPI CommDlgExtendedError();
namespace plat::user {
void set_commdlg_error(DWORD e);
}

namespace {

// One combo entry: the label shown and the wildcards it stands for.
struct Filter {
  std::string text;
  std::vector<std::string> patterns;
};

// Reads label and pattern strings in pairs until an empty string. "Text\0*.txt; *.log\0\0" gives
// one filter, "Text", with "*.txt" and "*.log". A null pointer gives no filters.
std::vector<Filter> parse_filters(LPCSTR f) {
  std::vector<Filter> out;
  if (!f) return out;
  while (*f) {
    Filter flt;
    flt.text = f;
    f += strlen(f) + 1;
    // A label without patterns ends the list and is dropped.
    if (!*f) break;
    std::string pats = f;
    f += strlen(f) + 1;
    size_t start = 0;
    while (start <= pats.size()) {
      size_t e = pats.find(';', start);
      // The last piece has no ';', so its end is the string's end. start then becomes size + 1,
      // which ends the loop.
      if (e == std::string::npos) e = pats.size();
      std::string p = pats.substr(start, e - start);
      while (!p.empty() && p.front() == ' ') p.erase(p.begin());
      if (!p.empty()) flt.patterns.push_back(p);
      start = e + 1;
    }
    out.push_back(flt);
  }
  return out;
}

// ASCII only, so the result doesn't depend on the locale.
char lower(char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; }

// Windows wildcards, case-insensitive; "*.*" matches names without a dot too.
bool match(const char* p, const char* s) {
  if (!strcmp(p, "*.*")) return true;
  while (*p) {
    if (*p == '*') {
      while (*p == '*') ++p;
      // A trailing star takes whatever is left, even nothing.
      if (!*p) return true;
      // Tries the rest of the pattern at each remaining position. For "*.txt" and "a.b.txt",
      // ".txt" fails at the first three positions and matches at the fourth. The empty end needs
      // no try, since the rest starts with something other than a star.
      for (; *s; ++s)
        if (match(p, s)) return true;
      return false;
    }
    if (!*s) return false;
    // A '?' stands for exactly one char, so it can't match past the end of the name.
    if (*p != '?' && lower(*p) != lower(*s)) return false;
    ++p;
    ++s;
  }
  // The pattern is used up, so leftover characters in the name mean no match.
  return !*s;
}

bool has_wildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }
bool is_absolute(const std::string& s) { return (s.size() > 1 && s[1] == ':') || (!s.empty() && s[0] == '\\'); }

std::string join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  // A root such as "Z:\" already ends in a backslash and must not get a second one.
  return folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

// The parent of a Windows folder ("Z:\a\b" -> "Z:\a", "Z:\" stays).
std::string parent_of(const std::string& folder) {
  size_t p = folder.find_last_of('\\');
  if (p == std::string::npos) return folder;
  // Keeps the root's backslash: "Z:\a" has its last one at index 2 and gives "Z:\", not "Z:".
  if (p <= 2) return folder.substr(0, 3);
  return folder.substr(0, p);
}

// The dialog's state, shared by run and the dialog procedure. It lives for one call of run, and
// result counts only after the dialog ended with IDOK.
struct FileDlg {
  OPENFILENAMEA* ofn;
  bool save;
  std::vector<Filter> filters;
  // Zero-based, unlike nFilterIndex in ofn.
  int filter = 0;
  std::string folder;
  std::string pattern;  // typed wildcard, overrides the filter
  std::string result;
  DWORD error = 0;
};

// Rebuilds the list from folder, pattern and filter, so it must run after a change to any of them.
void fill_list(HWND dlg, FileDlg& s) {
  HWND list = GetDlgItem(dlg, ZY_OFN_LIST);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  SetDlgItemTextA(dlg, ZY_OFN_FOLDER, s.folder.c_str());
  std::vector<std::string> dirs, files;
  WIN32_FIND_DATAA fd;
  // Searches for everything and filters afterwards, because folders must show even when their
  // names don't match the filter.
  HANDLE h = FindFirstFileA(join(s.folder, "*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::string n = fd.cFileName;
      if (n == "." || n == "..") continue;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        dirs.push_back(n);
        continue;
      }
      std::vector<std::string> pats;
      // A typed wildcard wins over the chosen filter, and without either all files are listed.
      if (!s.pattern.empty()) pats.push_back(s.pattern);
      else if (s.filter < (int)s.filters.size()) pats = s.filters[s.filter].patterns;
      else pats.push_back("*.*");
      for (auto& p : pats)
        if (match(p.c_str(), n.c_str())) {
          files.push_back(n);
          // Stops at the first hit so that a file matching two patterns is listed once.
          break;
        }
    } while (FindNextFileA(h, &fd));
    FindClose(h);
  }
  std::sort(dirs.begin(), dirs.end());
  std::sort(files.begin(), files.end());
  // parent_of returns a root unchanged, so a root gets no "[..]" entry. The brackets are what
  // file_proc uses to tell folders from files.
  if (parent_of(s.folder) != s.folder) SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)"[..]");
  for (auto& d : dirs) SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)("[" + d + "]").c_str());
  for (auto& f : files) SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)f.c_str());
}

std::string list_item(HWND dlg, int i) {
  HWND list = GetDlgItem(dlg, ZY_OFN_LIST);
  // The length excludes the terminator, hence the extra byte below and the trim after reading. An
  // invalid index gives a negative value and so an empty string.
  int n = (int)SendMessageA(list, LB_GETTEXTLEN, i, 0);
  if (n < 0) return {};
  std::string t(n + 1, '\0');
  SendMessageA(list, LB_GETTEXT, i, (LPARAM)&t[0]);
  t.resize(n);
  return t;
}

// Changes folder and refreshes the list only if the target exists; otherwise the state stays as it
// was and the caller gets false.
bool go_to(HWND dlg, FileDlg& s, const std::string& folder) {
  if (!PathIsDirectoryA(folder.c_str())) return false;
  s.folder = folder;
  fill_list(dlg, s);
  return true;
}

// The name box's text accepted: navigates, filters or ends the dialog.
void accept(HWND dlg, FileDlg& s) {
  char buf[MAX_PATH * 2];
  GetDlgItemTextA(dlg, ZY_OFN_NAME, buf, sizeof buf);
  std::string name = buf;
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (name.empty()) return;
  if (name == "..") {
    go_to(dlg, s, parent_of(s.folder));
    SetDlgItemTextA(dlg, ZY_OFN_NAME, "");
    return;
  }
  // Relative names count from the folder on display, not from the process's current directory.
  std::string full = is_absolute(name) ? name : join(s.folder, name);
  if (has_wildcard(name)) {
    size_t p = full.find_last_of('\\');
    if (p != std::string::npos && go_to(dlg, s, full.substr(0, p))) {}
    // In "Z:\a", typing "sub\*.log" moves to "Z:\a\sub" and sets the pattern to "*.log". If the
    // folder doesn't exist, the pattern applies to the folder already shown.
    s.pattern = full.substr(full.find_last_of('\\') + 1);
    // go_to filled the list with the previous pattern, so it has to be filled again.
    fill_list(dlg, s);
    return;
  }
  // A folder name opens that folder instead of ending the dialog.
  if (PathIsDirectoryA(full.c_str())) {
    go_to(dlg, s, full);
    SetDlgItemTextA(dlg, ZY_OFN_NAME, "");
    return;
  }
  DWORD flags = s.ofn->Flags;
  size_t slash = full.find_last_of('\\');
  std::string base = slash == std::string::npos ? full : full.substr(slash + 1);
  // Only the last path part is searched for a dot, so dots in folder names don't matter. With the
  // default "txt", "report" becomes "report.txt" while "report.v2" stays.
  if (s.ofn->lpstrDefExt && *s.ofn->lpstrDefExt && base.find('.') == std::string::npos)
    full += std::string(".") + s.ofn->lpstrDefExt;
  // Tested after the extension is added, so that the checks below apply to the name that will be
  // returned.
  bool exists = PathFileExistsA(full.c_str()) != FALSE;
  std::string folder = slash == std::string::npos ? s.folder : full.substr(0, slash);
  if ((flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !PathIsDirectoryA(folder.c_str())) {
    MessageBoxA(dlg, ("找不到路径：" + folder).c_str(), "", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (!s.save && (flags & OFN_FILEMUSTEXIST) && !exists) {
    MessageBoxA(dlg, (full + "\n找不到文件。请检查文件名是否正确。").c_str(), "打开", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // Any answer but Yes returns without ending the dialog, so the user can pick another name.
  if (s.save && (flags & OFN_OVERWRITEPROMPT) && exists) {
    if (MessageBoxA(dlg, (full + " 已存在。\n要替换它吗?").c_str(), "确认另存为", MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
      return;
  }
  // Must be set before the dialog ends, since run reads it as soon as the modal call returns IDOK.
  s.result = full;
  EndDialog(dlg, IDOK);
}

INT_PTR CALLBACK file_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  // Null for messages that arrive before WM_INITDIALOG has stored the pointer, hence the check
  // under WM_COMMAND.
  auto* s = (FileDlg*)GetWindowLongPtrA(dlg, DWLP_USER);
  switch (msg) {
    case WM_INITDIALOG: {
      s = (FileDlg*)lp;
      SetWindowLongPtrA(dlg, DWLP_USER, (LONG_PTR)s);
      HWND combo = GetDlgItem(dlg, ZY_OFN_FILTER);
      for (auto& f : s->filters) SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)f.text.c_str());
      // Selecting by message sends no CBN_SELCHANGE, so the list is filled explicitly below.
      SendMessageA(combo, CB_SETCURSEL, s->filter, 0);
      if (s->ofn->lpstrFile && *s->ofn->lpstrFile) {
        std::string f = s->ofn->lpstrFile;
        size_t p = f.find_last_of('\\');
        SetDlgItemTextA(dlg, ZY_OFN_NAME, p == std::string::npos ? f.c_str() : f.c_str() + p + 1);
      }
      fill_list(dlg, *s);
      SetFocus(GetDlgItem(dlg, ZY_OFN_NAME));
      // FALSE tells the dialog manager to leave the focus where it was just set.
      return FALSE;
    }
    case WM_COMMAND: {
      if (!s) return FALSE;
      int id = LOWORD(wp), code = HIWORD(wp);
      if (id == IDCANCEL) {
        EndDialog(dlg, IDCANCEL);
        return TRUE;
      }
      if (id == IDOK) {
        accept(dlg, *s);
        return TRUE;
      }
      if (id == ZY_OFN_FILTER && code == CBN_SELCHANGE) {
        s->filter = (int)SendDlgItemMessageA(dlg, ZY_OFN_FILTER, CB_GETCURSEL, 0, 0);
        // Without this a typed wildcard would keep overriding the newly chosen filter.
        s->pattern.clear();
        fill_list(dlg, *s);
        return TRUE;
      }
      if (id == ZY_OFN_LIST && (code == LBN_SELCHANGE || code == LBN_DBLCLK)) {
        int i = (int)SendDlgItemMessageA(dlg, ZY_OFN_LIST, LB_GETCURSEL, 0, 0);
        std::string t = i >= 0 ? list_item(dlg, i) : "";
        if (t.empty()) return TRUE;
        bool dir = t.front() == '[' && t.back() == ']';
        // Comes before the double-click handling because accept reads the file name from this box.
        if (!dir) SetDlgItemTextA(dlg, ZY_OFN_NAME, t.c_str());
        if (code == LBN_DBLCLK) {
          if (dir) {
            // Strips the brackets that fill_list added: "[sub]" becomes "sub".
            std::string d = t.substr(1, t.size() - 2);
            go_to(dlg, *s, d == ".." ? parent_of(s->folder) : join(s->folder, d));
          } else {
            accept(dlg, *s);
          }
        }
        return TRUE;
      }
      return FALSE;
    }
  }
  return FALSE;
}

BOOL run(LPOPENFILENAMEA ofn, bool save) {
  plat::user::set_commdlg_error(0);
  // Two sizes are accepted: the full structure and the shorter form that ends before pvReserved.
  // Code here must not read pvReserved or anything after it, as a caller may not have supplied
  // them.
  if (!ofn || (ofn->lStructSize != sizeof(OPENFILENAMEA) && ofn->lStructSize != offsetof(OPENFILENAMEA, pvReserved))) {
    plat::user::set_commdlg_error(CDERR_STRUCTSIZE);
    return FALSE;
  }
  // lpstrFile is both the suggested name and the output buffer, so it is required.
  if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
    plat::user::set_commdlg_error(CDERR_INITIALIZATION);
    return FALSE;
  }
  FileDlg s;
  s.ofn = ofn;
  s.save = save;
  s.filters = parse_filters(ofn->lpstrFilter);
  // Converts the one-based index and clamps it: 5 with three filters gives 2. An index of 0, or an
  // empty filter list, gives 0.
  s.filter = ofn->nFilterIndex > 0 ? std::min<int>((int)ofn->nFilterIndex - 1, std::max<int>(0, (int)s.filters.size() - 1)) : 0;
  std::string initial = ofn->lpstrInitialDir ? ofn->lpstrInitialDir : "";
  std::string file = ofn->lpstrFile;
  // The folder in the suggested file name counts only when no initial folder is given; the current
  // directory is the last resort.
  if (initial.empty() && file.find('\\') != std::string::npos) initial = file.substr(0, file.find_last_of('\\'));
  if (initial.empty() || !PathIsDirectoryA(initial.c_str())) {
    char cwd[MAX_PATH];
    GetCurrentDirectoryA(sizeof cwd, cwd);
    initial = cwd;
  }
  while (initial.size() > 3 && initial.back() == '\\') initial.pop_back();
  // Trailing backslashes are gone by now, except in a root of three characters. Otherwise
  // parent_of("Z:\a\") would give "Z:\a", the same folder.
  s.folder = initial;

  plat::DialogTemplate t(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 260, 176,
                         ofn->lpstrTitle ? ofn->lpstrTitle : (save ? "另存为" : "打开"), 9, "宋体");
  t.add("Static", "查找范围:", 0xFFFF, WS_CHILD | WS_VISIBLE, 8, 8, 40, 10);
  t.add("Edit", "", ZY_OFN_FOLDER, WS_CHILD | WS_VISIBLE | WS_BORDER | ES_READONLY | ES_AUTOHSCROLL, 50, 6, 202, 12);
  // Has no LBS_SORT, so the order from fill_list, folders first, is kept.
  t.add("ListBox", "", ZY_OFN_LIST, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY, 8, 22,
        244, 100);
  t.add("Static", "文件名(&N):", 0xFFFF, WS_CHILD | WS_VISIBLE, 8, 128, 44, 10);
  t.add("Edit", "", ZY_OFN_NAME, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 56, 126, 140, 12);
  t.add("Static", "文件类型(&T):", 0xFFFF, WS_CHILD | WS_VISIBLE, 8, 146, 48, 10);
  // The height of 80 includes the dropped-down list.
  t.add("ComboBox", "", ZY_OFN_FILTER, WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 56, 144,
        140, 80);
  t.add("Button", save ? "保存(&S)" : "打开(&O)", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 202,
        125, 50, 14);
  t.add("Button", "取消", IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 202, 143, 50, 14);
  // Held in a local so that the template's memory stays valid during the call below.
  auto bytes = t.bytes();
  INT_PTR r = DialogBoxIndirectParamA(nullptr, (LPCDLGTEMPLATE)bytes.data(), ofn->hwndOwner, file_proc, (LPARAM)&s);
  if (r == -1) {
    plat::user::set_commdlg_error(CDERR_DIALOGFAILURE);
    return FALSE;
  }
  if (r != IDOK) return FALSE;  // cancel is no error
  // The terminator needs room too, hence the + 1.
  if (s.result.size() + 1 > ofn->nMaxFile) {
    // the buffer gets the size it needs in its first two bytes
    if (ofn->nMaxFile >= 2) {
      WORD need = (WORD)std::min<size_t>(s.result.size() + 1, 0xFFFF);
      memcpy(ofn->lpstrFile, &need, 2);
    }
    plat::user::set_commdlg_error(FNERR_BUFFERTOOSMALL);
    return FALSE;
  }
  memcpy(ofn->lpstrFile, s.result.c_str(), s.result.size() + 1);
  size_t slash = s.result.find_last_of('\\');
  ofn->nFileOffset = (WORD)(slash == std::string::npos ? 0 : slash + 1);
  size_t dot = s.result.find_last_of('.');
  // For "Z:\a\b.txt" the name starts at 5 and the extension at 7. Without a dot, or with one only
  // at the start of the name as in ".cfg", the value is the path's length, which points at the
  // terminator.
  ofn->nFileExtension = (WORD)(dot != std::string::npos && dot > ofn->nFileOffset ? dot + 1 : s.result.size());
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle) {
    std::string title = s.result.substr(ofn->nFileOffset);
    // A long title is cut rather than refused; the limit leaves one byte for the terminator.
    size_t n = plat::gbk_prefix(title, ofn->nMaxFileTitle - 1);
    memcpy(ofn->lpstrFileTitle, title.data(), n);
    ofn->lpstrFileTitle[n] = 0;
  }
  ofn->nFilterIndex = (DWORD)s.filter + 1;
  // Changes the directory for the whole process unless the caller opted out.
  if (!(ofn->Flags & OFN_NOCHANGEDIR)) SetCurrentDirectoryA(s.folder.c_str());
  return TRUE;
}

}  // namespace

BOOL WINAPI GetOpenFileNameA(LPOPENFILENAMEA ofn) { return run(ofn, false); }
BOOL WINAPI GetOpenFileName(LPOPENFILENAMEA ofn) { return run(ofn, false); }
BOOL WINAPI GetSaveFileNameA(LPOPENFILENAMEA ofn) { return run(ofn, true); }
BOOL WINAPI GetSaveFileName(LPOPENFILENAMEA ofn) { return run(ofn, true); }

// Returns 0 on success, -1 for a name it can't use, and otherwise the buffer size needed.
short WINAPI GetFileTitleA(LPCSTR file, LPSTR title, WORD size) {
  if (!file || !*file) return -1;
  std::string f = file;
  size_t p = f.find_last_of("\\/:");
  std::string t = p == std::string::npos ? f : f.substr(p + 1);
  if (t.empty() || has_wildcard(t)) return -1;
  // A null title works as a size query: "a.txt" gives 6, including the terminator.
  if (!title || size < t.size() + 1) return (short)(t.size() + 1);
  memcpy(title, t.c_str(), t.size() + 1);
  return 0;
}
