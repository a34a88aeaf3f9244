/*
 * Covers compression of buffers, of single files and of whole folders packed as a row of records.
 * Folder tests either pass ZipFolder the collect callback to look at each record, or write a
 * package and unpack it with UnZipFolder. Packages that the packer would not produce, with damaged
 * data, odd names or false lengths, are put together by hand from record() and put32().
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ZipFolder.h"
#include "support.h"

using outside_test::read_all;
using outside_test::win;

namespace {

struct Record {
  std::string name;
  UINT32 src, zip, len;
};

// ZipFolder passes its last argument through as user, which must be a vector of Record here. The
// name is copied into a string, so the list can be read after the packing.
void collect(ZYNS::st_zip_head* h, void* user) {
  auto* v = static_cast<std::vector<Record>*>(user);
  v->push_back({h->pName, h->nSrcLen, h->nZipLen, h->nRecordLen});
}

void put32(std::string& s, uint32_t v) {
  // Lowest byte first, whatever the byte order of the machine: 0x1234 becomes 34 12 00 00.
  for (int i = 0; i < 4; i++) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// One package record as the packer writes it.
std::string record(const std::string& name, const std::string& data, bool damage = false) {
  std::string z;
  // Empty data, as for a folder, stays empty with a compressed length of 0.
  if (!data.empty()) {
    // n goes in as the room available and comes back as the bytes used, to which the second resize
    // trims the buffer.
    unsigned long n = ZYNS::GetZipSize(data.size());
    z.resize(n);
    EXPECT_TRUE(ZYNS::Zip(data.data(), data.size(), z.data(), &n));
    z.resize(n);
    // Changes bytes but not the length, so the head stays true and a reader can still find the
    // next record.
    if (damage) z[z.size() / 2] ^= 0x5A, z[2] ^= 0x33;
  }
  std::string r;
  put32(r, 16 + name.size() + 1 + z.size());
  put32(r, data.size());
  put32(r, z.size());
  put32(r, name.size() + 1);
  r += name;
  r += '\0';
  r += z;
  return r;
}

class ZipTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = outside_test::make_temp_dir("zy_zip"); ASSERT_FALSE(dir_.empty()); }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  void write(const std::string& rel, const std::string& data) {
    std::filesystem::create_directories(std::filesystem::path(dir_ + "/" + rel).parent_path());
    std::ofstream(dir_ + "/" + rel, std::ios::binary) << data;
  }
  std::string pack(const std::string& root_win, const std::string& package_rel) {
    std::string pkg = win(dir_ + "/" + package_rel);
    FILE* f = fopen(pkg.c_str(), "wb");
    // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void.
    EXPECT_NE(f, nullptr);
    EXPECT_TRUE(ZYNS::ZipFolder(root_win.c_str(), 0, ZYNS::WriteZipFileData, f));
    fclose(f);
    return pkg;
  }
  std::string dir_;
};

TEST_F(ZipTest, BufferRoundTripAndTooSmallTarget) {
  std::string data(10000, 'a');
  for (size_t i = 0; i < data.size(); i += 7) data[i] = static_cast<char>(i);
  std::vector<char> z(ZYNS::GetZipSize(data.size()));
  unsigned long zn = z.size();
  ASSERT_TRUE(ZYNS::Zip(data.data(), data.size(), z.data(), &zn));
  EXPECT_LT(zn, data.size());
  std::vector<char> back(data.size());
  unsigned long bn = back.size();
  ASSERT_TRUE(ZYNS::UnZip(z.data(), zn, back.data(), &bn));
  EXPECT_EQ(std::string(back.data(), bn), data);
  // Room for 100 of the 10000 bytes must give a failure, not a shortened result.
  unsigned long small = 100;
  EXPECT_FALSE(ZYNS::UnZip(z.data(), zn, back.data(), &small));
  unsigned long garbage_n = back.size();
  EXPECT_FALSE(ZYNS::UnZip("not zlib at all", 15, back.data(), &garbage_n));
}

TEST_F(ZipTest, PackedFileRoundTripAndEmptyFileRefused) {
  std::string data = "line one\r\nline two " + std::string(3000, 'x');
  write("in.log", data);
  write("empty.log", "");
  std::string in = win(dir_ + "/in.log"), packed = win(dir_ + "/in.z"), out = win(dir_ + "/out.log");
  ASSERT_TRUE(ZYNS::Zip(in.c_str(), packed.c_str()));
  std::string raw = read_all(dir_ + "/in.z");
  ASSERT_GT(raw.size(), 4u);
  // The packed file begins with the source size, low byte first. The text has 10 + 9 + 3000 = 3019
  // bytes, 0x0BCB, so the first two bytes are CB and 0B.
  EXPECT_EQ(static_cast<uint8_t>(raw[0]) | static_cast<uint8_t>(raw[1]) << 8, static_cast<int>(data.size()));
  ASSERT_TRUE(ZYNS::UnZip(packed.c_str(), out.c_str()));
  EXPECT_EQ(read_all(dir_ + "/out.log"), data);
  EXPECT_FALSE(ZYNS::Zip(win(dir_ + "/empty.log").c_str(), win(dir_ + "/e.z").c_str()));
  EXPECT_FALSE(ZYNS::UnZip(win(dir_ + "/missing.z").c_str(), out.c_str()));
}

TEST_F(ZipTest, GetFileSizeRewindsTheStream) {
  write("f.bin", std::string(1234, 'q'));
  FILE* f = fopen(win(dir_ + "/f.bin").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  // Moving to 100 first shows that the stream ends up at the start, not back where it was.
  fseek(f, 100, SEEK_SET);
  EXPECT_EQ(ZYNS::GetFileSize(f), 1234u);
  EXPECT_EQ(ftell(f), 0);
  fclose(f);
}

TEST_F(ZipTest, FolderRecordsAndRoundTrip) {
  write("logs/a.log", "alpha");
  write("logs/sub/b.log", std::string(5000, 'b'));
  write("logs/sub/empty.log", "");
  std::vector<Record> recs;
  std::string root = win(dir_ + "/logs") + "\\";
  ASSERT_TRUE(ZYNS::ZipFolder(root.c_str(), 0, collect, &recs));
  std::vector<std::string> names;
  for (auto& r : recs) names.push_back(r.name);
  ASSERT_EQ(recs.size(), 4u) << ::testing::PrintToString(names);
  EXPECT_EQ(recs.back().name, "");
  // Only the head and the closing null of the empty name: 16 + 1.
  EXPECT_EQ(recs.back().len, 17u);
  auto at = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
  // A folder's record follows those of its files; where a.log comes among the first three is left
  // open.
  EXPECT_LT(at("sub\\b.log"), at("sub\\"));
  EXPECT_LT(at("a.log"), 3);
  const Record& b = recs[at("sub\\b.log")];
  EXPECT_EQ(b.src, 5000u);
  // The 10 is the nine characters of sub\b.log and the closing null.
  EXPECT_EQ(b.len, 16 + 10 + b.zip);
  EXPECT_EQ(recs[at("sub\\")].zip, 0u);

  // Without the trailing backslash every name begins with one and the root gets no record.
  std::vector<Record> bare;
  ASSERT_TRUE(ZYNS::ZipFolder(win(dir_ + "/logs").c_str(), 0, collect, &bare));
  ASSERT_EQ(bare.size(), 3u);
  for (auto& r : bare) EXPECT_EQ(r.name[0], '\\') << r.name;

  // The package lies beside logs and not in it, so the packer does not meet its own output.
  std::string pkg = pack(root, "p.lzip");
  ASSERT_TRUE(ZYNS::UnZipFolder(pkg.c_str(), win(dir_ + "/out").c_str()));
  EXPECT_EQ(read_all(dir_ + "/out/a.log"), "alpha");
  EXPECT_EQ(read_all(dir_ + "/out/sub/b.log"), std::string(5000, 'b'));
  EXPECT_TRUE(std::filesystem::is_directory(dir_ + "/out/sub"));
  // Without a record the empty file is lost on the way, while the folder around it is restored.
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/out/sub/empty.log"));
}

TEST_F(ZipTest, DamagedRecordIsSkippedAndLaterOnesUnpacked) {
  // The damaged record stands between good ones, so both the file before it and those after it
  // show whether reading went on.
  std::string pkg = record("one.txt", "first file") + record("bad.txt", std::string(400, 'z'), true) +
                    record("d\\", "") + record("d\\three.txt", "third");
  std::ofstream(dir_ + "/p.lzip", std::ios::binary) << pkg;
  ASSERT_TRUE(ZYNS::UnZipFolder(win(dir_ + "/p.lzip").c_str(), win(dir_ + "/out").c_str()));
  EXPECT_EQ(read_all(dir_ + "/out/one.txt"), "first file");
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/out/bad.txt"));
  EXPECT_EQ(read_all(dir_ + "/out/d/three.txt"), "third");
}

TEST_F(ZipTest, NamesLeadingOutsideTheTargetAreRefused) {
  std::filesystem::create_directories(dir_ + "/out");
  std::filesystem::create_directories(dir_ + "/elsewhere");
  // The link lies inside the target, so link\pwn.txt looks harmless as a name and only the file
  // system shows that it leads to elsewhere.
  ASSERT_EQ(symlink((dir_ + "/elsewhere").c_str(), (dir_ + "/out/link").c_str()), 0);
  std::string abs = win(dir_ + "/abs.txt");
  // The names climb out directly, climb out after a subfolder, start at a drive or a server, pass
  // through the link, or use forward slashes. The good record comes last, so a refusal may skip
  // only its own record.
  std::string pkg = record("..\\up.txt", "x") + record("sub\\..\\..\\up2.txt", "x") + record(abs, "x") +
                    record("\\\\server\\share.txt", "x") + record("link\\pwn.txt", "x") + record("../up3.txt", "x") +
                    record("ok\\fine.txt", "kept");
  std::ofstream(dir_ + "/p.lzip", std::ios::binary) << pkg;
  ASSERT_TRUE(ZYNS::UnZipFolder(win(dir_ + "/p.lzip").c_str(), win(dir_ + "/out").c_str()));
  EXPECT_EQ(read_all(dir_ + "/out/ok/fine.txt"), "kept");
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/up.txt"));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/up2.txt"));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/up3.txt"));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/abs.txt"));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/elsewhere/pwn.txt"));
}

TEST_F(ZipTest, TruncatedOrLyingHeadsEndTheReadWithoutHarm) {
  std::string good = record("a.txt", "aaa");
  std::string lying;
  // The total of 16 does not even cover the six bytes of the name, so the lengths contradict each
  // other as well as the file.
  put32(lying, 16);
  put32(lying, 0xFFFFFFF0u);  // claims 4 GB uncompressed
  put32(lying, 0x7FFFFFFFu);  // more compressed bytes than the file holds
  put32(lying, 6);
  lying += "b.txt";
  lying += '\0';
  std::ofstream(dir_ + "/p.lzip", std::ios::binary) << good << lying << "tail";
  // A false head ends the reading but not the success: a.txt, unpacked before it, stays and the
  // call returns true. Only the package that cannot be opened, below, gives false.
  EXPECT_TRUE(ZYNS::UnZipFolder(win(dir_ + "/p.lzip").c_str(), win(dir_ + "/out").c_str()));
  EXPECT_EQ(read_all(dir_ + "/out/a.txt"), "aaa");
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/out/b.txt"));
  EXPECT_FALSE(ZYNS::UnZipFolder(win(dir_ + "/none.lzip").c_str(), win(dir_ + "/out2").c_str()));
}

}  // namespace
