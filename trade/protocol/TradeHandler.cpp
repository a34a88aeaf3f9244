/*
 * Turns trading operations into coded requests over gHttpComm and reports their outcome as tips,
 * sounds and log lines. Order and CancelOrder go through Send, CheckResult and CheckSession
 * themselves, because they have their own tips and sounds; the other operations after login fill
 * in session fields and pass code, name, area flag and display mode to Run. Login only keeps the
 * password digest, so the caller must store the answer in gTradeContext before InitAfterLogin,
 * which seeds the order numbers from the user id. The order counter and session flag are atomic
 * and the number record has a mutex, since several threads may send. Clear readies both for the
 * next login.
 */
#include "TradeHandler.h"

#include <winsock2.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "CustomInfo.h"
#include "LanguageMgr.h"
#include "MD5.h"
#include "OrderQuery.h"
#include "OrderText.h"
#include "SelInstMgr.h"
#include "SettingMgr.h"
#include "SimulateMgr.h"
#include "TipsHandler.h"
#include "TradeConst.h"
#include "TradeContext.h"
#include "TradeLog.h"
#include "TradeThread.h"
#include "scribex.h"


namespace {

// Sent to the main window by CheckSession when the session ends; the window's handler must use the
// same number, which is WM_USER + 1.
const UINT kSessionEndMsg = 1025;

// The session's area code, or "" for the reference-data codes.
std::string AreaCode(bool area) { return area ? gTradeContext.GetAreaCode() : std::string(); }

// The seed: user id followed by DDHHMMSS as one decimal number. A text that is no decimal number
// of 64 bits (letters, too many digits) gives a hash of the user id in the high digits instead.
}  // namespace

// User "123" on day 5 at 09:30:07 gives the text "12305093007" and that same number as the seed.
// Later logins on the same day therefore start higher, and different numeric users start far
// apart. The eight time digits leave room for a user id of at most 12 digits before the 20-digit
// limit sends it to the hash.
uint64_t CTradeHandler::MakeOrderNoSeed(const std::string& user, const struct tm& t) {
  char digits[16];
  snprintf(digits, sizeof digits, "%02d%02d%02d%02d", t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  const std::string text = user + digits;
  bool plain = text.size() <= 20;
  for (char c : user) plain = plain && std::isdigit(static_cast<unsigned char>(c));
  if (plain) {
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = strtoull(text.c_str(), &end, 10);
    // On overflow strtoull returns the largest value and sets errno, so errno is zeroed first.
    // User "999999999999" passes the length test, but its 20 digits exceed 64 bits and it falls
    // through to the hash.
    if (errno == 0 && end && *end == 0) return v;
  }
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : user) h = (h ^ c) * 1099511628211ull;
  // The hash is cut to 11 digits and moved up by 8, so the low digits remain DDHHMMSS. The sum
  // stays below 10^19 and cannot overflow 64 bits.
  return (h % 100000000000ull) * 100000000ull + strtoull(digits, nullptr, 10);
}

