// JPEG decoding kept apart from the Windows types (libjpeg defines its own INT32).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat::gdi {
// Decodes to 0xFFRRGGBB rows top-down. False with a message on malformed input.
bool jpeg_decode_argb(const uint8_t* d, size_t n, int* w, int* h, std::vector<uint32_t>* px, std::string* err,
                      int64_t max_pixels);
}
