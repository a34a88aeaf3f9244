// The account refresh work items of the module's repeat-filtering queue gWorkCache: each asks
// the delayed-query worker for one refresh when its slot runs.
#pragma once
#include "FilterRepeatWork.h"
#include "TradeType.h"

// The module's repeat-filtering queue (slots 0 risk, 1 order flow, 2 match flow, 3 "spd" fund,
// 4 after order, 5 after match).
extern ZYNS::CFilterRepeatWork gWorkCache;

class CCacheReqBase : public ZYNS::IWorkPara {
 public:
  void Delete() override { delete this; }
};

class CCacheReqRisk : public CCacheReqBase {
 public:
  enum { WORK_ID = 0 };
  void DoWork() override;
};

class CCacheReqOrderFlow : public CCacheReqBase {
 public:
  enum { WORK_ID = 1 };
  void DoWork() override;
};

class CCacheReqMatchFlow : public CCacheReqBase {
 public:
  enum { WORK_ID = 2 };
  void DoWork() override;
};

class CCacheReqFund : public CCacheReqBase {
 public:
  enum { WORK_ID = 3 };
  void DoWork() override;
};

// Asks nothing for a trade type without direction.
class CCacheReqOrderAfterData : public CCacheReqBase {
 public:
  enum { WORK_ID = 4 };
  explicit CCacheReqOrderAfterData(const TradeType& type) : m_type(type.nDirection, type.nKind) {}
  void DoWork() override;

 private:
  TradeType m_type;
};

class CCacheReqMatchAfterData : public CCacheReqBase {
 public:
  enum { WORK_ID = 5 };
  explicit CCacheReqMatchAfterData(const TradeType& type) : m_type(type.nDirection, type.nKind) {}
  void DoWork() override;

 private:
  TradeType m_type;
};
