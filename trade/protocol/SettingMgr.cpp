/*
 * Holds the settings of the trading module, read from a system file, a user file and a proxy file.
 * Init sets the paths, reads the system file, then the default user file, and last tests whether
 * the program folder can be written. After login, SetUserFolder gives the user a private copy of
 * the default file and reads the user settings again from there. The broadcast servers form a list
 * with a current index, which the selection methods move and GetBroadcastSvr checks before use.
 */
#include "SettingMgr.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <random>

#include "FileManage.h"
#include "IniFile.h"
#include "TextHelper.h"
#include "TradeContext.h"
#include "UISettingMgr.h"
#include "scribex.h"


namespace {

const char kInfo[] = "info";
const char kSystem[] = "system";
const int kMinTimeOut = 5, kMinQueryDelay = 5, kMinModifyOrderDelay = 200;

struct SystemKey {
  const char* key;
  int def;
};
// Every integer setting of the user file with its default. The constructor and LoadUserCfg both
// walk this table, so a setting not listed here is never read and GetSystemInt answers 0 for it.
const SystemKey kSystemKeys[] = {
    {"QtLoadAllInst", 0}, {"ActiveOrderCheckInterval", 1}, {"MatchFlash", 1}, {"MatchCheckInterval", 1},
    {"PartMatchTime", 2}, {"AllMatchTime", 2}, {"ShowDeferMode", 0}, {"AskConfirm", 1}, {"PosiOFConfirm", 1},
    {"CancelOrderConfirm", 1}, {"ModifyOrderConfirm", 1}, {"ClickUpdateTrade", 1}, {"DbClickUpdateTrade", 1},
    {"CovPosiConfirm", 1}, {"ClickUpdateOrder", 1}, {"DClickSendOrder", 1}, {"ActiveOrder", 1},
    {"OppCovConfirm", 1}, {"FundShowList", 1}, {"MultiQtShowMode", 0}, {"PreOrderConfirm", 1},
    {"checkAskCreatePreorder", 1}, {"TipsAndFeedBackOrderSucceed", 0}, {"TipsAndFeedBackOrderFail", 0},
    {"TipsAndFeedBackDealSucceed", 0}, {"TipsAndFeedBackCancelSucceed", 0}, {"TipsAndFeedBackCancelFail", 0},
    {"AutoLockScreenFreeTime", 0},
};
const char* const kSystemTexts[] = {
    "TipsAndFeedBackOrderSucceedSoundFile", "TipsAndFeedBackOrderFailSoundFile",
    "TipsAndFeedBackDealSucceedSoundFile",  "TipsAndFeedBackCancelSucceedSoundFile",
    "TipsAndFeedBackCancelFailSoundFile",   "TipsAndFeedBackOpenCloseRestSoundFile",
    "TipsAndFeedBackBeforeDealSoundFile",   "TipsAndFeedBackBeforeDealTime",
};

std::string ReadText(ZYNS::CIniFile& ini, const char* section, const char* key, const char* def) {
  return ini.GetIniStringEx(section, key, def).GetString();
}

// Replaces a value below low by floorValue; the callers pass the same number for both, so an
// OrderFlowTimer of 0 becomes 1.
int AtLeast(int v, int low, int floorValue) { return v < low ? floorValue : v; }

// A user name must be one path component: no character a Windows file name cannot hold
// (checked by GBK character), not "." or "..".
bool IsFolderName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (size_t i = 0; i < name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    // In GBK the second byte can equal an ASCII character such as the backslash. Without this
    // skip, valid Chinese names would be refused.
    if (c >= 0x80 && i + 1 < name.size()) {
      ++i;  // the trail byte of a two-byte character may be any byte
      continue;
    }
    if (c < 0x20 || std::string("\\/:*?\"<>|").find(static_cast<char>(c)) != std::string::npos) return false;
  }
  return true;
}

