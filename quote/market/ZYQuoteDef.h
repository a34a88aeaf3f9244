// Export macro and common definitions of the ZYQuote library.
#pragma once

#define ZYQUOTE_API __attribute__((visibility("default")))
