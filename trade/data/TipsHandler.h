// The result tips of the login (the tips window and the tips button read them) and the alarm
// store. Every operation takes the list's recursive lock; readers get copies.
#pragma once
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "ZYTradeDef.h"

struct ResultTip {
  int nId = -1;  // given by the list when added
  unsigned char bRead = 0;
  std::string strMsg;
  std::string strTitle;
  int nType = 0;      // the producer's kind number
  int nShowMode = 0;  // 1: the main window pops the tip up at once
};

class CTipsHandler {
 public:
  // Gives the tip the next id, appends a copy and answers the id.
  int Add(ResultTip tip);
  bool GetTip(int id, ResultTip& out) const;
  void SetRead(int id);
  int GetCount() const;
  int GetCountByRead(unsigned char read) const;
  // filter 0 all, 1 the read tips, any other value the unread ones; out is replaced.
  void GetTips(std::vector<ResultTip>& out, int filter) const;
  // Total and unread numbers taken together.
  void GetCounts(int& total, int& unread) const;
  // Empties the list; the next tip gets id 0.
  void Clear();

 private:
  mutable std::recursive_mutex m_mutex;
  std::vector<ResultTip> m_tips;
  int m_nNextId = 0;
};

extern CTipsHandler gTipsHandler;

// Stores the number of tips and of unread tips; answers the unread number.
extern "C" ZYTRADE_API int GetTipsCount(int* total, int* unread);

// The alarm store: a keyed map and a flag word; nothing in the module fills it.
class CAlarmMgr {
 public:
  void Clear();

 private:
  std::recursive_mutex m_mutex;
  std::map<std::string, int> m_map;
  unsigned int m_nFlag = 0;
};

extern CAlarmMgr gAlarmMgr;
