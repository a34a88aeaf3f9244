// The packet viewer's parts: hex helpers, packet decoding, cutting a traffic log back into
// packets, the list, double clicks, analysis of combined and compressed packets, finding.
#include <ReqHandleData.h>
#include <ZipFolder.h>

#include <zlib.h>


#include "tools_util.h"

using namespace ttest;

namespace {

// A body with a 20-byte head: type, count at 16, then the rest.
std::string body20(WORD type, WORD count, size_t len) {
  // len counts the whole body, head included, and is raised to 20 when smaller, so the count at
  // offset 16 always has room.
  std::string b(std::max<size_t>(len, 20), '\0');
  QPutU16((BYTE*)&b[0], type);
  QPutU16((BYTE*)&b[16], count);
  return b;
}

// A combined body: count, lengths, parts.
std::string combined(const std::vector<std::string>& parts) {
  // The length table starts at offset 18, so body20's minimum of 20 bytes has to be cut back by
  // two. Parts of 28 and 44 bytes give 18 + 2 * 2 + 72 = 94 bytes, with lengths at 18 and 20 and
  // the first part at 22.
  std::string b = body20(QT_COMBINED, (WORD)parts.size(), 18);
  b.resize(18);
  for (auto& p : parts) {
    // Two placeholder bytes make room for the 16-bit length written over them.
    b += "  ";
    QPutU16((BYTE*)&b[b.size() - 2], (WORD)p.size());
  }
  // The parts need a second loop because the whole length table comes before the first part.
  for (auto& p : parts) b += p;
  return b;
}

// A compressed body (0x8001 record) of a payload; level 0 keeps the payload's bytes as they are.
std::string compressed(const std::string& payload, int level = Z_DEFAULT_COMPRESSION) {
  // n goes in as the room available and comes back from compress2 as the bytes really written, so
  // out is sized for the worst case and trimmed afterwards.
  uLongf n = compressBound((uLong)payload.size());
  std::string out(12 + n, '\0');
  EXPECT_EQ(compress2((Bytef*)&out[12], &n, (const Bytef*)payload.data(), (uLong)payload.size(), level), Z_OK);
  out.resize(12 + n);
  QPutU16((BYTE*)&out[0], QT_COMPRESSED);
  // The record keeps the compressed length at 4 and the unpacked length at 8; the zlib data
  // follows from 12.
  QPutU32((BYTE*)&out[4], (UINT)n);
  QPutU32((BYTE*)&out[8], (UINT)payload.size());
  return out;
}

// Sets just the hex text and bypasses the log parser, so tests can add packets that are odd,
// broken or too short.
std::unique_ptr<CMsgPacket> PacketOf(const std::string& hex) {
  auto p = std::make_unique<CMsgPacket>();
  p->m_strHex = hex;
  return p;
}

}  // namespace

TEST(QuoteToolsHex, Functions) {
  const BYTE b[] = {0x00, 0x0A, 0xFF, 0x32};
  EXPECT_EQ(HexOfBuffer(b, 4), "000AFF32");
  EXPECT_EQ(HexOfBuffer(b, 0), "");
  EXPECT_EQ(HexOfValue(0x0A01), "0xA01");
  EXPECT_EQ(HexOfValue(0), "0x0");
  EXPECT_EQ(GetHeadSize(), 8);
  // The head is the ASCII text "2010" and a little-endian 32-bit length: 20 is 0x14 and gives
  // 14000000.
  EXPECT_EQ(MakeHeadHex(20), "3230313014000000");
  EXPECT_EQ(MakeHeadHex(0x01020304), "3230313004030201");
  // Fewer than 16 characters give length 0, while 16 without the flag give -1. A head holding
  // FFFFFFFF gives -1 too, so the length alone can't tell a missing flag from a negative length.
  // In the 256 case the bytes 00 01 00 00 are the length and the trailing AB is ignored.
  struct {
    const char* text;
    bool flag;
    int length;
  } cases[] = {
      {"", false, 0},
      {"3230313", false, 0},             // seven characters
      {"32303130", true, 0},             // flag, too short for a length
      {"323031301400000", true, 0},      // fifteen characters
      {"3230313014000000", true, 20},
      {"32303130FFFFFFFF", true, -1},
      {"3230313000010000AB", true, 256},
      {"0A02000000000000", false, -1},   // no head flag
  };
  for (auto& c : cases) {
    EXPECT_EQ(HasHeadFlag(c.text), c.flag) << c.text;
    EXPECT_EQ(ParseHeadLength(c.text), c.length) << c.text;
  }
}

