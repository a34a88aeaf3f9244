/*
 * Defines the shared texts that the trading code compares and looks up by. A const at namespace
 * scope is local to its source file by default, so the extern declarations in the header must be
 * seen first or other files fail to link. Constructors of globals elsewhere should not use these
 * values, as they may not be built yet.
 */
#include "TradeConst.h"

namespace trade_const {

const std::string kSuccessCode = "ZY0000";
const std::string kConfirmReportCode = "ZY4034";
const std::string kPreOrderRefused = "ZY4013";
const std::string kPushSuccessCode = "RSP000000";

const std::string kPostFailed = "Local001";
const std::string kBadReply = "Loca1003";
const std::string kNoOfflineReply = "Loca1005";
const std::string kBadOfflineReply = "Loca1006";

const std::string kEntrStat = "b_entr_stat";
const std::string kInstStat = "b_inst_stat";
const std::string kSysStat = "m_sys_stat";
const std::string kMarketId = "b_market_id";
const std::string kVarietyType = "b_variety_type";
const std::string kExchCode = "exch_code";
const std::string kFieldCodeType = "d";

const CString kNoPrice("--");

const CString kListEntrFlow("EntrFlow"), kListMatchFlow("MatchFlow"), kListFund("Fund"), kListPosi("Posi"),
    kListPreOrder("PreOrder"), kListStore("Store");
const std::string kAllColumnIDs = "AllColumnIDs", kAllColumnNames = "AllColumnNames",
                  kAllColumnNamesEn = "AllColumnNamesEn", kAllColumnWidths = "AllColumnWidths",
                  kAllColumnWidthsEn = "AllColumnWidthsEn", kAllColumnAligns = "AllColumnAligns",
                  kUserColumnIndexs = "UserColumnIndexs";
// Written as byte escapes so that the value does not depend on the encoding of this source file.
// It is two bytes long, so splitting must step over both.
const std::string kListSeparator = "\xA1\xC4";

const CString kSimulateFolder("Simulate");
const CString kSimulateData("Data.ini");
const CString kBroadcastTestData("data1.txt");

}  // namespace trade_const
