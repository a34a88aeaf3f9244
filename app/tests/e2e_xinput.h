// XTest input of the end-to-end driver on its own X connection (kept apart: Xlib's macros
// meet the client's names).
#pragma once
#include <string>

namespace e2e_x {
bool Open(const char* display);
void Close();
void Click(int x, int y);
void Move(int x, int y);
void Type(const std::string& ascii);  // digits and letters
void Sync();
}  // namespace e2e_x