// A plain file of that name does not count as a folder.
bool FolderExists(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

// Fills in the defaults, so the getters give sensible answers even before Init has read a file.
CSettingMgr::CSettingMgr() {
  for (const SystemKey& k : kSystemKeys) m_system[k.key] = k.def;
  for (const char* k : kSystemTexts) m_systemText[k] = "";
}

// The result is false only when the user declines to go on without write access; missing settings
// do not fail it. The paths must be set before InitSysCfg and LoadUserCfg, which open them.
bool CSettingMgr::Init() {
  m_bOffline = false;
  m_bStopPLDys = false;
  m_bWritable = false;
  m_nResX = m_nResY = 96;
  const std::string setting = ZYNS::ui_setting_mgr.GetSettingPath();
  m_strSysCfg = setting + "config.ini";
  m_strDefUserCfg = setting + "config_user.ini";
  m_strUserCfg = m_strDefUserCfg;
  InitSysCfg();
  LoadUserCfg();
  return CheckConfigWritable(ZYNS::ui_setting_mgr.GetSysPath() + "testCreate.ini");
}

void CSettingMgr::InitSysCfg() {
  ZYNS::CIniFile ini(m_strSysCfg.c_str());
  m_bShowOffLine = ini.GetIniInt(kInfo, "ShowOffLine", 0) != 0;
  m_nPrint = ZYNS::StringToInt(ReadText(ini, kInfo, "print", "11").c_str());
  m_bDebugWindow = ini.GetIniInt(kInfo, "DebugWindow", 0) != 0;
  m_bSetListcfg = ini.GetIniInt(kInfo, "SetListcfg", 0) != 0;
  m_bLocalMatchHis = ini.GetIniInt(kInfo, "LocalMatchHis", 0) != 0;
  m_nTimeOut = AtLeast(ini.GetIniInt(kInfo, "time_out", 5), kMinTimeOut, kMinTimeOut);
  m_nQueryDelay = AtLeast(ini.GetIniInt(kInfo, "query_delay", 5), kMinQueryDelay, kMinQueryDelay);
  m_strTradeRoute = ReadText(ini, kInfo, "trade_route", "");
  m_strTradeSvr = ReadText(ini, kInfo, "trade_svr", "");
  // The check key is the deployment's, agreed with the trading server.
  m_strCheckKey = ReadText(ini, kInfo, "check_key", "");
  m_strCAFile = ReadText(ini, kInfo, "ca_file", "");
  // A path that begins with a backslash or has a colon as its second character is kept as
  // absolute. Anything else, such as a bare file name, is placed under the program folder.
  if (!m_strCAFile.empty() && m_strCAFile[0] != '\\' && !(m_strCAFile.size() > 1 && m_strCAFile[1] == ':'))
    m_strCAFile = ZYNS::ui_setting_mgr.GetSysPath() + m_strCAFile;

  std::string servers = ReadText(ini, kInfo, "broadcast_svr", "");
  global_func::ParseServerList(servers, m_servers);
  // An empty list is reported but does not stop the start; GetBroadcastSvr then returns false.
  if (m_servers.empty()) {
    SXL_LOG("sys", 1, "读取交易广播服务失败,broadcast_svr[%s]", servers.c_str());
    gTradeContext.MessageBox("读取交易广播服务失败", nullptr);
  }
  std::string cur = ReadText(ini, kInfo, "cur_svr", "");
  // An absent entry leaves the index as it was. The number is not checked against the list here,
  // because GetBroadcastSvr does that.
  if (!cur.empty()) m_nCurSvr = ZYNS::StringToInt(cur.c_str());
  ReadProxy();

  // Only exactly 1 turns this on, unlike the switches above, where any non-zero value does.
  m_bCheckTradePrice = ini.GetIniInt(kInfo, "CheckTradePrice", 1) == 1;
  m_nOrderFlowTimer = AtLeast(ini.GetIniInt(kInfo, "OrderFlowTimer", 5), 1, 1);
  m_nQueryOrderMatchDelay = AtLeast(ini.GetIniInt(kInfo, "QueryOrderMatchDelay", 2), 1, 1);
  m_nQueryOrderMatchCount = AtLeast(ini.GetIniInt(kInfo, "QueryOrderMatchCount", 20), 1, 1);
  m_nModifyOrderDelay = AtLeast(ini.GetIniInt(kInfo, "ModifyOrderDelay", 5000), kMinModifyOrderDelay,
                                kMinModifyOrderDelay);
}

// Each key is assigned again, with the table's default when the file lacks it, so nothing from a
// previously loaded user file remains.
void CSettingMgr::LoadUserCfg() {
  ZYNS::CIniFile ini(m_strUserCfg.c_str());
  for (const SystemKey& k : kSystemKeys) m_system[k.key] = ini.GetIniInt(kSystem, k.key, k.def);
  for (const char* k : kSystemTexts) m_systemText[k] = ReadText(ini, kSystem, k, "");
  // The trailing-stop adjustment shows once the user file has been read.
  m_bStopPLDys = true;
}

// Uses find, so an unknown key is not added to the map; its 0 looks the same as a setting stored
// as 0.
int CSettingMgr::GetSystemInt(const std::string& key) const {
  auto it = m_system.find(key);
  return it == m_system.end() ? 0 : it->second;
}

std::string CSettingMgr::GetSystemText(const std::string& key) const {
  auto it = m_systemText.find(key);
  return it == m_systemText.end() ? std::string() : it->second;
}

// Switches to the user's own settings. On any failure it returns before m_strUserCfg changes, so
// the file used so far and its loaded values stay in force.
bool CSettingMgr::SetUserFolder(const std::string& user) {
  const std::string root = ZYNS::ui_setting_mgr.GetUserSettingPath();
  const std::string folder = root + user + "\\";
  if (IsFolderName(user)) {
    // CreateDirectoryA makes one level at a time, hence the order from the top down. The results
    // are ignored because an existing folder also counts as failure; the check below decides.
    CreateDirectoryA(ZYNS::ui_setting_mgr.GetSettingPath().c_str(), nullptr);
    CreateDirectoryA(root.c_str(), nullptr);
    CreateDirectoryA(folder.c_str(), nullptr);
  }
  if (!IsFolderName(user) || !FolderExists(folder)) {
    gTradeContext.MessageBoxEx("创建用户配置目录失败!", "", nullptr, MB_OK);
    return false;
  }
  const std::string file = folder + "user_config.ini";
  if (GetFileAttributesA(file.c_str()) == INVALID_FILE_ATTRIBUTES) {
    // TRUE makes the copy fail rather than overwrite, so an existing user file is never replaced
    // by the defaults.
    if (!CopyFileA(m_strDefUserCfg.c_str(), file.c_str(), TRUE)) {
      ZYNS::st_error_info error(1, ::GetLastError(), "复制用户配置文件失败");
      SetError(error);
      return false;
    }
  }
  m_strUserCfg = file;
  LoadUserCfg();
  return true;
}

// Probes write access by creating a file that must not exist yet. A file left from before is not
// taken as a refusal: it is deleted and the folder counts as writable.
bool CSettingMgr::CheckConfigWritable(const std::string& file) {
  HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) {
    int answer = gTradeContext.MessageBoxEx(
        "你当前不是用管理员账户登录系统，不能修改相关的配置，继续登录有风险！是否继续？", "警告", nullptr,
        MB_YESNO | MB_ICONWARNING);
    // Declining is the only way to false. Agreeing returns true with m_bWritable false, so callers
    // must look at both.
    if (answer == IDNO) return false;
    m_bWritable = false;
    return true;
  }
  // The handle was opened without delete sharing, so it must be closed before DeleteFileA can
  // succeed.
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  DeleteFileA(file.c_str());
  m_bWritable = true;
  return true;
}