TEST(QuoteToolsHex, PacketDecoding) {
  std::string bytes = packet(body20(QT_SHORT_PUSH, 3, 20));
  CDataBufEx p;
  p.m_strHex = hexu(bytes);
  // The type is readable before Decode, but the body pointer and size stay empty until Decode has
  // filled the buffer.
  EXPECT_EQ(p.GetMsgType(), QT_SHORT_PUSH);  // from the text
  EXPECT_EQ(p.GetBodySize(), 0u);
  EXPECT_EQ(p.GetBody(), nullptr);
  ASSERT_TRUE(p.Decode());
  EXPECT_TRUE(p.Decode());  // once
  // 28 is the 8-byte head plus the 20-byte body; GetBody points just behind the head.
  ASSERT_EQ(p.GetBufSize(), 28u);
  EXPECT_EQ(std::string((const char*)p.GetBuf(), 28), bytes);
  EXPECT_EQ(p.GetBody(), p.GetBuf() + 8);
  EXPECT_EQ(p.GetBodySize(), 20u);
  EXPECT_EQ(p.GetMsgType(), QT_SHORT_PUSH);

  // 0xFFFF stands for no type. The type takes characters 16 to 19, so 19 characters are not
  // enough, and 020A reads little-endian as 0x0A02. A bare head decodes although it has no type.
  struct {
    const char* hex;
    bool decodes;
    WORD type;
  } cases[] = {
      {"", false, 0xFFFF},
      {"323031300200000", false, 0xFFFF},        // odd
      {"3230313002000000010", false, 0xFFFF},    // odd, 19 characters
      {"3230313002000000020A", true, 0x0A02},
      {"3230313000000000", true, 0xFFFF},        // no body
  };
  for (auto& c : cases) {
    CDataBufEx q;
    q.m_strHex = c.hex;
    // The type is asked for on both sides of Decode because it must be the same whether decoding
    // succeeded, failed or had not happened yet.
    EXPECT_EQ(q.GetMsgType(), c.type) << c.hex;
    EXPECT_EQ(q.Decode(), c.decodes) << c.hex;
    EXPECT_EQ(q.GetMsgType(), c.type) << c.hex;
  }
}

