// Shared pieces of the order-road managers: the module's recursive POSIX mutexes with a scoped
// guard, and whole-value reads and writes of the user file (user_config.ini).
#pragma once
#include <pthread.h>

#include <string>

// A recursive mutex held for the scope.
class CRecursiveGuard {
 public:
  explicit CRecursiveGuard(pthread_mutex_t& m) : m_m(m) { pthread_mutex_lock(&m_m); }
  ~CRecursiveGuard() { pthread_mutex_unlock(&m_m); }
  CRecursiveGuard(const CRecursiveGuard&) = delete;
  CRecursiveGuard& operator=(const CRecursiveGuard&) = delete;

 private:
  pthread_mutex_t& m_m;
};

inline void InitRecursiveMutex(pthread_mutex_t& m) {
  pthread_mutexattr_t a;
  pthread_mutexattr_init(&a);
  pthread_mutexattr_settype(&a, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&m, &a);
  pthread_mutexattr_destroy(&a);
}

// The value of the key in the section of the user file ("" when absent; up to 1 MiB).
std::string ReadUserCfgText(const char* section, const char* key);
void WriteUserCfgText(const char* section, const char* key, const std::string& value);