namespace {

// The local calendar date stands in while no exchange date is set. The record is matched on this
// text, so one written under a different day text is ignored.
std::string TradingDay() {
  std::string day = gTradeContext.GetExchDate();
  if (!day.empty()) return day;
  time_t now = time(nullptr);
  struct tm t;
  localtime_r(&now, &t);
  char buf[16];
  strftime(buf, sizeof buf, "%Y%m%d", &t);
  return buf;
}

// The record: "<user id>|<trading day>|<last number given, decimal>".
bool ReadRecord(const std::string& file, const std::string& user, const std::string& day, uint64_t& last) {
  // A missing or unreadable file is an ordinary case, such as the first login: the caller then
  // keeps the time-based seed.
  HANDLE f = CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  char buf[256] = {};
  DWORD n = 0;
  // The result is held back so that the handle is closed on the failure path too.
  const BOOL read = ReadFile(f, buf, sizeof buf - 1, &n, nullptr);
  CloseHandle(f);
  if (!read) return false;
  const std::string text(buf, n);
  // When the first bar is missing, b takes npos from a, so one test covers both bars. For
  // "77|D1|9001", a is 2 and b is 5, which gives user "77", day "D1" and number "9001".
  const size_t a = text.find('|'), b = a == std::string::npos ? a : text.find('|', a + 1);
  if (b == std::string::npos) return false;
  // A number kept for another user or another trading day must not raise this login's start.
  if (text.substr(0, a) != user || text.substr(a + 1, b - a - 1) != day) return false;
  std::string num = text.substr(b + 1);
  while (!num.empty() && (num.back() == '\n' || num.back() == '\r')) num.pop_back();
  // Twenty digits is the longest a 64-bit number can be; a 20-digit value that is still too large
  // is caught by errno below.
  if (num.empty() || num.size() > 20) return false;
  for (char c : num)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  errno = 0;
  // This is written even when the value overflows, so the caller may use it only after a true
  // result.
  last = strtoull(num.c_str(), nullptr, 10);
  return errno == 0;
}

// Lower-case digits without prefix or leading zeros, so 255 becomes "ff". Sixteen digits are the
// most a 64-bit value needs.
std::string Hex(uint64_t v) {
  char buf[24];
  snprintf(buf, sizeof buf, "%llx", static_cast<unsigned long long>(v));
  return buf;
}

}  // namespace

// Returns the transport result only. The answer code inside rsp is judged separately by
// CheckResult, and callers keep both values so the log can show the raw one.
template <class Req, class Rsp>
int CTradeHandler::Send(const Req& req, Rsp& rsp, const std::string& code, bool area) {
  return gHttpComm.Request(req, rsp, code, AreaCode(area), 0);
}

bool CTradeHandler::IsSuccessCode(const RspHead& head) { return head.rsp_code == trade_const::kSuccessCode; }

// Folds a transport failure and a refusal by the server into -1; 0 means that the request got
// through and was accepted.
int CTradeHandler::CheckResult(int result, const RspHead& head) {
  return result != 0 || !IsSuccessCode(head) ? -1 : 0;
}

// False means the session is over, and callers return -2 for it. A failed answer whose code starts
// with "SE" in either letter case and has at least three characters ends it: "se1" does, "SE"
// alone does not. Once ended, even a successful answer gets false until Clear sets the flag again.
// The flag drops before the message is sent, so requests made while it is handled cannot send a
// second one.
bool CTradeHandler::CheckSession(int result, const RspHead& head) {
  if (m_nSessionAlive.load() == 0) return false;
  const std::string& c = head.rsp_code;
  if (result != 0 && c.size() >= 3 && (c[0] == 'S' || c[0] == 's') && (c[1] == 'E' || c[1] == 'e')) {
    int alive = 1;
    // Only the thread that ends the session tells the main window.
    if (m_nSessionAlive.compare_exchange_strong(alive, 0)) gTradeContext.SendMsgToMain(kSessionEndMsg, 0, 0);
    return false;
  }
  return true;
}

// Takes the folded result of CheckResult. Mode 0 shows both outcomes, 1 only success, 2 only
// failure, and other values keep the operation silent.
bool CTradeHandler::IsShowTips(int result, int mode) {
  switch (mode) {
    case 0: return true;
    case 1: return result == 0;
    case 2: return result != 0;
    default: return false;
  }
}

// The flag becomes the tip's show mode: with 1 the main window is asked to display it, otherwise
// the tip is only listed.
void CTradeHandler::ShowResultTips(int result, int showFlag, const std::string& name, const std::string& msg) {
  ResultTip tip;
  tip.strTitle = name + (result == 0 ? "成功" : "失败");
  tip.strMsg = "提示信息：" + msg + "\r\n";
  tip.nShowMode = showFlag;
  gTradeContext.ShowTips(tip);
}

// Expects the raw transport result, not the folded one, so that a connection failure can be told
// from a refusal by the server.
void CTradeHandler::LogReqResult(const std::string& code, int transportResult, const RspHead& head) {
  SXL_LOG("user", 3, "交易码:%s,请求结果:%d,响应码:%s,响应信息:%s", code.c_str(), transportResult,
          head.rsp_code.c_str(), head.rsp_msg.c_str());
}