TEST_F(ViewerFixture, LogIsCutIntoPacketsWithTheirEntries) {
  // p2 passes its size explicitly because its body contains zero bytes, which would end a plain C
  // string.
  std::string p1 = packet(body20(QT_REALTIME, 1, 28)), p2 = packet(std::string("\x05\x09\0\0", 4));
  std::string p3 = packet(body20(QT_FENSHI, 1, 40)), p4 = packet(body20(QT_TICK, 1, 28));
  std::string raw = body20(QT_SHORT_PUSH, 0, 20).substr(0, 10);  // no head
  std::string p5 = packet(body20(QT_REALTIME, 2, 36)), rest = "\xAB\xCD\xEF";
  std::string p6 = packet(body20(QT_INIT_MARKET, 1, 36));
  const char* send = "发送请求";
  const char* recv = "接收响应";
  // Every entry states size 0, so the expected rows can come only from the hex text and the
  // lengths in the packet heads. p3 has 48 bytes: 30 stand in the second entry and the other 18
  // open the next valid one, directly followed by p4.
  std::string log = entry("2026-12-17 09:00:01.000", send, 0, dump(p1 + p2)) +     // two packets, one entry
                    entry("2026-12-17 09:00:02.000", recv, 0, dump(p3.substr(0, 30))) +  // spans two entries
                    "[a broken header line\r\n" +                                      // skipped
                    entry("2026-12-17 09:00:03.000", recv, 0, dump(p3.substr(30) + p4)) +
                    entry("2026-12-17 09:00:04.000", recv, 0, dump(raw)) +             // no head flag
                    entry("2026-12-17 09:00:05.000", send, 0, dump(p5 + rest)) +       // a short rest
                    entry("2026-12-17 09:00:06.000", recv, 0, dump(p6));
  Load(log);
  struct Row {
    const char* time;
    const char* dir;
    std::string hex;
    const char* type;
    int length;
  } rows[] = {
      {"09:00:01", send, hexu(p1), "0x201", 28},
      {"09:00:01", send, hexu(p2), "0x905", 4},
      {"09:00:02", recv, hexu(p3), "0x301", 40},  // the first entry's header
      {"09:00:03", recv, hexu(p4), "0x601", 28},
      {"09:00:04", recv, MakeHeadHex(10) + hexu(raw), "0xA02", 10},
      {"09:00:05", send, hexu(p5), "0x201", 36},
      // the rest carried into the next entry's text, which then has no head flag
      {"09:00:05", send, MakeHeadHex(47) + hexu(rest + p6), "0xCDAB", 47},
  };
  // The counts are asserted first because the loop indexes packets and cells by the expected rows.
  // The 47 of the last row is the 3 bytes left over plus the 44 bytes of p6, and its type 0xCDAB
  // is simply those leftover bytes AB CD read little-endian.
  ASSERT_EQ(Packets().size(), std::size(rows));
  ASSERT_EQ(Rows(), (int)std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    const Row& r = rows[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(Packets()[i]->m_strHex, r.hex);
    EXPECT_EQ(Packets()[i]->m_info.nBodyLen, r.length);
    EXPECT_EQ(Cell((int)i, 0), std::to_string(i));
    EXPECT_EQ(Cell((int)i, 1), std::string("[2026-12-17 ") + r.time + ".000]");
    EXPECT_EQ(Cell((int)i, 2), r.type);
    EXPECT_EQ(Cell((int)i, 3), r.dir);
    EXPECT_EQ(Cell((int)i, 4), std::to_string(r.length));
    EXPECT_EQ(Cell((int)i, 5), "");
  }
}

TEST_F(ViewerFixture, UnusableHeadsAndUnfinishedPackets) {
  // a head of length 0 or below: the whole text is one packet; a head asking for more than
  // the log holds: nothing
  std::string zero = "2010" + std::string(4, '\0') + "\x01\x02";
  // The length bytes F0 FF FF FF are -16 as a signed 32-bit value.
  std::string negative = "2010\xF0\xFF\xFF\xFF" + std::string("\x03\x04", 2);
  // This head asks for 0x7FFFFFFF bytes with 8 present. It comes last in the log, so no later
  // entry can be drawn into it.
  std::string huge = "2010\xFF\xFF\xFF\x7F" + std::string(8, '\x05');
  Load(entry("2026-12-17 09:00:01.000", "接收响应", 0, dump(zero)) +
       entry("2026-12-17 09:00:02.000", "接收响应", 0, dump(negative)) +
       entry("2026-12-17 09:00:03.000", "接收响应", 0, dump(huge)));
  ASSERT_EQ(Packets().size(), 2u);
  // The unusable head is kept as data behind a newly made one, hence 10: its own 8 bytes plus the
  // 2 that follow.
  EXPECT_EQ(Packets()[0]->m_strHex, MakeHeadHex(10) + hexu(zero));
  EXPECT_EQ(Packets()[1]->m_strHex, MakeHeadHex(10) + hexu(negative));
  EXPECT_EQ(Packets()[1]->m_info.nBodyLen, 10);
  // a missing file
  EXPECT_FALSE(viewer.LoadLogFile(plat::to_windows_path((dir / "missing.log").string())));
  // A failed load also drops the packets of the previous one.
  EXPECT_TRUE(Packets().empty());
}

TEST_F(ViewerFixture, DoubleClickShowsLengthAndCombinedParts) {
  std::string c = packet(combined({body20(QT_FENSHI, 1, 28), body20(QT_HIS_FENSHI, 1, 44)}));
  std::string plain = packet(body20(QT_REALTIME, 2, 36));
  Load(entry("2026-12-17 09:00:01.000", "接收响应", 0, dump(c + plain)));
  // These 19 characters cannot be decoded, which leads to the error text in the length column
  // below. FillList must run again because adding to the packets does not add a row.
  Packets().push_back(PacketOf("32303130020000000A0"));  // odd length
  viewer.FillList();
  ASSERT_EQ(Rows(), 3);
  // a real double click on row 0
  CRect rc;
  viewer.GetList().GetItemRect(0, &rc, LVIR_BOUNDS);
  POINT pt{rc.left + 20, rc.top + rc.Height() / 2};
  // The synthetic mouse works in screen coordinates, while GetItemRect gives the list's client
  // coordinates.
  ClientToScreen(viewer.GetList().GetSafeHwnd(), &pt);
  plat::headless::double_click(pt.x, pt.y);
  plat::headless::pump();
  // After a double click the length column shows the whole packet with its head: 8 + 94 = 102
  // here, where the listing gave the body's 94. Column 5 gets type and count for the two combined
  // parts.
  EXPECT_EQ(Cell(0, 4), std::to_string(c.size()));
  EXPECT_EQ(Cell(0, 5), "0x301|1|0x304|1");
  EXPECT_TRUE(Packets()[0]->IsDecoded());
  viewer.OnDblClk(1);
  EXPECT_EQ(Cell(1, 4), "44");
  // A packet that is not combined gets its new length, 8 + 36 = 44, but no description.
  EXPECT_EQ(Cell(1, 5), "");
  viewer.OnDblClk(2);
  EXPECT_EQ(Cell(2, 4), "报文长度有误");
  // Row 3 is one past the last row and -1 lies before the first, the two edges of the range check.
  viewer.OnDblClk(3);  // outside the packets: nothing
  viewer.OnDblClk(-1);
  EXPECT_EQ(Rows(), 3);
}

TEST_F(ViewerFixture, AnalysisDescribesCombinedAndCompressedPackets) {
  // the client's combined request as the connection builds it (compressed, no inner head)
  CReqHandleData r1(nullptr), r2(nullptr), all(nullptr);
  r1.S_0x301(code_of(0x6100, "AU9999"));
  r2.S_0x304(code_of(0x6100, "AU9999"), 1);
  all.S_0x8FFE({&r1, &r2});
  ASSERT_TRUE(all.HasReqData());
  std::string request((const char*)all.GetBuf(), all.GetBufSize());
  // a compressed combined answer behind an inner head, cut into two packets where the rest
  // begins with 0 (a continuation)
  std::string answer = "2010" + std::string(4, '\0') + combined({body20(QT_REALTIME, 2, 20) + std::string(300, 'x')});
  // Level 0 stores the payload unchanged, so its runs of zero bytes survive and offer a place to
  // cut.
  std::string z = compressed(answer, 0);
  size_t cut = 0;
  // The search starts well behind the 12-byte record head, which has to stay whole in the first
  // packet. Two zero bytes are needed because they become the 16-bit type of the second packet's
  // body.
  for (size_t i = 40; i + 1 < z.size(); ++i)
    if (z[i] == 0 && z[i + 1] == 0) {
      cut = i;
      break;
    }
  ASSERT_GT(cut, 0u) << "no continuation point";
  // Both halves get a packet head of their own, so the compressed data is whole again only after
  // the two bodies are joined without their heads.
  std::string first = packet(z.substr(0, cut)), second = packet(z.substr(cut));
  std::string push = packet(body20(QT_PUSH, 3, 20));
  Load(entry("2026-12-17 09:00:01.000", "发送请求", 0, dump(request)) +
       entry("2026-12-17 09:00:02.000", "接收响应", 0, dump(push)) +
       entry("2026-12-17 09:00:03.000", "接收响应", 0, dump(first)) +
       entry("2026-12-17 09:00:04.000", "接收响应", 0, dump(second)));
  ASSERT_EQ(Rows(), 4);
  EXPECT_EQ(Cell(3, 2), "0x0");
  // The command ends in a modal message box, so the answerer must exist before the command runs,
  // or nothing would close the box.
  BoxAnswerer boxes;
  EXPECT_TRUE(viewer.DoMenuCommand(ID_ANALYSE_ALL));
  EXPECT_EQ(Cell(0, 5), "0x301|1|-0x304|2|-");
  EXPECT_EQ(Cell(1, 5), "0xA01|3|-");
  // The description comes from the unpacked part, 0x201 with count 2, and belongs to the row where
  // the compressed record starts; the continuation row stays blank.
  EXPECT_EQ(Cell(2, 5), "0x201|2|-");
  EXPECT_EQ(Cell(3, 5), "");
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"解析完成"});

  // a continuation without its compressed packet: false, no message
  boxes.texts.clear();
  // Row 3 holds the tail of the compressed data, so it can be analysed only when row 2 is selected
  // ahead of it. Success through AnalyseSelection shows no box either; the completion message
  // belongs to the menu command.
  EXPECT_FALSE(viewer.AnalyseSelection({3}));
  EXPECT_TRUE(viewer.AnalyseSelection({2, 3}));
  // broken compressed data
  std::string broken = z;
  // Bytes 0 to 13 are the record head and the zlib header. They stay intact, so the packet is
  // still recognised as compressed and fails only while unpacking.
  for (size_t i = 14; i < 30; ++i) broken[i] = '\x55';
  Packets().push_back(PacketOf(hexu(packet(broken))));
  Packets().push_back(PacketOf("ABC"));
  viewer.FillList();
  EXPECT_FALSE(viewer.AnalyseSelection({4}));
  // Row 5 is the undecodable "ABC". It sits between two good rows, so a single bad packet makes
  // the whole selection fail, with a different message from the unpacking error.
  EXPECT_FALSE(viewer.AnalyseSelection({0, 5, 1}));
  EXPECT_EQ(boxes.texts, (std::vector<std::string>{"解压缩数据失败", "解析选择项失败!"}));
}

