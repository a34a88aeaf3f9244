/*
 * Computes MD5 digests incrementally and formats them as hexadecimal text. Input passes through a
 * 64-byte buffer in the context; each full block goes to MD5Transform, which mixes it into the
 * four state words. A digest needs MD5Init first, then MD5Update calls in message order, then
 * MD5Final, which pads and writes the result. The ToMD5 helpers run that sequence on a local
 * context, so they share no state between calls.
 */
#include "MD5.h"

// The remaining 63 bytes are zero by aggregate initialisation, so a prefix of this array is the
// single 1 bit followed by zeros that MD5 padding needs.
const BYTE MD5::PADDING[64] = {0x80};

namespace {

// Bitwise choice: where a bit of x is 1 the result takes y, otherwise z. G chooses the same way
// with z as the selector.
inline UINT32 F(UINT32 x, UINT32 y, UINT32 z) { return (x & y) | (~x & z); }
inline UINT32 G(UINT32 x, UINT32 y, UINT32 z) { return (x & z) | (y & ~z); }
inline UINT32 H(UINT32 x, UINT32 y, UINT32 z) { return x ^ y ^ z; }
inline UINT32 I(UINT32 x, UINT32 y, UINT32 z) { return y ^ (x | ~z); }
// n must stay within 1 to 31, because n = 0 would shift by 32, which is undefined; the rounds pass
// 4 to 23.
inline UINT32 rotl(UINT32 x, int n) { return (x << n) | (x >> (32 - n)); }

// Leaves a = b + rotl(a + Fn(b, c, d) + x + ac, s). The sums rely on unsigned wrap-around modulo
// 2^32.
template <UINT32 (*Fn)(UINT32, UINT32, UINT32)>
inline void step(UINT32& a, UINT32 b, UINT32 c, UINT32 d, UINT32 x, int s, UINT32 ac) {
  a += Fn(b, c, d) + x + ac;
  a = rotl(a, s) + b;
}

}  // namespace

// The buffer needs no clearing: a zero count makes MD5Update start writing at its first byte.
void MD5::MD5Init(MD5_CTX* ctx) {
  ctx->count[0] = ctx->count[1] = 0;
  ctx->state[0] = 0x67452301;
  ctx->state[1] = 0xefcdab89;
  ctx->state[2] = 0x98badcfe;
  ctx->state[3] = 0x10325476;
}

void MD5::MD5Update(MD5_CTX* ctx, const BYTE* input, UINT inputLen) {
  // Bits to bytes, modulo 64: after 70 bytes count[0] is 560 and index is 6.
  UINT index = (ctx->count[0] >> 3) & 0x3F;
  // An unsigned sum smaller than its addend has wrapped, so one is carried into the high word.
  if ((ctx->count[0] += (inputLen << 3)) < (inputLen << 3)) ctx->count[1]++;
  // Adds the three bits that inputLen << 3 drops: for 0x20000000 bytes the low word gains 0 and
  // the high word 1.
  ctx->count[1] += (inputLen >> 29);
  UINT partLen = 64 - index;
  UINT i = 0;
  if (inputLen >= partLen) {
    MD5_memcpy(&ctx->buffer[index], input, partLen);
    MD5Transform(ctx->state, ctx->buffer);
    // Whole blocks are hashed straight from the input. With index 10 and 150 bytes, 54 complete
    // the buffer, one block runs from offset 54, and the last 32 bytes are buffered below.
    for (i = partLen; i + 63 < inputLen; i += 64) MD5Transform(ctx->state, &input[i]);
    index = 0;
  }
  MD5_memcpy(&ctx->buffer[index], &input[i], inputLen - i);
}

// Consumes the context: it is zeroed at the end and needs MD5Init before another message.
void MD5::MD5Final(BYTE digest[16], MD5_CTX* ctx) {
  BYTE bits[8];
  // The length is saved before padding, because MD5Update counts the padding bytes too.
  Encode(bits, ctx->count, 8);
  UINT index = (ctx->count[0] >> 3) & 0x3f;
  // Pads to 56 modulo 64, leaving room for the 8 length bytes. Index 3 takes 53 bytes; index 60
  // takes 60 and spills into another block.
  UINT padLen = (index < 56) ? (56 - index) : (120 - index);
  MD5Update(ctx, PADDING, padLen);
  MD5Update(ctx, bits, 8);
  Encode(digest, ctx->state, 16);
  MD5_memset(reinterpret_cast<BYTE*>(ctx), 0, sizeof(*ctx));
}

