// What the main dialog calls of the bulletins, without the bulletin packet classes (whose names
// the trading module's headers also use).
#pragma once
#include <windows.h>

namespace bulletin {
// The main dialog's timer 3: Refresh, and with unread bulletins the question "您有未读公告，
// 是否现在查看？"; Yes shows the unread ones. Nothing when the query fails.
void CheckAtTimer(HWND main);
// The list dialog of the bulletin manager (refresh first when asked; mode 0 all, 1 unread).
void ShowList(bool refresh, int mode);
}  // namespace bulletin