// The middle form takes 16 characters from offset 8, the centre half of a 32-character hex digest.
// Only the fund passwords use it; login and exchange passwords go out as the whole digest.
std::string CTradeHandler::EncryptPwd(const std::string& pwd, bool middle) {
  const std::string digest = MD5::ToMD5(pwd.data(), static_cast<UINT>(pwd.size()));
  return middle ? digest.substr(8, 16) : digest;
}

// Gives the first IPv4 address of the host name, or "" when a step fails, which does not stop the
// login. The text is copied before WSACleanup because inet_ntoa returns a buffer owned by Winsock.
std::string CTradeHandler::GetLocalIp() {
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 0), &data) != 0) return "";
  std::string ip;
  char name[155] = {};
  if (gethostname(name, sizeof name) == 0) {
    struct hostent* host = gethostbyname(name);
    if (host && host->h_addr_list && host->h_addr_list[0]) {
      struct in_addr addr;
      memcpy(&addr, host->h_addr_list[0], sizeof addr);
      const char* text = inet_ntoa(addr);
      if (text) ip = text;
    }
  }
  WSACleanup();
  return ip;
}

// Draws from the same counter as Order, so the two never hand out the same number between
// seedings. Nothing is recorded here; the next order's higher number covers it in the record.
std::string CTradeHandler::MakeLocalOrderNo() { return Hex(m_nOrderNo.fetch_add(1)); }

// The file lies beside the user's configuration file, and the path is worked out anew on each
// call. A path without a slash leaves the bare file name, relative to the current directory.
std::string CTradeHandler::OrderNoRecordFile() {
  std::string dir = gSettingMgr.GetUserCfgFile();
  const size_t slash = dir.find_last_of("\\/");
  dir = slash == std::string::npos ? std::string() : dir.substr(0, slash + 1);
  return dir + "order_no.dat";
}

void CTradeHandler::InitOrderNoSeed() {
  time_t now = time(nullptr);
  struct tm t;
  localtime_r(&now, &t);
  InitOrderNoSeed(t);
}

// Needs the user id of the login answer in gTradeContext, and must run before the first order of
// the session.
void CTradeHandler::InitOrderNoSeed(const struct tm& t) {
  const std::string user = gTradeContext.GetUserId();
  uint64_t next = MakeOrderNoSeed(user, t), last = 0;
  // The higher of seed and record wins. With seed 12305093007 and a recorded 12305093050,
  // numbering goes on at 12305093051. Should last + 1 wrap to 0, the comparison fails and the seed
  // stands.
  if (ReadRecord(OrderNoRecordFile(), user, TradingDay(), last) && last + 1 > next) next = last + 1;
  std::lock_guard<std::mutex> lock(m_recordMutex);
  // Forgetting the earlier mark lets the first order of this login write its record even if its
  // number is lower than the previous user's.
  m_nRecorded = 0;
  m_nOrderNo.store(next);
}

