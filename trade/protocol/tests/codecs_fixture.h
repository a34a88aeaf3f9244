// One trading-server peer for a test; each exchange returns the body text the peer recorded.
#pragma once
#include <memory>
#include <string>

#include "trade_fixture.h"

namespace zytrade {

class CodecPeer : public TradeFolder {
 protected:
  void SetUp() override {
    TradeFolder::SetUp();
    peer = std::make_unique<zytest::Peer>("trade_server.py");
    ConfigurePeer(*peer);
  }
  void TearDown() override {
    peer.reset();
    TradeFolder::TearDown();
  }
  // Sends the record under the code and answers the exact body the peer received.
  template <class Req, class Rsp>
  std::string Exchange(const Req& req, Rsp& rsp, const std::string& code) {
    EXPECT_EQ(gHttpComm.Request(req, rsp, code, "", 0), 0) << code;
    auto recs = WaitRecords(*peer, ++sent);
    if (recs.size() < sent) return "<no record>";
    EXPECT_EQ(recs.back().exch_code, code);
    EXPECT_TRUE(recs.back().verified);
    return recs.back().json;
  }
  std::unique_ptr<zytest::Peer> peer;
  size_t sent = 0;
};

inline std::string Row(const CResultTable& t, int row) {
  std::string out;
  for (const auto& kv : t.GetRow(row)) out += kv.first + "=" + kv.second + ";";
  return out;
}

inline std::string Columns(const CResultTable& t) {
  std::string out;
  for (const std::string& c : t.GetColumns()) out += c + ",";
  return out;
}

inline std::string Values(const CResultNode& n) {
  std::string out;
  for (int i = 0; i < n.GetItemCount(); ++i) {
    if (n.GetItems()[i].kind == 0) {
      out += "[" + n.GetCell(i) + "]";
      continue;
    }
    CResultNode c = n.GetChild(i);
    out += "(";
    for (int j = 0; j < c.GetItemCount(); ++j) out += (j ? "," : "") + c.GetCell(j);
    out += ")";
  }
  return out;
}

}  // namespace zytrade