TEST_F(ViewerFixture, AnalysingAnEmptyListIsDone) {
  viewer.FillList();
  BoxAnswerer boxes;
  EXPECT_TRUE(viewer.DoMenuCommand(ID_ANALYSE_ALL));
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"解析完成"});
}

TEST(QuoteToolsJoin, WellCompressedRequestWrittenByTheConnection) {
  // 200 codes compress far below the body's compressBound + 12 bytes
  std::vector<st_code_info> codes;
  for (int i = 0; i < 200; ++i) codes.push_back(code_of(0x6100, ("C" + std::to_string(10000 + i)).c_str()));
  CReqHandleData r(nullptr), all(nullptr);
  r.S_0x201(codes);
  all.S_0x8FFE({&r});
  CMsgPacket p;
  p.m_strHex = HexOfBuffer(all.GetBuf(), all.GetBufSize());
  ASSERT_TRUE(p.Decode());
  int zipped = QGetI32(p.GetBody() + 4), plain = QGetI32(p.GetBody() + 8);
  // Makes sure the case is really met: the body is much longer than its compressed data, so
  // JoinAndUnzip has to go by the length at offset 4 and ignore the unused tail.
  ASSERT_LT(zipped * 1.2 + 13, (double)p.GetBodySize());
  ZYNS::CBuffer out;
  ASSERT_TRUE(JoinAndUnzip({&p}, out));
  ASSERT_EQ((int)out.GetBufSize(), plain);
  // With a single part the combined layout has count 1 at 16, the part's length at 18 and the part
  // itself at 20, which must equal the request byte for byte.
  EXPECT_EQ(QGetU16(out.GetBuf()), QT_COMBINED);
  EXPECT_EQ(QGetU16(out.GetBuf() + 16), 1);
  EXPECT_EQ(QGetU16(out.GetBuf() + 18), r.GetReqLen());
  EXPECT_EQ(memcmp(out.GetBuf() + 20, r.GetReqData(), r.GetReqLen()), 0);

  // not compressed, lengths not above 0, nothing
  CMsgPacket q;
  q.m_strHex = hexu(packet(body20(QT_REALTIME, 1, 20)));
  EXPECT_FALSE(JoinAndUnzip({&q}, out));
  std::string zero(12, '\0');
  QPutU16((BYTE*)&zero[0], QT_COMPRESSED);
  CMsgPacket z;
  z.m_strHex = hexu(packet(zero));
  EXPECT_FALSE(JoinAndUnzip({&z}, out));
  EXPECT_FALSE(JoinAndUnzip({}, out));
}