// Threads may arrive out of order: if number 8 is recorded before 7, then 7 is skipped and the
// file keeps the higher one. The lock covers both this test and the shared temporary file.
// Failures are not reported, and the order is sent all the same.
void CTradeHandler::RecordOrderNo(uint64_t n) {
  std::lock_guard<std::mutex> lock(m_recordMutex);
  if (n < m_nRecorded) return;  // a later number is kept already
  const std::string file = OrderNoRecordFile(), temp = file + ".tmp";
  const std::string text = gTradeContext.GetUserId() + "|" + TradingDay() + "|" + std::to_string(n) + "\n";
  HANDLE f = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  const bool ok = WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
  // CloseHandle stands first so that it runs even after a failed write; the file was opened
  // without sharing and must be closed before it can be moved. Replacing the record in one move
  // means that a partly written text never takes its place.
  if (!CloseHandle(f) || !ok || !MoveFileExA(temp.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileA(temp.c_str());
    return;
  }
  // Raised only after the replacement worked, so a failed attempt does not block later ones.
  m_nRecorded = n;
}

// The order matters: the record's path comes from gSettingMgr, so the user folder is set before
// the seed is made. An empty login id leaves the folder as it was.
void CTradeHandler::InitAfterLogin() {
  const std::string login = gTradeContext.GetLoginId();
  if (!login.empty()) gSettingMgr.SetUserFolder(login);
  gSelInstMgr.Reload();
  InitOrderNoSeed();
}

// Compares with the digest that Login stored when it was last called; 0 means equal, -1 different.
int CTradeHandler::CheckPwd(const std::string& pwd) const {
  return EncryptPwd(pwd, false) == gTradeContext.GetPwdDigest() ? 0 : -1;
}

// Market types and market ids do not run in parallel: type 1 becomes "02" and type 2 becomes "01".
// A direction that is neither buy nor sell gives an empty bs.
void CTradeHandler::SetOrderTradeType(Req400101& req, const TradeType& type) {
  const int market = type.GetMarketType();
  switch (market) {
    case 0: req.b_market_id = "00"; break;
    case 2: req.b_market_id = "01"; break;
    case 1: req.b_market_id = "02"; break;
    default: req.b_market_id.clear(); break;
  }
  req.bs = type.nDirection == TradeType::DIR_BUY ? "b" : type.nDirection == TradeType::DIR_SELL ? "s" : "";
  if (market == 2) req.offset_flag = "0";
  if (market != 1) return;
  // For market type 1 the first matching case decides, and flags it does not name keep their
  // values. Kind 8, for example, sets deli_flag to "1" and leaves offset_flag and cov_type alone.
  if (type.nKind == 3) {
    req.offset_flag = "0";
  } else if (type.IsDeferClose()) {
    req.offset_flag = "1";
    req.cov_type = "1";
  } else if (type.nKind == 8) {
    req.deli_flag = "1";
  } else if (type.nKind == 9) {
    req.deli_flag = "2";
  }
}

void CTradeHandler::Clear() {
  m_nOrderNo.store(0);
  // Without this, CheckSession would go on refusing every answer after the next login.
  m_nSessionAlive.store(1);
  {
    std::lock_guard<std::mutex> lock(m_recordMutex);
    m_nRecorded = 0;
  }
  SXL_LOG("sys", 4, "清理完毕,line:%d,func:%s", 33, "CTradeHandler::Clear");
}

// Overwrites the password in the caller's request with its digest, so a second call with the same
// request would hash the digest again; fill in the password anew for each attempt. The area code
// is left out because it belongs to the session that is only now being opened. The answer is not
// stored here.
int CTradeHandler::Login(ReqU80101& req, RspU80101& rsp, int mode) {
  req.user_pwd = EncryptPwd(req.user_pwd, false);
  gTradeContext.SetPwdDigest(req.user_pwd);
  req.login_ip = GetLocalIp();
  req.user_type = "2";
  req.bank_no = gTradeContext.GetBankNo();
  req.login_server_code = "M006";
  req.token_key = gTradeContext.GetTokenKey();
  const int sent = Send(req, rsp, "U80101", false);
  const int result = CheckResult(sent, rsp);
  if (IsShowTips(result, mode)) {
    const std::string caption = std::string("登录") + (result == 0 ? "成功" : "失败");
    const std::string text = "\r\n提示信息：" + rsp.rsp_msg + "\r\n";
    gTradeContext.MessageBoxEx(text.c_str(), caption.c_str(), nullptr, MB_OK | MB_ICONWARNING);
  }
  LogReqResult("U80101", sent, rsp);
  // The session id is logged as asterisks of the same length, which shows that one arrived without
  // writing it down.
  if (result == 0)
    SXL_LOG("user", 3, "客户%s登录成功,uid:%s,session_id:%s", rsp.user_id.c_str(), rsp.uid.c_str(),
            std::string(rsp.session_id.size(), '*').c_str());
  return result;
}

int CTradeHandler::Logout(ReqU02301& req, RspHead& rsp, int mode) {
  req.uid = gTradeContext.GetUid();
  return Run(req, rsp, "U02301", "退出", true, mode);
}

// The account and the query flags are set here, so values the caller put in them are lost. Only a
// result of 0 passes the answer on to gCustomInfo; the fund, storage and risk queries follow the
// same rule.
int CTradeHandler::QueryPosi(Req102000& req, Rsp102000& rsp, int mode) {
  req.oper_flag = 1;
  req.acct_no = gTradeContext.GetUserId();
  req.is_check_stat = "1";
  req.qry_fund = "0";
  req.qry_surplus = "0";
  req.qry_storage = "0";
  req.qry_defer = "1";
  req.qry_ls_margin = "1";
  const int result = Run(req, rsp, "102000", "获取当日持仓信息", true, mode);
  if (result == 0) gCustomInfo.OnPosiAnswer(rsp);
  return result;
}

int CTradeHandler::QueryFund(Req102001& req, Rsp102001& rsp, int mode) {
  req.acct_no = gTradeContext.GetUserId();
  const int result = Run(req, rsp, "102001", "获取当日资金信息", true, mode);
  if (result == 0) gCustomInfo.OnFundAnswer(rsp);
  return result;
}

int CTradeHandler::QueryStorage(Req102002& req, Rsp102002& rsp, int mode) {
  req.acct_no = gTradeContext.GetUserId();
  const int result = Run(req, rsp, "102002", "获取当日库存信息", true, mode);
  if (result == 0) gCustomInfo.OnStorageAnswer(rsp);
  return result;
}

// Code and oper_flag change together by customer type: "6002000" with 2 for spd customers,
// "600200" with 1 for the others. The caller names the query, as this one code serves many lists.
int CTradeHandler::PageQuery(Req600200& req, Rsp600200& rsp, const std::string& name, int mode) {
  const bool spd = gTradeContext.IsSpdCust();
  req.oper_flag = spd ? 2 : 1;
  return Run(req, rsp, spd ? "6002000" : "600200", name, true, mode);
}

// This and the reference queries down to QueryCityCode pass false for the area flag, so they do
// not depend on a login's area code.
int CTradeHandler::QueryCodeTable(Req100101& req, RspTable& rsp, int mode) {
  return Run(req, rsp, "100101", "获取码表", false, mode);
}
int CTradeHandler::QueryInst(Req100201& req, RspTable& rsp, int mode) {
  return Run(req, rsp, "100201", "获取合约信息", false, mode);
}
int CTradeHandler::QueryVariety(Req100401& req, RspTable& rsp, int mode) {
  return Run(req, rsp, "100401", "获取交割品种信息", false, mode);
}
int CTradeHandler::QuerySubVariety(Req100501& req, RspTable& rsp, int mode) {
  req.oper_flag = 1;
  return Run(req, rsp, "100501", "获取代替交割品种", false, mode);
}
int CTradeHandler::QueryStorInfo(Req100601& req, RspTable& rsp, int mode) {
  return Run(req, rsp, "100601", "获取仓库信息", false, mode);
}
int CTradeHandler::QueryCityCode(Req100701& req, RspTable& rsp, int mode) {
  return Run(req, rsp, "100701", "获取城市代码", false, mode);
}
int CTradeHandler::QueryFare(Req204101& req, Rsp204101& rsp, int mode) {
  req.acct_no = gTradeContext.GetUserId();
  return Run(req, rsp, "204101", "查询客户费率", true, mode);
}
int CTradeHandler::QuerySystemPara(Req903001& req, RspTable& rsp, int mode) {
  return Run(req, rsp, "903001", "获取系统参数", true, mode);
}
int CTradeHandler::QueryCustInfo(Req201202& req, Rsp201202& rsp, int mode) {
  return Run(req, rsp, "201202", "客户信息查询", true, mode);
}
int CTradeHandler::QueryBulletin(Req803101& req, RspTable& rsp, int mode) {
  return Run(req, rsp, "803101", "获取公告信息", true, mode);
}
int CTradeHandler::QueryForceCloseOrder(Req306901& req, Rsp306901& rsp, int mode) {
  return Run(req, rsp, "306901", "获取强平单信息", true, mode);
}
int CTradeHandler::QueryRisk(Req309901& req, Rsp309901& rsp, int mode) {
  const int result = Run(req, rsp, "309901", "风险信息查询", true, mode, 2);
  if (result == 0) gCustomInfo.OnRiskAnswer(rsp);
  return result;
}

// Hashes in place, so a request must not be sent twice without refilling it. An empty password
// stays empty instead of becoming the digest of an empty text.
int CTradeHandler::ModifyLoginPwd(ReqU02401& req, RspHead& rsp, int mode) {
  req.oper_flag = 1;
  req.uid = gTradeContext.GetUid();
  req.encry_type = "1";
  if (!req.old_pwd.empty()) req.old_pwd = EncryptPwd(req.old_pwd, false);
  if (!req.new_pwd.empty()) req.new_pwd = EncryptPwd(req.new_pwd, false);
  return Run(req, rsp, "U02401", "登录密码修改", true, mode);
}

// Either pair may be left empty when only the other password changes. The exchange pair uses the
// whole digest and the fund pair the 16-character middle; mixing them up would send a value in the
// wrong form.
int CTradeHandler::ModifyFundPwd(Req202201& req, RspHead& rsp, int mode) {
  req.acct_no = gTradeContext.GetUserId();
  if (!req.exch_pwd.empty()) req.exch_pwd = EncryptPwd(req.exch_pwd, false);
  if (!req.old_exch_pwd.empty()) req.old_exch_pwd = EncryptPwd(req.old_exch_pwd, false);
  if (!req.fund_pwd.empty()) req.fund_pwd = EncryptPwd(req.fund_pwd, true);
  if (!req.old_fund_pwd.empty()) req.old_fund_pwd = EncryptPwd(req.old_fund_pwd, true);
  return Run(req, rsp, "202201", "资金密码修改", true, mode);
}

// Returns 0 when the order was accepted, -1 when it failed and -2 when the session is over.
int CTradeHandler::Order(Rsp400101& rsp, const OrderCommon& order, int mode) {
  Req400101 req;
  req.acct_no = req.cust_id = gTradeContext.GetUserId();
  req.prod_code = order.insInfo.strCode;
  req.exch_type = global_func::GetExchCode(order.tradeType, order.insInfo.nExchType);
  req.entr_price = global_func::FormatPriceNoComma(order.dPrice, order.insInfo);
  req.entr_amount = order.nAmount;
  req.match_type = "1";
  // The atomic step gives orders from several threads different numbers. The request carries the
  // number in hex while the record keeps it in decimal: 12305093007 is sent as "2dd70d18f".
  const uint64_t serial = m_nOrderNo.fetch_add(1);
  req.client_serial_no = Hex(serial);
  SetOrderTradeType(req, order.tradeType);
  // The number is kept before the order leaves, so a re-login never gives it again.
  RecordOrderNo(serial);
  const int sent = Send(req, rsp, "400101", true);
  const int result = CheckResult(sent, rsp);
  // Leaves before tip, sound, log and follow-up steps. This can also happen to an accepted order,
  // if another request ended the session meanwhile.
  if (!CheckSession(result, rsp)) return -2;
  if (IsShowTips(result, mode)) {
    const std::string colon = gLanguageMgr.GetColon();
    auto line = [&](const std::string& label, const std::string& value) { return label + colon + value + "\r\n"; };
    ResultTip tip;
    // The mode has already decided whether to show anything, so the tip itself always asks for
    // display.
    tip.nShowMode = 1;
    tip.strTitle = gLanguageMgr.GetTips("trade", "下单") + (result == 0 ? gLanguageMgr.sus : gLanguageMgr.failed);
    tip.strMsg = line(gLanguageMgr.Inst, order.insInfo.strCode) +
                 line(gLanguageMgr.TradeType, global_func::GetTradeTypeText(order.tradeType)) +
                 line(gLanguageMgr.Price, global_func::FormatOrderPrice(order)) +
                 line(gLanguageMgr.Hand, std::to_string(order.nAmount)) +
                 line(gLanguageMgr.GetTips("LocalOrderNo", "本地报单号"), rsp.local_order_no);
    if (!order.strPreOrderId.empty())
      tip.strMsg += line(gLanguageMgr.GetTips("RelatePreOrder", "关联的预埋单ID"), order.strPreOrderId);
    tip.strMsg += line(gLanguageMgr.GetTips("TipsInfo", "提示信息"), rsp.rsp_msg);
    gTradeContext.ShowTips(tip);
  }
  // Played whatever the display mode; a setting with no sound file gives "" and stays silent.
  gTradeContext.PlaySound(gSettingMgr.GetSystemText(result == 0 ? "TipsAndFeedBackOrderSucceedSoundFile"
                                                                : "TipsAndFeedBackOrderFailSoundFile"));
  WriteOrderLog(rsp, order, result);
  // Offline, an answered order lives on in the simulated order thread (its numbers drawn there,
  // since the stored answer gives every order the same one).
  if (result == 0 && gSettingMgr.IsOffline()) {
    OrderInfo sim;
    // Only the common part is copied; the remaining fields of the simulated order keep their
    // defaults.
    static_cast<OrderCommon&>(sim) = order;
    gOrderHandlerSim.AddOrder(sim);
  }
  // Bank e-account customers get no order pushes: the order flow is polled instead.
  if (result == 0 && gTradeContext.IsSpdCust()) gOrderQuery.QueueOrderFlow();
  return result;
}

// Order writes this in place of LogReqResult, so the line tells what was ordered rather than the
// transport result.
void CTradeHandler::WriteOrderLog(const Rsp400101& rsp, const OrderCommon& order, int result) {
  SXL_LOG("user", 3, "用户下单:%s,本地报单号:%s,合约代码:%s,交易类型:%s,价格:%s,手数:%s,关联预埋单ID:%s,提示信息:%s",
          result == 0 ? "成功" : "失败", rsp.local_order_no.c_str(), order.insInfo.strCode.c_str(),
          global_func::GetTradeTypeText(order.tradeType).c_str(), global_func::FormatOrderPrice(order).c_str(),
          std::to_string(order.nAmount).c_str(), order.strPreOrderId.c_str(), rsp.rsp_msg.c_str());
}

// Follows the same sequence as Order, with -2 for an ended session; the caller supplies the order
// number.
int CTradeHandler::CancelOrder(Req406101& req, RspHead& rsp, int mode) {
  const int sent = Send(req, rsp, "406101", true);
  const int result = CheckResult(sent, rsp);
  if (!CheckSession(result, rsp)) return -2;
  if (IsShowTips(result, mode)) {
    const std::string colon = gLanguageMgr.GetColon();
    char text[2048];
    // snprintf cuts a long server message to the buffer instead of overrunning it. The outcome
    // stands in the first line because this tip gets no title.
    snprintf(text, sizeof text, "%s%s！\r\n%s%s%s\r\n%s%s%s\r\n", gLanguageMgr.GetTips("CancelOrder", "撤单").c_str(),
             (result == 0 ? gLanguageMgr.sus : gLanguageMgr.failed).c_str(),
             gLanguageMgr.GetTips("OrderNo", "报单号").c_str(), colon.c_str(), req.order_no.c_str(),
             gLanguageMgr.GetTips("TipsInfo", "提示信息").c_str(), colon.c_str(), rsp.rsp_msg.c_str());
    ResultTip tip;
    tip.strMsg = text;
    tip.nShowMode = 1;
    gTradeContext.ShowTips(tip);
  }
  gTradeContext.PlaySound(gSettingMgr.GetSystemText(result == 0 ? "TipsAndFeedBackCancelSucceedSoundFile"
                                                                : "TipsAndFeedBackCancelFailSoundFile"));
  LogReqResult("406101", sent, rsp);
  return result;
}

int CTradeHandler::ClosePosiTrial(Req407101& req, Rsp407101& rsp, int mode) {
  req.acct_no = gTradeContext.GetUserId();
  return Run(req, rsp, "407101", "平仓试算", true, mode);
}
int CTradeHandler::AffirmStatement(Req220100& req, Rsp220100& rsp, int mode) {
  return Run(req, rsp, "220100", "日结单确认", true, mode);
}
int CTradeHandler::QueryTransferPara(Req302401& req, Rsp302401& rsp, int mode) {
  req.acct_no = gTradeContext.GetUserId();
  return Run(req, rsp, "302401", "查询出入金参数", true, mode);
}
// The token comes from the session, but unlike the parameter and flow queries the account is left
// to the caller.
int CTradeHandler::TransferFund(Req302101& req, Rsp302101& rsp, int mode) {
  req.token_key = gTradeContext.GetTokenKey();
  return Run(req, rsp, "302101", "自动出入金", true, mode);
}
int CTradeHandler::QueryTransferFlow(Req302102& req, Rsp302102& rsp, int mode) {
  req.acct_no = gTradeContext.GetUserId();
  return Run(req, rsp, "302102", "获取当日自动出入金流水", true, mode);
}
// The user id fills the account, customer and applicant fields alike, and the caller's name says
// which operation is meant.
int CTradeHandler::TakeGoods(Req510101& req, RspTable& rsp, const std::string& name, int mode) {
  req.acct_no = req.cust_id = req.app_record = gTradeContext.GetUserId();
  return Run(req, rsp, "510101", name, true, mode);
}
int CTradeHandler::QueryTakeDate(Req504101& req, Rsp504101& rsp, int mode) {
  return Run(req, rsp, "504101", "提货日查询", true, mode);
}
int CTradeHandler::QueryNeedChangeCard(ReqU02703& req, RspU02703& rsp, int mode) {
  req.acct_no = gTradeContext.GetUserId();
  return Run(req, rsp, "U02703", "查询是否需要换卡", true, mode);
}
int CTradeHandler::PrintTakeBill(Req510301& req, RspNode& rsp, int mode) {
  return Run(req, rsp, "510301", "提货单打印", true, mode);
}
int CTradeHandler::QueryReportSetting(const std::string& reportId, Rsp600501& rsp, int mode) {
  Req600501 req;
  req.report_id = reportId;
  return Run(req, rsp, "600501", "获取报表设置", true, mode);
}
int CTradeHandler::QueryReportData(Req600701& req, Rsp600701& rsp, int mode) {
  return Run(req, rsp, "600701", "获取报表数据", true, mode);
}
// Passes false for the area flag like the reference queries, unlike the queries around it.
int CTradeHandler::QueryDeferFeeDirection(Req409101& req, RspTable& rsp, int mode) {
  return Run(req, rsp, "409101", "递延费方向查询", false, mode);
}
// From here on nothing is added from the session: the caller must fill in the whole request.
int CTradeHandler::QueryBindCard(ReqGB15& req, RspGB15& rsp, int mode) {
  return Run(req, rsp, "GB15", "绑定银行卡查询", true, mode);
}
int CTradeHandler::QueryCardBalance(ReqGB14& req, RspGB14& rsp, int mode) {
  return Run(req, rsp, "GB14", "账户卡余额查询", true, mode);
}
int CTradeHandler::SpdDeposit(ReqGB11& req, RspGB11& rsp, int mode) {
  return Run(req, rsp, "GB11", "浦发账户充值", true, mode);
}
int CTradeHandler::SpdDepositResult(ReqGB13& req, RspGB13& rsp, int mode) {
  return Run(req, rsp, "GB13", "浦发账户充值结果查询", true, mode);
}
int CTradeHandler::SpdWithdraw(ReqGB12& req, RspGB12& rsp, int mode) {
  return Run(req, rsp, "GB12", "浦发账户提现", true, mode);
}
int CTradeHandler::SpdTransfer(ReqGB2102& req, RspGB2102& rsp, int mode) {
  return Run(req, rsp, "GB2102", "浦发账户出入金", true, mode);
}
