// MD5 text of a whole file: 32 lower-case hex digits, or the middle 16 (digest bytes 4..11).
#pragma once
#include "ToolApi.h"

// Returns a new heap text (release with free_file_md5) or null.
TOOL_API char* get_file_md5(const char* path, int md5_len);
TOOL_API void free_file_md5(char*& text);