// Picks an index from 0 to size - 1; the early return also avoids a remainder by zero. The seed is
// the time in seconds, so two calls within one second choose the same server.
void CSettingMgr::SelRandomSvr() {
  if (m_servers.empty()) return;
  srand(static_cast<unsigned>(time(nullptr)));
  m_nCurSvr = rand() % static_cast<int>(m_servers.size());
}

// The proxy is put into the caller's copy and not into the list, so a later ReadProxy applies to
// every server. When the index is out of range, out is left unchanged.
bool CSettingMgr::GetBroadcastSvr(ZYNS::ST_SERVER_INFO& out) const {
  if (m_nCurSvr < 0 || m_nCurSvr >= static_cast<int>(m_servers.size())) return false;
  out = m_servers[m_nCurSvr];
  out.proxy = m_proxy;
  return true;
}

// Wraps round at the end: with three servers, index 2 is followed by 0. An index of -1 also moves
// to 0.
void CSettingMgr::SelNextSvrInfo() {
  int next = m_nCurSvr + 1;
  if (next >= static_cast<int>(m_servers.size())) next = 0;
  m_nCurSvr = next;
  SXL_LOG("sys", 3, "切换下一个连接服务,%d", next);
}

// An index of -1 means no server has been chosen, and nothing is saved. The file is written only
// when the stored number differs.
void CSettingMgr::SaveCurSvr() {
  if (m_nCurSvr == -1) return;
  ZYNS::CIniFile ini(m_strSysCfg.c_str());
  if (ini.GetIniInt(kInfo, "cur_svr", 0) != m_nCurSvr) ini.SetIniInt(kInfo, "cur_svr", m_nCurSvr);
}