TEST_F(ViewerFixture, FindDownUpAndBeforeAnySearch) {
  Load(entry("2026-12-17 09:00:01.000", "接收响应", 0,
             dump(packet(body20(QT_REALTIME, 1, 20)) + packet(body20(QT_FENSHI, 1, 20)) +
                  packet(body20(QT_REALTIME, 1, 20)) + packet(body20(QT_PUSH, 1, 20)))));
  ASSERT_EQ(Rows(), 4);
  CListCtrl& list = viewer.GetList();
  BoxAnswerer boxes;
  // -2 is the result when no search text has been set yet.
  EXPECT_EQ(viewer.FindFrom(0, true), -2);
  // F3 before any search: nothing
  list.SetFocus();
  plat::headless::press(VK_F3);
  plat::headless::pump();
  EXPECT_EQ(list.GetSelectionMark(), -1);
  EXPECT_TRUE(boxes.texts.empty());

  // The first search takes row 0. F3 goes on below the current row, passes the 0x301 row and stops
  // at 2; the next F3 finds nothing, reports the end and leaves the mark where it is, without
  // wrapping round.
  viewer.Find("0x201", true);
  EXPECT_EQ(list.GetSelectionMark(), 0);
  EXPECT_EQ(GetFocus(), list.GetSafeHwnd());
  plat::headless::press(VK_F3);
  plat::headless::pump();
  EXPECT_EQ(list.GetSelectionMark(), 2);
  plat::headless::press(VK_F3);
  plat::headless::pump();
  EXPECT_TRUE(host_test::PumpUntil([&] { return boxes.texts.size() == 1; }));
  EXPECT_EQ(boxes.texts[0], "查找结束");
  EXPECT_EQ(list.GetSelectionMark(), 2);
  list.SetFocus();  // the box gave the focus back to the top-level window
  // Shift must be held while F3 is pressed, as it turns the search upwards: from row 2 back to row
  // 0.
  plat::headless::key_down(VK_SHIFT);
  plat::headless::press(VK_F3);
  plat::headless::key_up(VK_SHIFT);
  plat::headless::pump();
  EXPECT_EQ(list.GetSelectionMark(), 0);
  // a found type in column 5
  list.SetItemText(3, 5, "0x301|1|-");
  viewer.Find("0x301|1", true);
  EXPECT_EQ(list.GetSelectionMark(), 3);
  viewer.Find("", true);
  EXPECT_EQ(boxes.texts.back(), "查找类容不能为空");

  // With four rows the valid indexes are 0 to 3; -1 and 4 are refused.
  EXPECT_FALSE(SelectListRow(&viewer, list, -1));
  EXPECT_FALSE(SelectListRow(&viewer, list, 4));
  EXPECT_TRUE(SelectListRow(&viewer, list, 1));
  EXPECT_EQ(list.GetSelectionMark(), 1);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ViewerFixture, CtrlFAsksForTheTextAndRefusesAnEmptyOne) {
  Load(entry("2026-12-17 09:00:01.000", "接收响应", 0,
             dump(packet(body20(QT_REALTIME, 1, 20)) + packet(body20(QT_FENSHI, 1, 20)))));
  BoxAnswerer boxes;
  // The timer calls on_dialog again and again while the input dialog is open, so step makes sure
  // that each answer is given once.
  int step = 0;
  boxes.on_dialog = [&](HWND d) {
    if (step == 0) {  // OK on an empty text
      SetDlgItemTextA(d, IDC_INPUT_EDIT, "");
      // Posted, not sent: the timer callback has to return before the dialog handles OK, because
      // the refusal opens a message box that a later tick must answer.
      PostMessageA(d, WM_COMMAND, IDOK, 0);
      step = 1;
    } else if (step == 1 && !boxes.texts.empty()) {
      SetDlgItemTextA(d, IDC_INPUT_EDIT, "0x301");
      PostMessageA(d, WM_COMMAND, IDOK, 0);
      step = 2;
    }
  };
  viewer.GetList().SetFocus();
  plat::headless::key_down(VK_CONTROL);
  plat::headless::press('F');
  plat::headless::key_up(VK_CONTROL);
  // Both conditions are needed: step turns 2 as soon as OK is posted, while the find text is set
  // only once the dialog's answer has been taken over.
  ASSERT_TRUE(host_test::PumpUntil([&] { return step == 2 && viewer.GetFindText() == "0x301"; }));
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"输入数据不能为空"});
  EXPECT_EQ(viewer.GetList().GetSelectionMark(), 1);
  EXPECT_EQ(ThreadDialog("输入窗口"), nullptr);
}

TEST_F(ViewerFixture, ContextMenuRunsItsCommands) {
  Load(entry("2026-12-17 09:00:01.000", "接收响应", 0, dump(packet(body20(QT_PUSH, 2, 20)))));
  BoxAnswerer boxes;
  CRect rc;
  viewer.GetList().GetItemRect(0, &rc, LVIR_BOUNDS);
  POINT pt{rc.left + 20, rc.top + rc.Height() / 2};
  ClientToScreen(viewer.GetList().GetSafeHwnd(), &pt);
  plat::headless::click(pt.x, pt.y, 1);  // opens the menu
  plat::headless::press(VK_DOWN);          // 分析全部项
  plat::headless::press(VK_RETURN);
  ASSERT_TRUE(host_test::PumpUntil([&] { return !boxes.texts.empty(); }));
  EXPECT_EQ(boxes.texts[0], "解析完成");
  // The trailing "-" marks the analysis format; a double click would have left this column blank
  // for a plain packet.
  EXPECT_EQ(Cell(0, 5), "0xA01|2|-");
}
