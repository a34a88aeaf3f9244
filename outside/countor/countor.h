// Countor: the usage-report library. Records are posted to the configured server
// on a worker thread of the library, so no call waits for the network.
#pragma once
#include <string>

#define COUNTOR_API __attribute__((visibility("default")))

// How to reach the server (the field layout of the system's proxy record).
struct COUNTOR_PROXY_INFO {
  char ip[16] = {};      // dotted IPv4 text
  int type = 0;          // 0 none, 1 HTTP, 2 SOCKS4, 3 SOCKS4A, 4 SOCKS5
  int port = 0;
  std::string user;      // empty = none
  std::string password;  // empty = none
};

// One usage record: nine texts (GBK) in this order.
struct COUNTOR_I1000 {
  std::string version;   // client version
  std::string product;   // product name
  std::string platform;  // "PC"
  std::string machine;   // computer identifier
  std::string user;      // user id (may be empty)
  std::string kind;      // "req"
  std::string time;      // seconds since 1970, decimal
  std::string reserved;  // empty
  std::string event;     // event code
};

// Starts the worker. 1 on success (also when already started).
COUNTOR_API int InitDll();
// Sends what is queued (waiting at most 10 seconds), then stops the worker.
COUNTOR_API void ReleaseDll();
// address: the server's URL ("https://host[:port]/path"; without a scheme https://
// is assumed). timeout: seconds for one post (0: 30). A plain "http://" address is
// refused: reports go only over verified TLS.
COUNTOR_API int SetCommInfo(const char* address, unsigned short timeout, const COUNTOR_PROXY_INFO& proxy);
// Queues the record for posting. 1 when queued; 0 before InitDll, without a server
// or when the queue is full. A failed post is logged, never retried.
COUNTOR_API int SendI1000(const COUNTOR_I1000& record);
