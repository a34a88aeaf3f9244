// The bank transfer dialogs' shared pieces: their templates (129, 545, 546, added to the
// module's resources once), the count of a dialog's live jobs, and the popup commands 17
// (deposit) and 18 (withdraw) of the trade main window. UI thread unless said otherwise.
#pragma once
#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

class CChildWndRegistry;
class CWnd;

namespace bank_transfer {

enum : UINT { IDD_TRANSFER = 129, IDD_SP_TRANSFER = 545, IDD_SP_PAY = 546 };
enum : int { CHILD_TRANSFER = 16, CMD_DEPOSIT = 17, CMD_WITHDRAW = 18 };

// The template's module (the templates are added on the first call).
HMODULE AddTemplates();

// The format with one or two texts for its %s (at most 511 characters).
std::string Printf(const char* format, const std::string& a, const std::string& b = "");
// The dialog child's text (nothing without the child).
void SetItemText(CWnd* dlg, UINT id, const char* text);

// The jobs a dialog has queued and not yet deleted. Added on the UI thread, removed by the
// job's deletion on the executer thread; WaitIdle serves sent messages (a job's 2048) while it
// waits, so a dialog's OnDestroy can outlast its jobs.
class CJobCount {
 public:
  void Added();
  void Removed();
  int Count() const { return m_nCount.load(); }
  // Marks the owner closing (job bodies then skip their requests) and waits until no job is
  // left; false when the seconds passed first.
  bool WaitIdle(int seconds = 120);
  bool IsClosing() const { return m_bClosing.load(); }
  void Reopen() { m_bClosing = false; }

 private:
  std::atomic<int> m_nCount{0};
  std::atomic<bool> m_bClosing{false};
};

// Upper-case hexadecimal of the bytes, high nibble first.
std::string HexUpper(const unsigned char* data, int length);
// The amount text as a number ("" and text that is no number give 0).
double AmountValue(const std::string& text);

// Popup commands 17 and 18: the card transfer dialog with mode 0 or 1 for customers who are
// not bank e-account customers, else the bank e-account transfer dialog, built without a
// parent and run modally. Answers the modal result, or -1 for another command.
int RunTransferCommand(int command);
// Child 16 of the trade main window's registry: the card transfer dialog, mode 2.
void RegisterTransferChild(CChildWndRegistry& registry);

}  // namespace bank_transfer
