// The stored answers of offline mode: Simulate\Data.ini of the settings folder, one section per
// answer, read anew for every lookup.
#pragma once
#include <atomic>
#include <deque>
#include <list>
#include <mutex>
#include <string>
#include <vector>

#include "OrderHandler.h"
#include "SeqNumHander.h"
#include "TradeThread.h"

class CReqJsonPacket;
class CBroadcastPacket;

class CSimulateMgr {
 public:
  // 0 and the answer when [code] or the code's second section holds rsp_body, else -1.
  int GetSimRsp(const CReqJsonPacket& req, std::string& answer) const;
  // rsp_body of the section, "" when the file, the section or the key is missing.
  std::string GetRspBody(const std::string& section) const;
  // The second section tried for a request.
  static std::string SecondSection(const CReqJsonPacket& req);

  // Starts the packet-file provider on Simulate\Brc\ of the settings folder and the simulated
  // order thread.
  void StartOffline();
  void Clear();

  // Reports of the simulated order thread, handed to the push handlers of the order's kind.
  static void SimulateOrder(const OrderInfo& order, const std::string& code, const std::string& msg);
  static void SimulateMatch(const OrderInfo& order, const std::string& matchNo);
  static void SimulateCancel(const OrderInfo& order);
  static void FillOrderPacket(CBroadcastPacket& p, const OrderInfo& order, const std::string& code,
                              const std::string& msg);
  static void FillMatchPacket(CBroadcastPacket& p, const MatchInfo& match);
  // The packet folder of the offline simulation (ends with a backslash).
  static std::string GetBrcFolder();
};

extern CSimulateMgr gSimulateMgr;

// Turns the packet files of a folder (and its subfolders) into a stream of push packets; lines
// with a seqNo are delivered once per start.
class CSimBrcProvider : public CThreadBase {
 public:
  void SetFolder(const std::string& folder) { m_strFolder = folder; }
  // Waits 500 ms, then takes the oldest queued text ("" when none).
  void Fetch(std::string& out);
  // Stops the thread without limit and empties both lists.
  void Clear();
  size_t GetQueueSize();

 protected:
  void Run() override;

 private:
  void Scan(const std::string& folder);
  void QueueFile(const std::string& path);

  std::deque<std::string> m_queue;
  std::mutex m_mutex;
  std::string m_strFolder;
  std::vector<std::string> m_seqNos;
};

extern CSimBrcProvider gSimBrcProvider;

// Walks the simulated orders once a second through their life cycle.
class COrderHandlerSim : public CThreadBase {
 public:
  // The generators "10000", "20000", "30000" (width 8, radix 10).
  void InitSeqNum();
  // Lists an order (taken in at the next pass, so a caller never waits for a running pass);
  // an empty local order number or order number is drawn from the generators.
  void AddOrder(const OrderInfo& order);
  void Clear();
  // One pass over the list (the thread runs it every second).
  void Pass();
  size_t GetCount();

 protected:
  void Run() override;

 private:
  std::list<OrderInfo> m_orders;
  std::mutex m_mutex;  // held for a whole pass
  std::list<OrderInfo> m_incoming;
  std::mutex m_incomingMutex;
  CSeqNumHander m_seq[3];
  std::atomic<bool> m_bInRun{false};  // a pass of the thread ends early when a stop is asked
};

extern COrderHandlerSim gOrderHandlerSim;
