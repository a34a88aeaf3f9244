// The trade-side quotation cache: the latest quotation, trading state and defer-delivery
// quotation of every instrument, each map under its own mutex, filled by the push dispatch on
// the UI thread and read by every thread. No mutex is held while a broadcast goes out.
#pragma once
#include <ctime>
#include <map>
#include <mutex>
#include <string>

#include "QtCommon.h"

class CPairPacket;

struct DeferDeliveryQuote {
  std::string instID;
  int bidLot = 0, askLot = 0, midbidLot = 0, midaskLot = 0;
};

struct InstStateInfo {
  std::string instID, tradeState, SequenceNo;
};

class CQuotationMgr {
 public:
  // Merges the packet's fields into the instrument's entry (instID; packed sZipBuff or named
  // fields), then sends rev_quotation with a copy.
  void UpdateQuotation(const CPairPacket& packet);
  void UpdateDeferDeliveryQuotation(const DeferDeliveryQuote& quote);
  void UpdateInstState(const InstStateInfo& state);
  bool GetQuotation(QtCommon& qt) const;
  bool GetPrice(double& out, int kind, const InsInfo& ins) const;
  // -1 outside the day's limits, 0 inside, 1 when no check is possible.
  int CheckLimitPrice(double price, const InsInfo& ins) const;
  std::string GetInstState(const std::string& instId) const;
  std::map<std::string, DeferDeliveryQuote> GetDeferDeliveryQuotations() const;
  void Clear();

  // 0, or -1 when the record ends inside a field (the fields before it stay, no recompute).
  static int DecodeZipQuotation(QtCommon& qt, const CPairPacket& packet);
  static void ParseNamedQuotation(QtCommon& qt, const CPairPacket& packet);
  static void CalcUpDown(QtCommon& qt);

 private:
  std::map<InsInfo, QtCommon> m_quotes;
  std::map<std::string, DeferDeliveryQuote> m_defer;
  std::map<std::string, std::string> m_states;
  mutable std::mutex m_quoteMutex, m_deferMutex, m_stateMutex;
  time_t m_lastSoundDate = 0;  // UI thread
};

extern CQuotationMgr gQuotationMgr;
