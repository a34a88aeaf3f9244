/*
 * Builds the updater's three dialog templates in memory and registers each as an RT_DIALOG
 * resource under its id, so that dialogs can be created from them by id like compiled ones. One
 * template is a captioned popup; the other two are child pages, for the offer of a new version and
 * for the download. The control ids tie the templates to the code that drives the pages. Two pages
 * reuse some numbers, 1003 for instance, which works because an id needs to be unique only within
 * its own dialog.
 */
#include "Resource.h"

#include <windows.h>
#include <plat/cc_bars.h>
#include <plat/richedit.h>

namespace upd {

void RegisterTemplates() {
  // The initializer of a function-local static runs once, even with several threads calling, so
  // repeated calls add nothing twice.
  static const bool done = [] {
    const DWORD kChildPage = WS_CHILD | DS_CONTROL | DS_SETFONT;
    const DWORD kStatic = WS_CHILD | WS_VISIBLE;
    const DWORD kButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    const DWORD kRich = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_READONLY |
                        ES_AUTOVSCROLL;

    plat::DialogTemplate host(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME | DS_SETFONT, 0, 0, 0,
                              333, 184, "程序更新", 8, "MS Shell Dlg");
    plat::resource_add(nullptr, RT_DIALOG, MAKEINTRESOURCEA(IDD_PATCHEL1_DIALOG), host.bytes());

    // Positions are dialog units, scaled by the template's font, so a change of font or size
    // resizes the whole page. Labels with id 0xFFFF are fixed text; those with their own id carry
    // placeholder text.
    plat::DialogTemplate info(kChildPage, 0, 0, 0, 301, 153, "", 9, "宋体");
    info.add("Static", "发现新版本，程序需要更新！", 0xFFFF, kStatic, 7, 7, 200, 10);
    info.add("Static", "新版本版本号：", 0xFFFF, kStatic | SS_RIGHT, 7, 22, 72, 10);
    info.add("Static", "发现更新：", IDC_STATIC_NEWVER, kStatic, 82, 22, 150, 10);
    info.add("Static", "当前程序版本号：", 0xFFFF, kStatic | SS_RIGHT, 7, 36, 72, 10);
    info.add("Static", "发现更新：", IDC_STATIC_CURVER, kStatic, 82, 36, 150, 10);
    info.add(RICHEDIT_CLASSA, "", IDC_RICHEDIT_HISTORY, kRich, 7, 50, 287, 76);
    info.add("Button", "更新", IDC_BTN_UPDATE, kButton, 190, 132, 50, 14);
    info.add("Button", "暂不更新", IDC_BTN_LATER, kButton, 244, 132, 50, 14);
    plat::resource_add(nullptr, RT_DIALOG, MAKEINTRESOURCEA(IDD_UPDATEINFO_DIALOG), info.bytes());

    // Right edges line up at 368, leaving a margin of 7 in the width of 375: 62 + 306 for the
    // bars, 7 + 361 for the text boxes.
    plat::DialogTemplate page(kChildPage, 0, 0, 0, 375, 205, "", 9, "宋体");
    page.add("Static", "下载总进度：", 0xFFFF, kStatic, 7, 8, 52, 10);
    page.add(PROGRESS_CLASSA, "", IDC_PROGRESS_TOTAL, WS_CHILD | WS_VISIBLE | WS_BORDER, 62, 7, 306, 10);
    page.add("Static", "静态", IDC_STATIC_COUNT, kStatic, 62, 20, 306, 10);
    page.add("Static", "正在下载文件：", 0xFFFF, kStatic, 7, 34, 55, 10);
    page.add(PROGRESS_CLASSA, "", IDC_PROGRESS_FILE, WS_CHILD | WS_VISIBLE | WS_BORDER, 62, 33, 306, 10);
    page.add("Static", "静态", IDC_STATIC_FILE, kStatic, 62, 46, 306, 10);
    page.add(RICHEDIT_CLASSA, "", IDC_RICHEDIT_LOG, kRich, 7, 60, 361, 118);
    // Shares its rectangle with the log box and starts hidden; the two buttons at 7, 184 overlap
    // in the same way. Whoever shows one of a pair must hide the other.
    page.add(RICHEDIT_CLASSA, "", IDC_RICHEDIT_NOTES, kRich & ~WS_VISIBLE, 7, 60, 361, 118);
    page.add("Button", "查看版本更新信息", IDC_BTN_SHOWNOTES, kButton, 7, 184, 80, 14);
    page.add("Button", "查看更新下载信息", IDC_BTN_SHOWLOG, kButton & ~WS_VISIBLE, 7, 184, 80, 14);
    page.add("Button", "打开客户端", IDC_BTN_OPEN, kButton & ~WS_VISIBLE, 318, 184, 50, 14);
    page.add("Button", "重试", IDC_BTN_RETRY, (kButton & ~WS_VISIBLE) | BS_DEFPUSHBUTTON, 264, 184, 50, 14);
    plat::resource_add(nullptr, RT_DIALOG, MAKEINTRESOURCEA(IDD_UPDATE_DIALOG), page.bytes());
    return true;
  }();
  (void)done;
}

}  // namespace upd
