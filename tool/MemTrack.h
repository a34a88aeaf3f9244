// A debugging aid: heap blocks recorded with a stamp (file, line, size) as the caller
// allocates them, dropped as it frees them, and the rest dumped to the debugger output.
// No lock: calls must not overlap.
#pragma once
#include "ToolApi.h"

namespace MemTrack {

struct TOOL_API CMemStamp {
  CMemStamp(const char* file, int line, unsigned size) : m_nSize(size), m_pszFile(file), m_nLine(line) {}
  unsigned m_nSize;
  const char* m_pszFile;  // not copied
  int m_nLine;
};

// Records the block with the stamp (created on the heap; the tracker owns it from now on);
// a null block records nothing. The block is returned unchanged.
TOOL_API void* _malloc(CMemStamp* stamp, void* block);
// Drops the block's record and deletes its stamp; the caller frees the block.
TOOL_API void _free(void* block);
// Writes the heading and every recorded block in address order, then forgets them all.
TOOL_API void _TrackDumpBlocks();

}  // namespace MemTrack

namespace TOOL {

// Holds a heap block of 156 bytes for its lifetime.
class TOOL_API CCrtMemCheck {
 public:
  CCrtMemCheck();
  ~CCrtMemCheck();

 private:
  CCrtMemCheck(const CCrtMemCheck&) = delete;
  CCrtMemCheck& operator=(const CCrtMemCheck&) = delete;
  void* m_pBlock;
};

}  // namespace TOOL
