// The user's favourite instruments, read from VAVOptional.ini (never written). UI thread only.
#pragma once
#include <string>
#include <vector>

#include "InsInfo.h"

class CSelInstMgr {
 public:
  // The codes at the UserColumnIndexs positions of AllColumnIDs that are active instruments.
  void Reload();
  // Exchange type 1: the favourites of the market (6: all) in order; 0: the same, then repeats
  // removed from the whole list; any other: nothing.
  void GetInstList(std::vector<InsInfo>& out, int exchType, int market) const;
  void GetMatchInst(std::vector<InsInfo>& out, int market, const std::string& text) const;
  void Clear() { m_list.clear(); }
  const std::vector<InsInfo>& GetList() const { return m_list; }

 private:
  std::vector<InsInfo> m_list;
};

extern CSelInstMgr gSelInstMgr;
