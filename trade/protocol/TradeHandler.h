// The trading module's request API: one method per transaction. A method fills the session's
// fields, sends through gHttpComm, answers 0 (success), -1 (transport failure or refusal) or -2
// (the session has ended), shows the result tip the mode asks for and logs the outcome.
// Methods run on the calling thread; the counter and the session flag are atomic.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <ctime>
#include <string>

#include "AccountTrans.h"
#include "BankTrans.h"
#include "DeliveryTrans.h"
#include "HttpComm.h"
#include "LoginTrans.h"
#include "OrderTrans.h"
#include "RefTrans.h"
#include "TradeType.h"

class CTradeHandler {
 public:
  // rsp_code equals the success code "ZY0000".
  static bool IsSuccessCode(const RspHead& head);
  // -1 when the transport result is not 0 or the code is not the success code, else 0.
  static int CheckResult(int result, const RspHead& head);
  // False once the session has ended; an "SE" answer (either case, 3 characters or more) with a
  // non-zero result ends it and sends 1025 to the main window, once.
  bool CheckSession(int result, const RspHead& head);
  bool IsSessionAlive() const { return m_nSessionAlive.load() != 0; }
  // Mode 0 always, 1 on success, 2 on failure, any other value never.
  static bool IsShowTips(int result, int mode);
  static void ShowResultTips(int result, int showFlag, const std::string& name, const std::string& msg);
  static void LogReqResult(const std::string& code, int transportResult, const RspHead& head);
  // 32 lower-case hexadecimal digits of the MD5 of the password; digits 8 to 23 when middle.
  static std::string EncryptPwd(const std::string& pwd, bool middle);
  // The first address listed for the own host name; "" when a step fails.
  static std::string GetLocalIp();

  // The user id followed by DDHHMMSS of t, read as a decimal number; when that is no 64-bit
  // decimal number, a hash of the user id in the high digits and DDHHMMSS in the low ones.
  static uint64_t MakeOrderNoSeed(const std::string& user, const struct tm& t);
  uint64_t GetNextOrderNo() const { return m_nOrderNo.load(); }
  // The next local order number in lower-case hexadecimal.
  std::string MakeLocalOrderNo();
  // The user id followed by DDHHMMSS of now, continued after the last number this user was given
  // on this trading day (the record in the user's folder).
  void InitOrderNoSeed();
  void InitOrderNoSeed(const struct tm& now);
  void InitAfterLogin();
  // 0 when the password's digest is the login digest of the session, else -1.
  int CheckPwd(const std::string& pwd) const;
  static void SetOrderTradeType(Req400101& req, const TradeType& type);
  void Clear();

  int Login(ReqU80101& req, RspU80101& rsp, int mode);
  int Logout(ReqU02301& req, RspHead& rsp, int mode);
  int QueryPosi(Req102000& req, Rsp102000& rsp, int mode);
  int QueryFund(Req102001& req, Rsp102001& rsp, int mode);
  int QueryStorage(Req102002& req, Rsp102002& rsp, int mode);
  int PageQuery(Req600200& req, Rsp600200& rsp, const std::string& name, int mode);
  int QueryCodeTable(Req100101& req, RspTable& rsp, int mode);
  int QueryInst(Req100201& req, RspTable& rsp, int mode);
  int QueryVariety(Req100401& req, RspTable& rsp, int mode);
  int QuerySubVariety(Req100501& req, RspTable& rsp, int mode);
  int QueryStorInfo(Req100601& req, RspTable& rsp, int mode);
  int QueryCityCode(Req100701& req, RspTable& rsp, int mode);
  int QueryFare(Req204101& req, Rsp204101& rsp, int mode);
  int QuerySystemPara(Req903001& req, RspTable& rsp, int mode);
  int QueryCustInfo(Req201202& req, Rsp201202& rsp, int mode);
  int QueryBulletin(Req803101& req, RspTable& rsp, int mode);
  int QueryForceCloseOrder(Req306901& req, Rsp306901& rsp, int mode);
  int QueryRisk(Req309901& req, Rsp309901& rsp, int mode);
  int ModifyLoginPwd(ReqU02401& req, RspHead& rsp, int mode);
  int ModifyFundPwd(Req202201& req, RspHead& rsp, int mode);
  // Sends the order with the next local number (kept in the record first), the trade-type
  // fields and the instrument's price text; the tip, the result sound and the order log.
  int Order(Rsp400101& rsp, const OrderCommon& order, int mode);
  static void WriteOrderLog(const Rsp400101& rsp, const OrderCommon& order, int result);
  int CancelOrder(Req406101& req, RspHead& rsp, int mode);
  int ClosePosiTrial(Req407101& req, Rsp407101& rsp, int mode);
  int AffirmStatement(Req220100& req, Rsp220100& rsp, int mode);
  int QueryTransferPara(Req302401& req, Rsp302401& rsp, int mode);
  int TransferFund(Req302101& req, Rsp302101& rsp, int mode);
  int QueryTransferFlow(Req302102& req, Rsp302102& rsp, int mode);
  int TakeGoods(Req510101& req, RspTable& rsp, const std::string& name, int mode);
  int QueryTakeDate(Req504101& req, Rsp504101& rsp, int mode);
  int QueryNeedChangeCard(ReqU02703& req, RspU02703& rsp, int mode);
  int PrintTakeBill(Req510301& req, RspNode& rsp, int mode);
  int QueryReportSetting(const std::string& reportId, Rsp600501& rsp, int mode);
  int QueryReportData(Req600701& req, Rsp600701& rsp, int mode);
  int QueryDeferFeeDirection(Req409101& req, RspTable& rsp, int mode);
  int QueryBindCard(ReqGB15& req, RspGB15& rsp, int mode);
  int QueryCardBalance(ReqGB14& req, RspGB14& rsp, int mode);
  int SpdDeposit(ReqGB11& req, RspGB11& rsp, int mode);
  int SpdDepositResult(ReqGB13& req, RspGB13& rsp, int mode);
  int SpdWithdraw(ReqGB12& req, RspGB12& rsp, int mode);
  int SpdTransfer(ReqGB2102& req, RspGB2102& rsp, int mode);

  // The file that keeps the last local order number of the user and trading day.
  static std::string OrderNoRecordFile();
  // Keeps n as the last number given (written through a temporary file).
  void RecordOrderNo(uint64_t n);

 private:
  // The common request pattern: send, check, session, tip (show flag), log.
  template <class Req, class Rsp>
  int Run(const Req& req, Rsp& rsp, const std::string& code, const std::string& name, bool area, int mode,
          int showFlag = 1) {
    const int sent = Send(req, rsp, code, area);
    const int result = CheckResult(sent, rsp);
    if (!CheckSession(result, rsp)) return -2;
    if (IsShowTips(result, mode)) ShowResultTips(result, showFlag, name, rsp.rsp_msg);
    LogReqResult(code, sent, rsp);
    return result;
  }
  template <class Req, class Rsp>
  static int Send(const Req& req, Rsp& rsp, const std::string& code, bool area);

  std::atomic<uint64_t> m_nOrderNo{0};
  std::atomic<int> m_nSessionAlive{1};
  std::mutex m_recordMutex;  // the order-number record
  uint64_t m_nRecorded = 0;
};

extern CTradeHandler gTradeHandler;
