// Export macro of the TOOL library. The updater compiles some TOOL sources into its own
// program; there the names stay hidden.
#pragma once

#if defined(TOOL_BUILD)
#define TOOL_API __attribute__((visibility("default")))
#else
#define TOOL_API
#endif
