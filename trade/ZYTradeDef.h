// Export macro of the ZYTrade module: only what other modules use is exported.
#pragma once

#define ZYTRADE_API __attribute__((visibility("default")))
