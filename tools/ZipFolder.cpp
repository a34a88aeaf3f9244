/*
 * Compresses and expands memory blocks with zlib, and builds two file formats on top of that. A
 * packed single file is a 32-bit plain size followed by the zlib stream. A folder package is a run
 * of records: ZipFolder lists the tree, builds each record in memory and hands it to a callback,
 * and WriteZipFileData is such a callback that appends it to an open file. UnZipFolder reads the
 * records back in order, checks sizes and names, and recreates folders and files below the target.
 * Stored numbers go through put32 and get32.
 */
#include "ZipFolder.h"

#include <plat/paths.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "FileManage.h"

namespace ZYNS {

namespace {

// Writes the lowest byte first whatever the host's byte order: 0x01020304 is stored as 04 03 02
// 01, which get32 reverses.
void put32(BYTE* p, UINT32 v) {
  p[0] = (BYTE)v;
  p[1] = (BYTE)(v >> 8);
  p[2] = (BYTE)(v >> 16);
  p[3] = (BYTE)(v >> 24);
}

UINT32 get32(const BYTE* p) { return (UINT32)p[0] | (UINT32)p[1] << 8 | (UINT32)p[2] << 16 | (UINT32)p[3] << 24; }

// Reads the whole stream in one read of one item; an empty file counts as unreadable.
bool read_whole(FILE* f, std::vector<BYTE>& out) {
  unsigned long n = GetFileSize(f);
  // A folder opened as a file reports a huge size; packages hold 32-bit sizes.
  if (n == 0 || n > 0x7FFFFFFFul) return false;
  out.resize(n);
  // With one item of n bytes, fread returns 1 only when all n bytes arrived, so a short read
  // counts as failure.
  return fread(out.data(), n, 1, f) == 1;
}

bool ends_with_backslash(const std::string& s) { return !s.empty() && s.back() == '\\'; }

struct Collect {
  std::vector<std::string> texts;
};

int collect(const char* folder, const char* name, void* user, const WIN32_FIND_DATAA*, int) {
  auto* c = static_cast<Collect*>(user);
  c->texts.push_back(name ? std::string(folder) + name : std::string(folder));
  return 0;
}

// A relative name that stays below the folder it is joined to: no drive, no leading
// double separator, no ".." component.
bool name_is_safe(const std::string& name) {
  if (name.find(':') != std::string::npos) return false;
  if (name.size() >= 2 && (name[0] == '\\' || name[0] == '/') && (name[1] == '\\' || name[1] == '/')) return false;
  // Tests each component between separators, of either kind: "a\..\b" is refused at its second
  // component, while "a..b" passes because ".." must be the whole component.
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("\\/", start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  return true;
}

// The canonical host form of path begins with the canonical target folder and a separator.
bool stays_inside(const std::string& target_host, const std::string& path_win) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::weakly_canonical(plat::to_host_path(path_win), ec);
  if (ec) return false;
  std::string s = p.string();
  // target_host must end in "/", or "/a/bc" would pass as lying inside "/a/b". The folder itself
  // does not count as inside, since the path must be longer.
  return s.size() > target_host.size() && s.compare(0, target_host.size(), target_host) == 0;
}

}  // namespace

unsigned long GetZipSize(unsigned long length) { return compressBound(length); }

bool Zip(const void* source, unsigned long length, void* target, unsigned long* target_length) {
  if (!target_length) return false;
  uLongf n = *target_length;
  // n goes in as the capacity of target and comes back as the bytes used; a target that is too
  // small makes the call fail.
  int r = compress((Bytef*)target, &n, (const Bytef*)source, length);
  *target_length = n;
  return r == Z_OK;
}

bool UnZip(const void* source, unsigned long length, void* target, unsigned long* target_length) {
  if (!target_length) return false;
  uLongf n = *target_length;
  int r = uncompress((Bytef*)target, &n, (const Bytef*)source, length);
  *target_length = n;
  return r == Z_OK;
}

unsigned long GetFileSize(FILE* f) {
  if (!f) return 0;
  fseek(f, 0, SEEK_END);
  long n = ftell(f);
  fseek(f, 0, SEEK_SET);
  return n < 0 ? 0 : (unsigned long)n;
}

bool Zip(const char* path, unsigned long& uncompressed, unsigned long& compressed, CBuffer& out) {
  if (!path) return false;
  FILE* f = fopen(path, "rb");
  if (!f) return false;
  std::vector<BYTE> data;
  bool ok = read_whole(f, data);
  fclose(f);
  if (!ok || data.size() > 0xFFFFFFFFu) return false;
  // The buffer gets zlib's worst-case size, so only its first "compressed" bytes are meaningful
  // afterwards. Both size results are set on success only.
  unsigned long bound = compressBound(data.size());
  if (bound > 0xFFFFFFFFu || !out.Alloc((UINT)bound)) return false;
  unsigned long n = bound;
  if (!Zip(data.data(), data.size(), out.GetBuf(), &n)) return false;
  uncompressed = data.size();
  compressed = n;
  return true;
}

bool UnZip(const char* path, CBuffer& out) {
  if (!path) return false;
  FILE* f = fopen(path, "rb");
  if (!f) return false;
  std::vector<BYTE> data;
  bool ok = read_whole(f, data);
  fclose(f);
  if (!ok || data.size() < 4) return false;
  UINT32 size = get32(data.data());
  if (size == 0) return false;
  // zlib cannot expand beyond about 1032 to 1; a larger claim is a damaged file.
  if ((unsigned long long)size > (unsigned long long)(data.size() - 4) * 1040ULL + 64) return false;
  // The size has been checked against the file before this allocation: 104 bytes on disk leave a
  // 100-byte stream, which may claim at most 100 * 1040 + 64 = 104064 bytes.
  if (!out.Alloc(size)) return false;
  unsigned long n = size;
  return UnZip(data.data() + 4, data.size() - 4, out.GetBuf(), &n) && n == size;
}

bool Zip(const char* source_path, const char* target_path) {
  unsigned long src = 0, zipped = 0;
  CBuffer buf;
  if (!target_path || !Zip(source_path, src, zipped, buf)) return false;
  // The target is opened only after compression succeeded, so an unreadable source does not
  // truncate an existing file.
  FILE* f = fopen(target_path, "wb");
  if (!f) return false;
  BYTE head[4];
  put32(head, (UINT32)src);
  bool ok = fwrite(head, 4, 1, f) == 1 && fwrite(buf.GetBuf(), zipped, 1, f) == 1;
  ok = fclose(f) == 0 && ok;
  return ok;
}

bool UnZip(const char* source_path, const char* target_path) {
  CBuffer buf;
  if (!target_path || !UnZip(source_path, buf)) return false;
  FILE* f = fopen(target_path, "wb");
  if (!f) return false;
  bool ok = fwrite(buf.GetBuf(), buf.GetBufSize(), 1, f) == 1;
  ok = fclose(f) == 0 && ok;
  return ok;
}

bool ZipFolder(const char* root, int, ZIP_RECORD_CALLBACK callback, void* user) {
  if (!root) return true;
  Collect c;
  int stop = 0;
  CFileManage::TraverseFolder(root, collect, &c, stop, 1);
  size_t cut = strlen(root);
  for (const std::string& text : c.texts) {
    // Names are stored relative to root by cutting its length off the front: with root "C:\d\",
    // the file "C:\d\a\b.txt" becomes "a\b.txt".
    std::string rel = text.size() >= cut ? text.substr(cut) : std::string();
    UINT32 nameLen = (UINT32)rel.size() + 1;
    CBuffer zipped;
    unsigned long src = 0, zlen = 0;
    // A trailing backslash marks a folder, which is not opened and keeps both sizes at 0. An empty
    // or unreadable file gets no record.
    if (!ends_with_backslash(text) && !Zip(text.c_str(), src, zlen, zipped)) continue;
    // For "a\b.txt" with 100 compressed bytes, nameLen is 8 with the NUL and the record takes 16 +
    // 8 + 100 = 124 bytes.
    std::vector<BYTE> rec(16 + nameLen + zlen);
    put32(rec.data(), (UINT32)rec.size());
    put32(rec.data() + 4, (UINT32)src);
    put32(rec.data() + 8, (UINT32)zlen);
    put32(rec.data() + 12, nameLen);
    memcpy(rec.data() + 16, rel.c_str(), nameLen);
    if (zlen) memcpy(rec.data() + 16 + nameLen, zipped.GetBuf(), zlen);
    if (callback) {
      st_zip_head head;
      head.nRecordLen = (UINT32)rec.size();
      head.nSrcLen = (UINT32)src;
      head.nZipLen = (UINT32)zlen;
      head.nNameLen = nameLen;
      head.pName = reinterpret_cast<const char*>(rec.data() + 16);
      head.pZipData = zlen ? rec.data() + 16 + nameLen : nullptr;
      head.pRecord = rec.data();
      // The pointers in head lead into rec, which is freed at the end of this pass; a callback
      // must copy what it wants to keep.
      callback(&head, user);
    }
  }
  return true;
}

bool ZipFolder(const char*, int, const char*) { return true; }

void WriteZipFileData(st_zip_head* record, void* user) {
  FILE* f = static_cast<FILE*>(user);
  if (!f || !record || !record->pRecord) return;
  fwrite(record->pRecord, record->nRecordLen, 1, f);
}

bool UnZipFolder(const char* package_path, const char* target_folder) {
  if (!package_path || !target_folder) return false;
  std::string target = target_folder;
  if (!ends_with_backslash(target)) target += '\\';
  CFileManage::CreateFolderEx(target.c_str());
  if (!CFileManage::IsValid(target.c_str())) return false;
  FILE* f = fopen(package_path, "rb");
  if (!f) return false;
  unsigned long total = GetFileSize(f);
  std::error_code ec;
  std::string target_host = std::filesystem::weakly_canonical(plat::to_host_path(target), ec).string();
  if (ec || target_host.empty()) {
    fclose(f);
    return false;
  }
  if (target_host.back() != '/') target_host += '/';

  BYTE head[16];
  while (fread(head, 16, 1, f) == 1) {
    UINT32 srcLen = get32(head + 4), zipLen = get32(head + 8), nameLen = get32(head + 12);
    long pos = ftell(f);
    // The sum is taken in 64 bits because 0xFFFFFFF0 + 0x20 would wrap to 0x10 in 32. The check
    // comes before the buffers are sized from these lengths.
    if (pos < 0 || (unsigned long long)nameLen + zipLen > (unsigned long long)(total - (unsigned long)pos)) break;
    if (nameLen == 0) continue;
    std::string name(nameLen, '\0');
    if (fread(name.data(), nameLen, 1, f) != 1) break;
    name.resize(strnlen(name.c_str(), nameLen));
    std::vector<BYTE> zipped(zipLen);
    if (zipLen && fread(zipped.data(), zipLen, 1, f) != 1) break;

    std::string full = target + name;
    bool folder = ends_with_backslash(full);
    // Name and data have been read by now, so continue lands on the next record. An empty name
    // means the target folder itself, which stays_inside would refuse.
    if (!name_is_safe(name) || (!name.empty() && !stays_inside(target_host, full))) continue;
    if (folder) {
      if (!CFileManage::IsValid(full.c_str())) CFileManage::CreateFolderEx(full.c_str());
      if (!CFileManage::IsValid(full.c_str())) break;
    } else {
      size_t slash = full.rfind('\\');
      if (slash == std::string::npos) break;
      std::string dir = full.substr(0, slash + 1);
      // The parent is created here too, so a file does not depend on its folder's record coming
      // first.
      if (!CFileManage::IsValid(dir.c_str())) CFileManage::CreateFolderEx(dir.c_str());
      if (!CFileManage::IsValid(dir.c_str())) break;
    }
    if (zipLen == 0 || folder) continue;
    if ((unsigned long long)srcLen > (unsigned long long)zipLen * 1040ULL + 64) continue;
    // At least one byte, so that data() is a real pointer even when srcLen is 0.
    std::vector<BYTE> plain(srcLen ? srcLen : 1);
    unsigned long n = srcLen;
    if (!UnZip(zipped.data(), zipLen, plain.data(), &n)) continue;
    // Opened only after the data expanded correctly, so a damaged record leaves an existing file
    // of that name untouched.
    FILE* out = fopen(full.c_str(), "wb");
    if (!out) break;
    if (n) fwrite(plain.data(), n, 1, out);
    fclose(out);
  }
  fclose(f);
  return true;
}

}  // namespace ZYNS
