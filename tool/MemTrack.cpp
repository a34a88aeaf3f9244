/*
 * Keeps one process-wide map from block address to its stamp. _malloc adds or replaces an entry,
 * _free drops it, and _TrackDumpBlocks prints and empties what is left. The tracker neither
 * allocates nor frees the recorded blocks.
 */
#include "MemTrack.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace MemTrack {

namespace {
// Built on first use, kept to the end of the process.
std::map<const void*, CMemStamp*>& blocks() {
  static auto* m = new std::map<const void*, CMemStamp*>;
  return *m;
}
}  // namespace

void* _malloc(CMemStamp* stamp, void* block) {
  if (!block) return nullptr;
  CMemStamp*& slot = blocks()[block];
  // An address recorded again gets the new stamp and the old one is deleted. The same stamp passed
  // twice must survive, as the slot keeps it.
  if (slot != stamp) delete slot;
  slot = stamp;
  return block;
}

void _free(void* block) {
  auto it = blocks().find(block);
  if (it == blocks().end()) return;
  delete it->second;
  blocks().erase(it);
}

void _TrackDumpBlocks() {
  for (const char* piece : {"\n", "=======================\n", "Current Memory Blocks C\n", "=======================\n", "\n"})
    OutputDebugStringA(piece);
  int number = 0;
  for (auto& [block, stamp] : blocks()) {
    char line[512];
    std::snprintf(line, sizeof line, "*** #%-6d %5d bytes \n", number++, (int)stamp->m_nSize);
    OutputDebugStringA(line);
    std::snprintf(line, sizeof line, "... %s:%d\n", stamp->m_pszFile ? stamp->m_pszFile : "", stamp->m_nLine);
    OutputDebugStringA(line);
    delete stamp;
  }
  // The loop has deleted the stamps, so the entries must go before another call follows their
  // pointers.
  blocks().clear();
}

}  // namespace MemTrack

namespace TOOL {

CCrtMemCheck::CCrtMemCheck() : m_pBlock(std::malloc(156)) {}
CCrtMemCheck::~CCrtMemCheck() { std::free(m_pBlock); }

}  // namespace TOOL
