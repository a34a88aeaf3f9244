// OLE Automation data: BSTR and VARIANT with the conversions the callers use.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "plat/oleauto.h"
#include "plat/textconv.h"

namespace {

// A BSTR block: 8 bytes of header (the byte length in the last four) before the text,
// and a two-byte terminator after it.
constexpr size_t kHead = 8;

// Callers get the address just past the header, so the block must be freed through SysFreeString,
// which steps back by kHead. A null src gives zeroed text of the asked length. For bytes = 6 the
// block takes 8 + 6 + 2 = 16 bytes.
BSTR alloc_bytes(const void* src, UINT bytes) {
  char* base = (char*)malloc(kHead + (size_t)bytes + 2);
  if (!base) return nullptr;
  memset(base, 0, kHead);
  uint32_t len = bytes;
  memcpy(base + 4, &len, 4);
  if (src) memcpy(base + kHead, src, bytes);
  else memset(base + kHead, 0, bytes);
  base[kHead + bytes] = 0;
  base[kHead + bytes + 1] = 0;
  return (BSTR)(base + kHead);
}

std::u16string bstr_text(BSTR b) { return b ? std::u16string(b, SysStringLen(b)) : std::u16string(); }

BSTR bstr_of(const std::string& ascii) {
  std::u16string w(ascii.begin(), ascii.end());
  return SysAllocStringLen(w.data(), (UINT)w.size());
}

std::string number_text(double d) {
  char buf[40];
  for (int prec = 1; prec <= 17; ++prec) {  // the shortest text that reads back the same
    snprintf(buf, sizeof buf, "%.*G", prec, d);
    if (strtod(buf, nullptr) == d) break;
  }
  return buf;
}

// Reads src as a double; false when it is not a number.
HRESULT as_double(const VARIANT* src, double* out) {
  switch (src->vt) {
    case VT_EMPTY: *out = 0; return S_OK;
    case VT_I2: *out = src->iVal; return S_OK;
    case VT_I4: case VT_INT: *out = src->lVal; return S_OK;
    case VT_UI1: *out = src->bVal; return S_OK;
    case VT_UI2: *out = src->uiVal; return S_OK;
    case VT_UI4: case VT_UINT: *out = src->ulVal; return S_OK;
    case VT_I8: *out = (double)src->llVal; return S_OK;
    case VT_R4: *out = src->fltVal; return S_OK;
    case VT_R8: case VT_DATE: *out = src->dblVal; return S_OK;
    case VT_BOOL: *out = src->boolVal ? -1 : 0; return S_OK;
    // Text is trimmed of blanks and tabs and must then be a number from end to end: " 12 " gives
    // 12, while "12a" and blank text are type mismatches. The words true and false are tried only
    // after strtod has not taken the whole text, and give -1 and 0 like VT_BOOL.
    case VT_BSTR: {
      std::string s = plat::utf16_to_gbk(bstr_text(src->bstrVal));
      size_t a = s.find_first_not_of(" \t");
      size_t b = s.find_last_not_of(" \t");
      if (a == std::string::npos) return DISP_E_TYPEMISMATCH;
      s = s.substr(a, b - a + 1);
      char* end = nullptr;
      errno = 0;
      double d = strtod(s.c_str(), &end);
      if (end == s.c_str() || *end) {
        if (!strcasecmp(s.c_str(), "true")) d = -1;
        else if (!strcasecmp(s.c_str(), "false")) d = 0;
        else return DISP_E_TYPEMISMATCH;
      }
      if (errno == ERANGE || !std::isfinite(d)) return DISP_E_OVERFLOW;
      *out = d;
      return S_OK;
    }
    default: return DISP_E_TYPEMISMATCH;
  }
}

// Banker's rounding, as automation rounds numbers to integers.
double round_even(double d) { return std::nearbyint(d); }

}  // namespace

BSTR SysAllocStringLen(const OLECHAR* s, UINT len) {
  // Keeps len * 2 from wrapping in 32 bits, which would allocate a block far shorter than the
  // text.
  if (len > (UINT_MAX - 16) / 2) return nullptr;
  return alloc_bytes(s, len * 2);
}
BSTR SysAllocString(const OLECHAR* s) {
  if (!s) return nullptr;
  UINT n = 0;
  while (s[n]) ++n;
  return SysAllocStringLen(s, n);
}
BSTR SysAllocStringByteLen(LPCSTR s, UINT bytes) {
  if (bytes > UINT_MAX - 16) return nullptr;
  return alloc_bytes(s, bytes);
}
// The new string is made before the old one is freed, so s may point into *b, and a failed
// allocation leaves *b as it was. A null s ends with *b null and still succeeds.
INT SysReAllocString(BSTR* b, const OLECHAR* s) {
  if (!b) return FALSE;
  BSTR n = SysAllocString(s);
  if (s && !n) return FALSE;
  SysFreeString(*b);
  *b = n;
  return TRUE;
}
void SysFreeString(BSTR b) {
  if (b) free((char*)b - kHead);
}
UINT SysStringByteLen(BSTR b) {
  if (!b) return 0;
  uint32_t len;
  memcpy(&len, (char*)b - 4, 4);
  return len;
}
// Halving drops an odd last byte: a 5-byte block from SysAllocStringByteLen counts as 2
// characters.
UINT SysStringLen(BSTR b) { return SysStringByteLen(b) / 2; }

