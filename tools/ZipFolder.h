// zlib one-shot buffers, packed single files and folder packages.
#pragma once
#include <windows.h>

#include <cstdio>

#include "Buffer.h"
#include "ZYToolsDef.h"

namespace ZYNS {

// Head of one package record; on disk four little-endian 32-bit words followed by the
// NUL-terminated relative path and the compressed bytes.
struct ZYTOOLS_API st_zip_head {
  UINT32 nRecordLen;    // 16 + name length + compressed size
  UINT32 nSrcLen;       // uncompressed size (0 for a folder)
  UINT32 nZipLen;       // compressed size (0 for a folder)
  UINT32 nNameLen;      // name bytes including the NUL
  const char* pName;    // the relative path
  const BYTE* pZipData; // the compressed bytes (null for a folder)
  const BYTE* pRecord;  // the whole record, nRecordLen bytes, as written to a package
};

typedef void (*ZIP_RECORD_CALLBACK)(st_zip_head* record, void* user);

ZYTOOLS_API unsigned long GetZipSize(unsigned long length);
ZYTOOLS_API bool Zip(const void* source, unsigned long length, void* target, unsigned long* target_length);
ZYTOOLS_API bool UnZip(const void* source, unsigned long length, void* target, unsigned long* target_length);
// The size of the stream; the position is left at its start.
ZYTOOLS_API unsigned long GetFileSize(FILE* f);
ZYTOOLS_API bool Zip(const char* path, unsigned long& uncompressed, unsigned long& compressed, CBuffer& out);
ZYTOOLS_API bool UnZip(const char* path, CBuffer& out);
ZYTOOLS_API bool Zip(const char* source_path, const char* target_path);
ZYTOOLS_API bool UnZip(const char* source_path, const char* target_path);
ZYTOOLS_API bool ZipFolder(const char* root, int unused, ZIP_RECORD_CALLBACK callback, void* user);
ZYTOOLS_API bool ZipFolder(const char* root, int unused, const char* target);
// user: the FILE* of the package.
ZYTOOLS_API void WriteZipFileData(st_zip_head* record, void* user);
// Names that are absolute, carry a drive, contain ".." or lead outside the target folder
// through a link are skipped.
ZYTOOLS_API bool UnZipFolder(const char* package_path, const char* target_folder);

}  // namespace ZYNS
