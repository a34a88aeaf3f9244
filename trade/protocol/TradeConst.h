// The constant texts that recur in the trading module's logic. Values are case-sensitive and
// compared as whole texts.
#pragma once
#include <windows.h>
#include <plat/afxbase.h>

#include <string>

namespace trade_const {

// Result codes of trading answers.
extern const std::string kSuccessCode;        // "ZY0000"
extern const std::string kConfirmReportCode;  // "ZY4034": confirm the daily statement first
extern const std::string kPreOrderRefused;    // "ZY4013"
extern const std::string kPushSuccessCode;    // "RSP000000"

// The transport's own codes ("Local001" has the letter l, the others the digit 1).
extern const std::string kPostFailed;      // "Local001"
extern const std::string kBadReply;        // "Loca1003"
extern const std::string kNoOfflineReply;  // "Loca1005"
extern const std::string kBadOfflineReply; // "Loca1006"

// Code types of the code tables and the field-format key.
extern const std::string kEntrStat;     // "b_entr_stat"
extern const std::string kInstStat;     // "b_inst_stat"
extern const std::string kSysStat;      // "m_sys_stat"
extern const std::string kMarketId;     // "b_market_id"
extern const std::string kVarietyType;  // "b_variety_type"
extern const std::string kExchCode;     // "exch_code"
extern const std::string kFieldCodeType;  // "d"

// Placeholder of a price that does not apply.
extern const CString kNoPrice;  // "--"

// List names and list configuration keys.
extern const CString kListEntrFlow, kListMatchFlow, kListFund, kListPosi, kListPreOrder, kListStore;
extern const std::string kAllColumnIDs, kAllColumnNames, kAllColumnNamesEn, kAllColumnWidths, kAllColumnWidthsEn,
    kAllColumnAligns, kUserColumnIndexs;
extern const std::string kListSeparator;  // "∧"

// Offline mode files.
extern const CString kSimulateFolder;  // "Simulate"
extern const CString kSimulateData;    // "Data.ini"
extern const CString kBroadcastTestData;  // "data1.txt"

}  // namespace trade_const