void VariantInit(VARIANTARG* v) {
  if (!v) return;
  memset(v, 0, sizeof *v);
  v->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANTARG* v) {
  if (!v) return E_INVALIDARG;
  // With VT_BYREF the variant only points at a value held elsewhere, so nothing is released
  // through it.
  if (!(v->vt & VT_BYREF)) {
    switch (v->vt) {
      case VT_BSTR: SysFreeString(v->bstrVal); break;
      case VT_DISPATCH:
      case VT_UNKNOWN:
        if (v->punkVal) v->punkVal->Release();
        break;
      default: break;
    }
  }
  memset(v, 0, sizeof *v);
  v->vt = VT_EMPTY;
  return S_OK;
}

HRESULT VariantCopy(VARIANTARG* dst, const VARIANTARG* src) {
  if (!dst || !src) return E_INVALIDARG;
  if (dst == src) return S_OK;
  VARIANT tmp = *src;
  if (!(src->vt & VT_BYREF)) {
    if (src->vt == VT_BSTR && src->bstrVal) {
      tmp.bstrVal = SysAllocStringByteLen((LPCSTR)src->bstrVal, SysStringByteLen(src->bstrVal));
      if (!tmp.bstrVal) return E_OUTOFMEMORY;
    } else if ((src->vt == VT_DISPATCH || src->vt == VT_UNKNOWN) && src->punkVal) {
      src->punkVal->AddRef();
    }
  }
  // dst is released only now: a failed string copy has returned with dst untouched, and an object
  // held by both sides has gained its reference before dst gives one up.
  VariantClear(dst);
  *dst = tmp;
  return S_OK;
}

// Builds the result in out and replaces dst at the end, so dst may be src itself and an error
// leaves it unchanged. Numbers pass through a double on the way: the text "2.5" to VT_I4 becomes
// 2.5 and then 2, as halves go to the even neighbour.
HRESULT VariantChangeTypeEx(VARIANTARG* dst, const VARIANTARG* src, LCID, USHORT flags, VARTYPE vt) {
  if (!dst || !src) return E_INVALIDARG;
  if (src->vt == vt) return VariantCopy(dst, src);
  VARIANT out;
  VariantInit(&out);
  out.vt = vt;
  if (vt == VT_BSTR) {
    std::string text;
    // An empty variant becomes zero-length text here, not the "0" that as_double would lead to.
    if (src->vt == VT_EMPTY) text.clear();
    else if (src->vt == VT_BOOL) text = (flags & VARIANT_ALPHABOOL) ? (src->boolVal ? "True" : "False") : (src->boolVal ? "-1" : "0");
    else {
      double d;
      HRESULT hr = as_double(src, &d);
      if (FAILED(hr)) return hr;
      text = number_text(d);
    }
    out.bstrVal = bstr_of(text);
    if (!out.bstrVal) return E_OUTOFMEMORY;
  } else if (vt == VT_EMPTY) {
  } else {
    double d;
    HRESULT hr = as_double(src, &d);
    if (FAILED(hr)) return hr;
    switch (vt) {
      case VT_R8: out.dblVal = d; break;
      case VT_DATE: out.date = d; break;
      case VT_R4:
        if (std::fabs(d) > 3.402823466e38) return DISP_E_OVERFLOW;
        out.fltVal = (float)d;
        break;
      case VT_BOOL: out.boolVal = d != 0 ? VARIANT_TRUE : VARIANT_FALSE; break;
      case VT_I2:
        d = round_even(d);
        // The range is tested after rounding: 32767.4 fits as 32767, whereas 32767.5 rounds to
        // 32768 and overflows.
        if (d < SHRT_MIN || d > SHRT_MAX) return DISP_E_OVERFLOW;
        out.iVal = (SHORT)d;
        break;
      case VT_I4:
      case VT_INT:
        d = round_even(d);
        if (d < INT_MIN || d > INT_MAX) return DISP_E_OVERFLOW;
        out.lVal = (LONG)d;
        break;
      case VT_UI1:
        d = round_even(d);
        if (d < 0 || d > 255) return DISP_E_OVERFLOW;
        out.bVal = (BYTE)d;
        break;
      case VT_UI4:
      case VT_UINT:
        d = round_even(d);
        if (d < 0 || d > UINT_MAX) return DISP_E_OVERFLOW;
        out.ulVal = (ULONG)d;
        break;
      default: return DISP_E_BADVARTYPE;
    }
  }
  VariantClear(dst);
  *dst = out;
  return S_OK;
}

HRESULT VariantChangeType(VARIANTARG* dst, const VARIANTARG* src, USHORT flags, VARTYPE vt) {
  return VariantChangeTypeEx(dst, src, LOCALE_USER_DEFAULT, flags, vt);
}

namespace plat {

BSTR bstr_from_gbk(const char* gbk) {
  if (!gbk) return nullptr;
  std::u16string w = gbk_to_utf16(gbk);
  return SysAllocStringLen(w.data(), (UINT)w.size());
}

std::string gbk_from_bstr(BSTR b) { return utf16_to_gbk(bstr_text(b)); }

}  // namespace plat
