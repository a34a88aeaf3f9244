// The stored answers of offline mode: Simulate\Data.ini of the settings folder, one section per
// answer, read anew for every lookup.
#pragma once
#include <string>

class CReqJsonPacket;

class CSimulateMgr {
 public:
  // 0 and the answer when [code] or the code's second section holds rsp_body, else -1.
  int GetSimRsp(const CReqJsonPacket& req, std::string& answer) const;
  // rsp_body of the section, "" when the file, the section or the key is missing.
  std::string GetRspBody(const std::string& section) const;
  // The second section tried for a request.
  static std::string SecondSection(const CReqJsonPacket& req);
};

extern CSimulateMgr gSimulateMgr;
