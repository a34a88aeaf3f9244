// The series container of the charts: one count and two parallel arrays of that length,
// the values and a companion per value (a pixel position, or a second text).
#pragma once
#include <algorithm>
#include <utility>

// UI thread only. The arrays are reallocated by every size change, so pointers taken from
// GetValues / GetSeconds hold only until the next one.
template <class T, class U = int>
class CPairArray {
 public:
  CPairArray() = default;
  ~CPairArray() { Clear(); }
  CPairArray(const CPairArray&) = delete;
  CPairArray& operator=(const CPairArray&) = delete;

  // Frees both arrays and allocates n items in each (value-initialised, so zero for plain
  // types, whatever zero says); n <= 0 leaves the container empty.
  void SetSize(int n, bool zero = true) {
    (void)zero;
    Clear();
    if (n <= 0) return;
    m_pValues = new T[n]();
    m_pSeconds = new U[n]();
    m_nCount = n;
  }
  // n zeroed entries in front; the old entries follow them when keep is set (else zeroed
  // too). On an empty container the same as SetSize. n <= 0 changes nothing.
  void GrowFront(int n, bool keep = true) { Grow(n, keep, true); }
  // n zeroed entries after the old ones.
  void GrowBack(int n, bool keep = true) { Grow(n, keep, false); }
  // Drops the first n entries; nothing when n <= 0 or n > count; empties at n == count.
  // The rest is moved to the front (bitwise only says the items are plain; moves serve both).
  void RemoveFront(int n, bool bitwise = true) {
    (void)bitwise;
    if (n <= 0 || n > m_nCount) return;
    if (n == m_nCount) {
      Clear();
      return;
    }
    std::move(m_pValues + n, m_pValues + m_nCount, m_pValues);
    std::move(m_pSeconds + n, m_pSeconds + m_nCount, m_pSeconds);
    std::fill(m_pValues + m_nCount - n, m_pValues + m_nCount, T());
    std::fill(m_pSeconds + m_nCount - n, m_pSeconds + m_nCount, U());
    m_nCount -= n;
  }
  void Clear() {
    delete[] m_pValues;
    delete[] m_pSeconds;
    m_pValues = nullptr;
    m_pSeconds = nullptr;
    m_nCount = 0;
  }

  int GetCount() const { return m_nCount; }
  bool IsEmpty() const { return m_nCount == 0; }
  // Null while empty.
  T* GetValues() { return m_pValues; }
  const T* GetValues() const { return m_pValues; }
  U* GetSeconds() { return m_pSeconds; }
  const U* GetSeconds() const { return m_pSeconds; }
  // Unchecked: i must lie in [0, count).
  T& ValueAt(int i) { return m_pValues[i]; }
  const T& ValueAt(int i) const { return m_pValues[i]; }
  U& SecondAt(int i) { return m_pSeconds[i]; }
  const U& SecondAt(int i) const { return m_pSeconds[i]; }
  bool IsIndex(int i) const { return i >= 0 && i < m_nCount; }

 private:
  void Grow(int n, bool keep, bool front) {
    if (n <= 0) return;
    if (m_nCount == 0) {
      SetSize(n);
      return;
    }
    int total = m_nCount + n;
    T* values = new T[total]();
    U* seconds = new U[total]();
    if (keep) {
      int at = front ? n : 0;
      std::move(m_pValues, m_pValues + m_nCount, values + at);
      std::move(m_pSeconds, m_pSeconds + m_nCount, seconds + at);
    }
    delete[] m_pValues;
    delete[] m_pSeconds;
    m_pValues = values;
    m_pSeconds = seconds;
    m_nCount = total;
  }

  int m_nCount = 0;
  T* m_pValues = nullptr;
  U* m_pSeconds = nullptr;
};
