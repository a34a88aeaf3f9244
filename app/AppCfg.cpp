#include "AppCfg.h"

#include <strings.h>

#include <cstdlib>
#include <ctime>

#include "CommTrade.h"
#include "TextHelper.h"
#include "UISettingMgr.h"
#include "scribex.h"

CAppCfgMgr* app_cfg_mgr = nullptr;

namespace {
bool g_bCreated = false;

bool Is(const pugi::xml_attribute& attr, const char* name) { return strcasecmp(attr.name(), name) == 0; }
}  // namespace

// Servers -------------------------------------------------------------------------------------

bool CServerInfo::ParsingAttrib(const pugi::xml_attribute& attr) {
  if (CAppCfgBase::ParsingAttrib(attr)) return true;
  if (Is(attr, "addr")) {
    m_strAddr = attr.value();
    return true;
  }
  if (Is(attr, "port")) {
    m_wPort = static_cast<WORD>(ZYNS::StringToUInt(attr.value()));
    return true;
  }
  return false;
}

void CServerInfo::AddAttrib(pugi::xml_node& node) {
  CAppCfgBase::AddAttrib(node);
  node.append_attribute("addr").set_value(m_strAddr.c_str());
  node.append_attribute("port").set_value(static_cast<unsigned>(m_wPort));
}

// The list -------------------------------------------------------------------------------------

CServerCfg::CServerCfg(const CServerCfg& other) : CAppCfgBase(other) {
  m_nSel = other.m_nSel;
  m_bAutoSwitch = other.m_bAutoSwitch;
  CopyServers(other);
}

CServerCfg& CServerCfg::operator=(const CServerCfg& other) {
  if (this == &other) return *this;
  CAppCfgBase::operator=(other);
  m_nSel = other.m_nSel;
  m_bAutoSwitch = other.m_bAutoSwitch;
  Clear();
  CopyServers(other);
  return *this;
}

void CServerCfg::CopyServers(const CServerCfg& other) {
  for (int i = 0; i < other.m_servers.GetCount(); ++i) {
    CServerInfo* copy = new CServerInfo(*other.m_servers.GetAt(i));
    m_servers.Add(copy->get_id(), copy);
  }
}

void CServerCfg::Clear() {
  for (int i = 0; i < m_servers.GetCount(); ++i) m_servers.GetAt(i)->Delete();
  m_servers.Clear();
}

bool CServerCfg::ParsingAttrib(const pugi::xml_attribute& attr) {
  if (CAppCfgBase::ParsingAttrib(attr)) return true;
  if (Is(attr, "sel")) {
    m_nSel = ZYNS::StringToInt(attr.value());
    return true;
  }
  if (Is(attr, "auto_swith")) {
    m_bAutoSwitch = ZYNS::StringToInt(attr.value()) != 0;
    return true;
  }
  return false;
}

void CServerCfg::AddAttrib(pugi::xml_node& node) {
  CAppCfgBase::AddAttrib(node);
  node.append_attribute("sel").set_value(-1);
  node.append_attribute("auto_swith").set_value(m_bAutoSwitch ? 1 : 0);
}

void CServerCfg::XmlToStruct(const pugi::xml_node& node) {
  CAppCfgBase::XmlToStruct(node);
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    CServerInfo* server = CServerInfo::New();
    server->XmlToStruct(child);
    if (!m_servers.Add(server->get_id(), server)) server->Delete();
  }
}

void CServerCfg::StructToXml(pugi::xml_node& node) {
  CAppCfgBase::StructToXml(node);
  for (int i = 0; i < m_servers.GetCount(); ++i) {
    pugi::xml_node child = node.append_child(pugi::node_element);
    m_servers.GetAt(i)->StructToXml(child);
  }
}

CServerInfo* CServerCfg::RandomServer() {
  const int count = m_servers.GetCount();
  if (count == 0) return nullptr;
  srand(static_cast<unsigned>(time(nullptr)));
  CServerInfo* server = m_servers.GetAt(rand() % count);
  m_nSel = server->get_id();
  return server;
}

void CServerCfg::SetSel(int index) {
  if (CServerInfo* server = GetServerAt(index)) m_nSel = server->get_id();
}

CServerInfo* CServerCfg::GetServerAt(int index) const {
  if (index < 0 || index >= m_servers.GetCount()) return nullptr;
  return m_servers.GetAt(index);
}

CServerInfo* CServerCfg::NextServer() {
  if (!m_bAutoSwitch) return m_servers.Find(m_nSel);
  const int pos = m_servers.FindIndex(m_nSel);
  if (pos < 0) return nullptr;
  const int next = pos + 1 < m_servers.GetCount() ? pos + 1 : 0;
  SetSel(next);
  return m_servers.GetAt(next);
}

// The manager ----------------------------------------------------------------------------------

bool CAppCfgMgr::Init() { return Load(ZYNS::ui_setting_mgr.GetSettingPath()); }

bool CAppCfgMgr::Load(const std::string& folder) {
  m_strServerFile = folder + "quote_server.xml";
  m_strOtherFile = folder + "Other.xml";
  if (ZYNS::LoadCfg(CString(m_strServerFile.c_str()), m_serverCfg) != 0) {
    SXL_LOG("sys", 1, "加载服务配置失败,%s", m_strServerFile.c_str());
    return false;
  }
  if (ZYNS::LoadCfg(CString(m_strOtherFile.c_str()), m_otherCfg) != 0) {
    SXL_LOG("sys", 1, "加载其它配置失败,%s", m_strOtherFile.c_str());
    return false;
  }
  return true;
}

bool CAppCfgMgr::Save() {
  if (m_strServerFile.empty()) return false;
  return ZYNS::SaveCfg(CString(m_strServerFile.c_str()), m_serverCfg) == 0;
}

void CAppCfgMgr::Clear() {
  ZYNS::ClearCfg(m_serverCfg);
  ZYNS::ClearCfg(m_otherCfg);
}

void InitAppCfg() {
  if (g_bCreated) return;
  if (!app_cfg_mgr) {
    app_cfg_mgr = new CAppCfgMgr;
    app_cfg_mgr->Init();
  }
  CreateCommTrade();
  g_bCreated = true;
}

void ReleaseAppCfg() {
  if (!g_bCreated) return;
  if (app_cfg_mgr) {
    app_cfg_mgr->Save();
    app_cfg_mgr->Clear();
    delete app_cfg_mgr;
    app_cfg_mgr = nullptr;
  }
  DeleteCommTrade();
  g_bCreated = false;
}
