// The main program's own settings: the quote-server list (quote_server.xml, saved at every
// shut-down) and the free items of Other.xml (never written). Loaded and saved on the UI
// thread during start-up and shut-down.
#pragma once
#include <windows.h>

#include <string>

#include "GdiProperty.h"
#include "XmlCfgBase.h"

// Base of the main program's records: "id", "name" and the kept attributes of the control
// library's record base.
class CAppCfgBase : public ZYNS::CZYNSCfgBase {
 public:
  CAppCfgBase() = default;
  ~CAppCfgBase() override = default;
  void Delete() override = 0;
  void Clear() override {}
  void Update() override {}
};

// One quote server: "addr" and "port" (a port that is no number reads 0).
class CServerInfo : public CAppCfgBase {
 public:
  static CServerInfo* New() { return new CServerInfo; }
  void Delete() override { delete this; }

  const std::string& GetAddr() const { return m_strAddr; }
  WORD GetPort() const { return m_wPort; }

 protected:
  bool ParsingAttrib(const pugi::xml_attribute& attr) override;
  void AddAttrib(pugi::xml_node& node) override;

  std::string m_strAddr;
  WORD m_wPort = 0;
};

// The quote-server list: "sel" (id of the chosen server, -1 none; always saved as -1),
// "auto_swith" (each reconnect moves on to the next server) and the servers in file order,
// owned. UI thread.
class CServerCfg : public CAppCfgBase {
 public:
  typedef ZYNS::CMapArray<int, CServerInfo*, int, CServerInfo> ServerList;

  CServerCfg() = default;
  CServerCfg(const CServerCfg& other);
  CServerCfg& operator=(const CServerCfg& other);
  ~CServerCfg() override { CServerCfg::Clear(); }
  static CServerCfg* New() { return new CServerCfg; }
  void Delete() override { delete this; }
  // Deletes every server.
  void Clear() override;

  // Every server element is read (children that are no element are skipped); a repeated
  // server id keeps the first.
  void XmlToStruct(const pugi::xml_node& node) override;
  void StructToXml(pugi::xml_node& node) override;

  // Chooses a server at random (seeded with the time in seconds); null for an empty list.
  CServerInfo* RandomServer();
  // Chooses the server at the index; any index outside the list changes nothing.
  void SetSel(int index);
  CServerInfo* GetServerAt(int index) const;
  CServerInfo* GetServerById(int id) const { return m_servers.Find(id); }
  // Without "auto_swith" the chosen server; with it the next one after the chosen, which
  // becomes the chosen (after the last: the first). Null when the chosen id is not listed.
  CServerInfo* NextServer();

  int GetSel() const { return m_nSel; }
  bool IsAutoSwitch() const { return m_bAutoSwitch; }
  int GetCount() const { return m_servers.GetCount(); }

 protected:
  bool ParsingAttrib(const pugi::xml_attribute& attr) override;
  void AddAttrib(pugi::xml_node& node) override;

 private:
  void CopyServers(const CServerCfg& other);

  int m_nSel = 0;
  bool m_bAutoSwitch = false;
  ServerList m_servers;
};

// An item of Other.xml: attributes read by name (GetAttrib) with a default.
class COtherCfg : public CAppCfgBase {
 public:
  static COtherCfg* New() { return new COtherCfg; }
  void Delete() override { delete this; }
};

// Both files' records, owned. UI thread.
class CAppCfgMgr {
 public:
  typedef ZYNS::CMapArray<int, CServerCfg*, int, CServerCfg> ServerCfgList;
  typedef ZYNS::CMapArray<int, COtherCfg*, int, COtherCfg> OtherCfgList;

  CAppCfgMgr() = default;
  ~CAppCfgMgr() { Clear(); }

  // Loads both files from the UI settings' setting folder.
  bool Init();
  // quote_server.xml, then Other.xml, from the folder (ends with a backslash). A failed
  // quote_server.xml logs "加载服务配置失败,<path>" and leaves Other.xml unread; a failed
  // Other.xml logs "加载其它配置失败,<path>". True when both loaded.
  bool Load(const std::string& folder);
  // Writes the quote-server records back (temporary file, then rename); false when that failed.
  bool Save();
  void Clear();

  // The list with id 0, or null.
  CServerCfg* GetServerCfg() const { return m_serverCfg.Find(0); }
  COtherCfg* GetOtherCfg(int id) const { return m_otherCfg.Find(id); }
  const std::string& GetServerFile() const { return m_strServerFile; }

 private:
  ServerCfgList m_serverCfg;
  OtherCfgList m_otherCfg;
  std::string m_strServerFile;
  std::string m_strOtherFile;
};

// The manager of the running program; null before InitAppCfg and after ReleaseAppCfg.
extern CAppCfgMgr* app_cfg_mgr;

// Once per process: creates and loads the manager (the result is not examined).
void InitAppCfg();
// Only after InitAppCfg: saves the quote-server list, clears and deletes the manager.
void ReleaseAppCfg();