bool CSettingMgr::ReadProxy() {
  return ZYNS::CProxy::ReadProxyCfg(ZYNS::ui_setting_mgr.GetProxyCfgFile().c_str(), m_proxy);
}

void CSettingMgr::SetLogUser(const std::string& name) { sxl_set_user_param(1, name.c_str()); }

// Empties the values and leaves the keys in place. Each cached table has a companion "_type" key
// that must be cleared with it.
void CSettingMgr::ClearServerDataCache() {
  static const char* const kInfoKeys[] = {"code_table", "code_table_type", "variety", "variety_type",
                                          "variety_substitue", "variety_substitue_type", "prod_code",
                                          "prod_code_type", "store_code", "store_code_type", "city_code",
                                          "city_code_type"};
  ZYNS::CIniFile ini(GetServerDataFile().c_str());
  for (const char* k : kInfoKeys) ini.SetIniString("Info", k, "");
  ini.SetIniString("FeeTemplate", "alm_b_fare_list", "");
  ini.SetIniString("FeeTemplate", "alm_m_fare_list", "");
}

std::string CSettingMgr::GetCertFile(const std::string& name) const {
  return ZYNS::ui_setting_mgr.GetSysPath() + "Cert\\" + name;
}
std::string CSettingMgr::GetSettingFile(const std::string& name) const {
  return ZYNS::ui_setting_mgr.GetSettingPath() + name;
}
// Appends the extension itself, so callers pass the bare name, while GetSettingFile expects the
// full file name.
std::string CSettingMgr::GetIniFile(const std::string& name) const { return GetSettingFile(name + ".ini"); }
std::string CSettingMgr::GetListCfgFile(const std::string& name) const {
  return GetSettingFile("List\\" + name + ".ini");
}
std::string CSettingMgr::GetServerDataFile() const { return GetSettingFile("ServerData.ini"); }
std::string CSettingMgr::GetReportPath() const { return GetSettingFile("Report\\"); }

namespace global_func {

// Expects comma-separated pairs of address and port. Pieces that do not split into exactly two
// parts are skipped silently, and the result is always 1, so callers must check whether out is
// empty.
int ParseServerList(const std::string& text, std::vector<ZYNS::ST_SERVER_INFO>& out) {
  out.clear();
  std::vector<CString> pieces;
  ZYNS::GetForamtString(",", CString(text.c_str()), pieces);
  for (const CString& piece : pieces) {
    std::vector<CString> parts;
    // Fifteen characters is the longest dotted IPv4 address. The limit must be tested before the
    // copy below, which writes that many bytes plus a terminator.
    if (ZYNS::GetForamtString(":", piece, parts) != 2 || parts[0].GetLength() > 15) continue;
    ZYNS::ST_SERVER_INFO info;
    memcpy(info.ip, parts[0].GetString(), static_cast<size_t>(parts[0].GetLength()));
    info.ip[parts[0].GetLength()] = '\0';
    info.port = static_cast<WORD>(ZYNS::StringToInt(parts[1].GetString()));
    out.push_back(info);
  }
  // Shuffles the list with a time-based seed, so the order of the text says nothing about the
  // order of out.
  std::shuffle(out.begin(), out.end(), std::mt19937(static_cast<unsigned>(time(nullptr))));
  return 1;
}

}  // namespace global_func