void MD5::MD5Transform(UINT32 state[4], const BYTE block[64]) {
  UINT32 a = state[0], b = state[1], c = state[2], d = state[3], x[16];
  Decode(x, block, 64);

  // The arguments rotate by one place each step, so each result feeds the next without moving
  // variables.
  step<F>(a, b, c, d, x[0], 7, 0xd76aa478);
  step<F>(d, a, b, c, x[1], 12, 0xe8c7b756);
  step<F>(c, d, a, b, x[2], 17, 0x242070db);
  step<F>(b, c, d, a, x[3], 22, 0xc1bdceee);
  step<F>(a, b, c, d, x[4], 7, 0xf57c0faf);
  step<F>(d, a, b, c, x[5], 12, 0x4787c62a);
  step<F>(c, d, a, b, x[6], 17, 0xa8304613);
  step<F>(b, c, d, a, x[7], 22, 0xfd469501);
  step<F>(a, b, c, d, x[8], 7, 0x698098d8);
  step<F>(d, a, b, c, x[9], 12, 0x8b44f7af);
  step<F>(c, d, a, b, x[10], 17, 0xffff5bb1);
  step<F>(b, c, d, a, x[11], 22, 0x895cd7be);
  step<F>(a, b, c, d, x[12], 7, 0x6b901122);
  step<F>(d, a, b, c, x[13], 12, 0xfd987193);
  step<F>(c, d, a, b, x[14], 17, 0xa679438e);
  step<F>(b, c, d, a, x[15], 22, 0x49b40821);

  // The word index now advances by 5 modulo 16 from 1; the next round uses 3 from 5, the last 7
  // from 0.
  step<G>(a, b, c, d, x[1], 5, 0xf61e2562);
  step<G>(d, a, b, c, x[6], 9, 0xc040b340);
  step<G>(c, d, a, b, x[11], 14, 0x265e5a51);
  step<G>(b, c, d, a, x[0], 20, 0xe9b6c7aa);
  step<G>(a, b, c, d, x[5], 5, 0xd62f105d);
  step<G>(d, a, b, c, x[10], 9, 0x02441453);
  step<G>(c, d, a, b, x[15], 14, 0xd8a1e681);
  step<G>(b, c, d, a, x[4], 20, 0xe7d3fbc8);
  step<G>(a, b, c, d, x[9], 5, 0x21e1cde6);
  step<G>(d, a, b, c, x[14], 9, 0xc33707d6);
  step<G>(c, d, a, b, x[3], 14, 0xf4d50d87);
  step<G>(b, c, d, a, x[8], 20, 0x455a14ed);
  step<G>(a, b, c, d, x[13], 5, 0xa9e3e905);
  step<G>(d, a, b, c, x[2], 9, 0xfcefa3f8);
  step<G>(c, d, a, b, x[7], 14, 0x676f02d9);
  step<G>(b, c, d, a, x[12], 20, 0x8d2a4c8a);

  step<H>(a, b, c, d, x[5], 4, 0xfffa3942);
  step<H>(d, a, b, c, x[8], 11, 0x8771f681);
  step<H>(c, d, a, b, x[11], 16, 0x6d9d6122);
  step<H>(b, c, d, a, x[14], 23, 0xfde5380c);
  step<H>(a, b, c, d, x[1], 4, 0xa4beea44);
  step<H>(d, a, b, c, x[4], 11, 0x4bdecfa9);
  step<H>(c, d, a, b, x[7], 16, 0xf6bb4b60);
  step<H>(b, c, d, a, x[10], 23, 0xbebfbc70);
  step<H>(a, b, c, d, x[13], 4, 0x289b7ec6);
  step<H>(d, a, b, c, x[0], 11, 0xeaa127fa);
  step<H>(c, d, a, b, x[3], 16, 0xd4ef3085);
  step<H>(b, c, d, a, x[6], 23, 0x04881d05);
  step<H>(a, b, c, d, x[9], 4, 0xd9d4d039);
  step<H>(d, a, b, c, x[12], 11, 0xe6db99e5);
  step<H>(c, d, a, b, x[15], 16, 0x1fa27cf8);
  step<H>(b, c, d, a, x[2], 23, 0xc4ac5665);

  step<I>(a, b, c, d, x[0], 6, 0xf4292244);
  step<I>(d, a, b, c, x[7], 10, 0x432aff97);
  step<I>(c, d, a, b, x[14], 15, 0xab9423a7);
  step<I>(b, c, d, a, x[5], 21, 0xfc93a039);
  step<I>(a, b, c, d, x[12], 6, 0x655b59c3);
  step<I>(d, a, b, c, x[3], 10, 0x8f0ccc92);
  step<I>(c, d, a, b, x[10], 15, 0xffeff47d);
  step<I>(b, c, d, a, x[1], 21, 0x85845dd1);
  step<I>(a, b, c, d, x[8], 6, 0x6fa87e4f);
  step<I>(d, a, b, c, x[15], 10, 0xfe2ce6e0);
  step<I>(c, d, a, b, x[6], 15, 0xa3014314);
  step<I>(b, c, d, a, x[13], 21, 0x4e0811a1);
  step<I>(a, b, c, d, x[4], 6, 0xf7537e82);
  step<I>(d, a, b, c, x[11], 10, 0xbd3af235);
  step<I>(c, d, a, b, x[2], 15, 0x2ad7d2bb);
  step<I>(b, c, d, a, x[9], 21, 0xeb86d391);

  // The previous state is added back, chaining this block to those before it.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  MD5_memset(reinterpret_cast<BYTE*>(x), 0, sizeof(x));
}

// Writes low byte first whatever the host order: 0x67452301 becomes 01 23 45 67. len counts bytes
// and must be a multiple of 4.
void MD5::Encode(BYTE* output, const UINT32* input, UINT len) {
  for (UINT i = 0, j = 0; j < len; i++, j += 4) {
    output[j] = (BYTE)(input[i] & 0xff);
    output[j + 1] = (BYTE)((input[i] >> 8) & 0xff);
    output[j + 2] = (BYTE)((input[i] >> 16) & 0xff);
    output[j + 3] = (BYTE)((input[i] >> 24) & 0xff);
  }
}

// Inverse of Encode. The casts come before the shifts so that a high byte is not shifted into the
// sign bit of an int.
void MD5::Decode(UINT32* output, const BYTE* input, UINT len) {
  for (UINT i = 0, j = 0; j < len; i++, j += 4)
    output[i] = ((UINT32)input[j]) | (((UINT32)input[j + 1]) << 8) | (((UINT32)input[j + 2]) << 16) |
                (((UINT32)input[j + 3]) << 24);
}

void MD5::MD5_memcpy(BYTE* output, const BYTE* input, UINT len) {
  for (UINT i = 0; i < len; i++) output[i] = input[i];
}

void MD5::MD5_memset(BYTE* output, int value, UINT len) {
  for (UINT i = 0; i < len; i++) output[i] = (BYTE)value;
}

std::string MD5::bytesToHexString(const BYTE* bytes, int count) {
  static const char hex[] = "0123456789abcdef";
  std::string s;
  s.reserve(count * 2);
  for (int i = 0; i < count; i++) {
    s += hex[bytes[i] >> 4];
    s += hex[bytes[i] & 0x0f];
  }
  return s;
}

// Null data or zero length skips the update and yields the digest of the empty message.
void MD5::ToMD5(BYTE digest[16], const void* data, UINT len) {
  MD5_CTX ctx;
  MD5Init(&ctx);
  if (len && data) MD5Update(&ctx, static_cast<const BYTE*>(data), len);
  MD5Final(digest, &ctx);
}

std::string MD5::ToMD5(const char* text, UINT len) {
  BYTE digest[16];
  ToMD5(digest, text, len);
  return bytesToHexString(digest, 16);
}

std::string MD5::ToMD5_16(const char* text, UINT len) { return ToMD5(text, len).substr(8, 16); }
