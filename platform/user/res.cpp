// Per-module resource tables: registration, FindResource and friends, string tables,
// and the lookups CString, LoadImage and LoadIcon use.
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>

#include "plat/gdi_internal.h"
#include "plat/module.h"
#include "plat/textconv.h"
#include "plat/afxstr.h"
#include "plat/winuser.h"
#include "wm.h"

namespace {

// A resource name or type as a key: "#<id>" for integer ids, upper-cased strings.
std::string res_key(LPCSTR n) {
  // A null name becomes the empty key, so registration and lookup with null meet at the same
  // entry.
  if (!n) return "";
  if (IS_INTRESOURCE(n)) return "#" + std::to_string((unsigned)(ULONG_PTR)n);
  std::string s = n;
  // Text such as "#0101" is reduced to its number and becomes "#101", the key that the integer id
  // 101 also gets. A lone "#" fails the size test and stays an ordinary string.
  if (s.size() > 1 && s[0] == '#' && std::all_of(s.begin() + 1, s.end(), ::isdigit))
    return "#" + std::to_string((unsigned)std::stoul(s.substr(1)));
  // Only ASCII letters are folded, whatever the locale. Both adding and finding go through this
  // function, so "Logo" and "LOGO" name one resource.
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
  return s;
}

struct Entry {
  std::vector<uint8_t> bytes;
};

// One module's resources, hung on its ext pointer. mu guards both maps; the pointer to the table
// itself is guarded by the module's ext_mutex.
struct Table {
  std::mutex mu;
  // The key is type first, then name, both passed through res_key.
  std::map<std::pair<std::string, std::string>, std::shared_ptr<Entry>> res;
  std::map<UINT, std::string> strings;
};

// Returns null when the module is null, or when it has no table and create is false. Creation
// happens under ext_mutex, so two threads registering at once share one table. The cast is
// unchecked: ext must hold nothing but a Table.
std::shared_ptr<Table> table_of(const std::shared_ptr<plat::ModuleInfo>& m, bool create) {
  if (!m) return nullptr;
  std::lock_guard<std::mutex> lk(m->ext_mutex);
  if (!m->ext && create) m->ext = std::make_shared<Table>();
  return std::static_pointer_cast<Table>(m->ext);
}

// A null module stands for the main module, as in Win32.
std::shared_ptr<Table> table(HMODULE mod, bool create = false) {
  return table_of(mod ? plat::module_info(mod) : plat::main_module(), create);
}

// Every handle given out, so a stale or forged HRSRC is refused instead of followed.
std::mutex& handles_mu() {
  static std::mutex m;
  return m;
}
// The shared_ptr keeps an entry alive even after its table replaces it, so its address cannot be
// reused by a new entry while it is still a key here.
std::map<HRSRC, std::shared_ptr<Entry>>& handles() {
  static std::map<HRSRC, std::shared_ptr<Entry>> h;
  return h;
}

// Callers read the bytes after the table lock is gone. That works because an entry is filled
// before it goes into the map and is later replaced whole, not edited.
std::shared_ptr<Entry> find_entry(HMODULE mod, LPCSTR name, LPCSTR type) {
  auto t = table(mod);
  if (!t) return nullptr;
  std::lock_guard<std::mutex> lk(t->mu);
  auto it = t->res.find({res_key(type), res_key(name)});
  return it == t->res.end() ? nullptr : it->second;
}

// With a module given, only that module is searched. With null, the main module comes first, so
// its text wins over the same id elsewhere. out is left untouched when nothing matches.
bool find_string(HINSTANCE mod, UINT id, std::string& out) {
  auto look = [&](const std::shared_ptr<Table>& t) {
    if (!t) return false;
    std::lock_guard<std::mutex> lk(t->mu);
    auto it = t->strings.find(id);
    if (it == t->strings.end()) return false;
    out = it->second;
    return true;
  };
  if (mod) return look(table(mod));
  if (look(table(nullptr))) return true;
  // the program's resources may sit in any of its modules
  struct Ctx {
    UINT id;
    std::string* out;
    bool found;
  } ctx{id, &out, false};
  plat::for_each_module(
      [](const std::shared_ptr<plat::ModuleInfo>& m, void* p) {
        auto* c = (Ctx*)p;
        // The walk is not stopped early; once found is set the remaining visits return at once, so
        // the first match stands.
        if (c->found) return;
        // Looking must not create tables, hence create is false.
        auto t = table_of(m, false);
        if (!t) return;
        std::lock_guard<std::mutex> lk(t->mu);
        auto it = t->strings.find(c->id);
        if (it != t->strings.end()) *c->out = it->second, c->found = true;
      },
      &ctx);
  return ctx.found;
}

// Tries the resource types in order and copies the first hit: for an icon RT_ICON, then
// RT_GROUP_ICON, then "PNG"; for a bitmap RT_BITMAP, then "PNG", with the empty middle slot
// skipped.
bool image_lookup(HINSTANCE inst, LPCSTR name, UINT type, std::vector<uint8_t>* bytes) {
  LPCSTR types[3] = {RT_BITMAP, nullptr, nullptr};
  if (type == 1 /*IMAGE_ICON*/) types[0] = RT_ICON, types[1] = RT_GROUP_ICON;
  if (type == 2 /*IMAGE_CURSOR*/) types[0] = RT_CURSOR, types[1] = RT_GROUP_CURSOR;
  types[2] = "PNG";
  for (LPCSTR t : types) {
    if (!t) continue;
    if (auto e = find_entry(inst, name, t)) {
      *bytes = e->bytes;
      return true;
    }
  }
  return false;
}

// The global object's constructor installs both hooks during static initialisation, which connects
// string and image loading to these tables.
struct Init {
  Init() {
    plat::load_string_hook = find_string;
    plat::gdi_set_resource_lookup(image_lookup);
  }
} init;

}  // namespace

namespace plat {

// Type comes before name here, the reverse of FindResource. Adding the same pair again replaces
// the entry, while handles found earlier keep referring to the old bytes.
void resource_add(HMODULE mod, LPCSTR type, LPCSTR name, std::vector<uint8_t> bytes) {
  auto t = table(mod, true);
  if (!t) return;
  auto e = std::make_shared<Entry>();
  e->bytes = std::move(bytes);
  std::lock_guard<std::mutex> lk(t->mu);
  t->res[{res_key(type), res_key(name)}] = e;
}

void resource_add_string(HMODULE mod, UINT id, const std::string& text) {
  auto t = table(mod, true);
  if (!t) return;
  std::lock_guard<std::mutex> lk(t->mu);
  t->strings[id] = text;
}

HMODULE resource_module_for(const void* addr) {
  auto m = module_for_address(addr);
  return m ? m->handle : nullptr;
}

// The address selects the module whose table receives the list. If it belongs to no known module,
// mod is null and the entries go to the main module. Data and names are copied.
void resource_register_embedded(const void* module_addr, const EmbeddedResource* list, size_t n) {
  HMODULE mod = resource_module_for(module_addr);
  for (size_t i = 0; i < n; ++i)
    resource_add(mod, list[i].type, list[i].name, std::vector<uint8_t>(list[i].data, list[i].data + list[i].size));
}

}  // namespace plat

HRSRC FindResourceA(HMODULE mod, LPCSTR name, LPCSTR type) {
  auto e = find_entry(mod, name, type);
  if (!e) {
    SetLastErrorUser(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  // The handle is the entry's address, so finding the same entry twice gives the same handle and
  // merely rewrites one map slot.
  HRSRC h = (HRSRC)e.get();
  std::lock_guard<std::mutex> lk(handles_mu());
  handles()[h] = e;
  return h;
}
HRSRC FindResource(HMODULE mod, LPCSTR name, LPCSTR type) { return FindResourceA(mod, name, type); }

// The handle is compared as a plain value and is not dereferenced, so an unknown one yields null.
static std::shared_ptr<Entry> entry_of(HRSRC r) {
  std::lock_guard<std::mutex> lk(handles_mu());
  auto it = handles().find(r);
  return it == handles().end() ? nullptr : it->second;
}

// The handle alone identifies the entry, so the module is ignored. An empty resource returns the
// entry's own address, because data() of an empty vector may be null and would look like failure;
// such a result has no bytes to read.
HGLOBAL LoadResource(HMODULE, HRSRC res) {
  auto e = entry_of(res);
  if (!e) {
    SetLastErrorUser(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // the bytes stay while the module's table holds them (resources are never unloaded)
  return e->bytes.empty() ? (HGLOBAL)e.get() : (HGLOBAL)e->bytes.data();
}
// LoadResource already returned the address of the bytes, so there is nothing to convert.
LPVOID LockResource(HGLOBAL data) { return data; }
// Zero means either an unknown handle or an empty resource.
DWORD SizeofResource(HMODULE, HRSRC res) {
  auto e = entry_of(res);
  return e ? (DWORD)e->bytes.size() : 0;
}
// The tables own the bytes, so nothing is released; FALSE is the Win32 success value for this
// call.
BOOL FreeResource(HGLOBAL) { return FALSE; }

int LoadStringA(HINSTANCE inst, UINT id, LPSTR buf, int max) {
  std::string s;
  if (!buf) return 0;
  if (!find_string(inst, id, s)) {
    if (max > 0) buf[0] = 0;
    SetLastErrorUser(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  // In this mode buf is really the address of a pointer variable. The returned pointer refers to
  // the table's own string, so it holds only until that id is registered again.
  if (max == 0) {  // a read-only pointer to the text held by the table
    auto t = table(inst);
    if (!t) t = table(nullptr);
    if (!t) return 0;
    std::lock_guard<std::mutex> lk(t->mu);
    auto it = t->strings.find(id);
    if (it == t->strings.end()) return 0;
    *(const char**)buf = it->second.c_str();
    return (int)it->second.size();
  }
  int n = (int)s.size();
  // One byte is reserved for the terminator.
  if (n > max - 1) {
    n = max - 1;
    // never cut a double-byte character in half
    int i = 0;
    while (i < n) i += (plat::is_gbk_lead((unsigned char)s[i]) && i + 1 < (int)s.size()) ? 2 : 1;
    // The walk steps over whole characters until it reaches or passes n. For a one-byte character
    // followed by a two-byte one and max 3, n is 2 and i goes 1, 3; passing n means the cut falls
    // inside a character, so n drops to 1.
    if (i > n) n -= 1;
  }
  memcpy(buf, s.data(), n);
  buf[n] = 0;
  return n;
}
int LoadString(HINSTANCE inst, UINT id, LPSTR buf, int max) { return LoadStringA(inst, id, buf, max); }

// ---- system icons ---------------------------------------------------------------------
namespace {

// A 32x32 picture from shapes, each with its colour, anti-aliased by 4x4 sampling.
struct Shape {
  // Takes a point in pixel units, 0 to 32 on both axes, with y growing downwards.
  std::function<bool(float, float)> inside;
  uint32_t rgb;
};

// Shapes are painted in list order, later ones over earlier ones.
plat::DecodedImage paint_shapes(const std::vector<Shape>& shapes) {
  plat::DecodedImage img;
  img.width = img.height = 32;
  img.bpp = 32;
  img.has_alpha = true;
  img.pixels.assign(32 * 32, 0);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      float r = 0, g = 0, b = 0, a = 0;  // premultiplied while compositing
      for (auto& sh : shapes) {
        int hits = 0;
        for (int sy = 0; sy < 4; ++sy)
          for (int sx = 0; sx < 4; ++sx) hits += sh.inside(x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4);
        // Coverage is the share of the 16 sample points inside the shape, so 8 hits give 0.5.
        float cov = hits / 16.0f;
        if (cov <= 0) continue;
        float sr = ((sh.rgb >> 16) & 0xFF) / 255.0f, sg = ((sh.rgb >> 8) & 0xFF) / 255.0f, sb = (sh.rgb & 0xFF) / 255.0f;
        r = sr * cov + r * (1 - cov);
        g = sg * cov + g * (1 - cov);
        b = sb * cov + b * (1 - cov);
        a = cov + a * (1 - cov);
      }
      // An untouched pixel stays fully transparent, and the division by a below never sees zero.
      if (a <= 0) continue;
      // Dividing by a turns the premultiplied sum back into straight colour. Pure red covering
      // half a pixel has r = 0.5 and a = 0.5, stored as red 255 with alpha 128.
      auto to8 = [&](float v) { return (uint32_t)std::clamp((int)(v / a * 255.0f + 0.5f), 0, 255); };
      img.pixels[(size_t)y * 32 + x] = ((uint32_t)(a * 255.0f + 0.5f) << 24) | (to8(r) << 16) | (to8(g) << 8) | to8(b);
    }
  }
  return img;
}

bool in_circle(float x, float y, float cx, float cy, float r) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; }
// Projects the point onto the segment and clamps t to its ends, which gives a stroke with round
// caps. w is half the stroke width, and the two end points must differ.
bool near_segment(float x, float y, float x0, float y0, float x1, float y1, float w) {
  float dx = x1 - x0, dy = y1 - y0;
  float t = std::clamp(((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
  float px = x0 + t * dx - x, py = y0 + t * dy - y;
  return px * px + py * py <= w * w;
}
// The warning sign: a triangle with its apex at (16, top) and its base at y = bottom.
bool in_triangle(float x, float y, float top, float bottom) {
  if (y > bottom || y < top) return false;
  // The half-width grows by 0.52 per unit of height: with top 1.5 and bottom 29.5 the base reaches
  // 14.56 either side of x = 16.
  float half = (y - top) * 0.52f;
  return x >= 16 - half && x <= 16 + half;
}

HICON make_system_icon(UINT id) {
  std::vector<Shape> sh;
  const uint32_t white = 0xFFFFFF;
  // r is captured by value because the shape is used after this helper has returned.
  auto disc = [](uint32_t rgb, float r) {
    return Shape{[r](float x, float y) { return in_circle(x, y, 16, 16, r); }, rgb};
  };
  switch (id) {
    case 32513:  // IDI_HAND: a red disc with a white cross
      // The darker disc of radius 15 goes first; the one of radius 14 covers all but a one-pixel
      // rim.
      sh.push_back(disc(0x9E1010, 15));
      sh.push_back(disc(0xD82020, 14));
      sh.push_back({[](float x, float y) {
                      return near_segment(x, y, 10.5f, 10.5f, 21.5f, 21.5f, 2.0f) ||
                             near_segment(x, y, 21.5f, 10.5f, 10.5f, 21.5f, 2.0f);
                    },
                    white});
      break;
    case 32514:  // IDI_QUESTION: a blue disc with a white question mark
      sh.push_back(disc(0x1A4E9E, 15));
      sh.push_back(disc(0x2F73D8, 14));
      sh.push_back({[](float x, float y) {
                      float d2 = (x - 16) * (x - 16) + (y - 12) * (y - 12);
                      // A ring around (16, 12) without its lower left quarter forms the hook; the
                      // two strokes and the dot below complete the mark.
                      bool ring = d2 >= 2.6f * 2.6f && d2 <= 5.6f * 5.6f && (y < 12 || x > 16);
                      return ring || near_segment(x, y, 19.8f, 14.6f, 16.0f, 17.6f, 1.6f) ||
                             near_segment(x, y, 16.0f, 17.0f, 16.0f, 19.6f, 1.6f) || in_circle(x, y, 16, 23.6f, 1.9f);
                    },
                    white});
      break;
    case 32515:  // IDI_EXCLAMATION: a yellow triangle with a black exclamation mark
      sh.push_back({[](float x, float y) { return in_triangle(x, y, 1.5f, 29.5f); }, 0x8A6A00});
      sh.push_back({[](float x, float y) { return in_triangle(x, y, 3.8f, 28.3f); }, 0xF6C626});
      sh.push_back({[](float x, float y) {
                      return near_segment(x, y, 16, 10.5f, 16, 19.5f, 1.7f) || in_circle(x, y, 16, 24.2f, 1.8f);
                    },
                    0x000000});
      break;
    case 32516:  // IDI_ASTERISK: a blue disc with a white "i"
      sh.push_back(disc(0x1A4E9E, 15));
      sh.push_back(disc(0x2F73D8, 14));
      sh.push_back({[](float x, float y) {
                      return in_circle(x, y, 16, 9, 2.2f) || (x >= 14.2f && x <= 17.8f && y >= 13 && y <= 24);
                    },
                    white});
      break;
    default:  // IDI_APPLICATION and the rest: a window
      sh.push_back({[](float x, float y) { return x >= 3 && x < 29 && y >= 5 && y < 27; }, 0x404040});
      sh.push_back({[](float x, float y) { return x >= 4 && x < 28 && y >= 6 && y < 26; }, white});
      // Painted last, this strip covers the top five rows of the white area as a title bar.
      sh.push_back({[](float x, float y) { return x >= 4 && x < 28 && y >= 6 && y < 11; }, 0x2F73D8});
      break;
  }
  return plat::gdi_icon_from_image(paint_shapes(sh), false);
}

// Returns null for string names and for ids outside 32512 to 32518, which sends LoadIconA on to
// the resource tables.
HICON system_icon(LPCSTR name) {
  if (!IS_INTRESOURCE(name)) return nullptr;
  UINT id = (UINT)(ULONG_PTR)name;
  if (id < 32512 || id > 32518) return nullptr;
  static std::mutex mu;
  static std::map<UINT, HICON> made;
  std::lock_guard<std::mutex> lk(mu);
  // A new slot starts as null, so a failed creation is tried again next time. The lock is held
  // while drawing, so each id gets one icon, shared by all callers.
  HICON& h = made[id];
  if (!h) h = make_system_icon(id);
  return h;
}

}  // namespace

HICON LoadIconA(HINSTANCE inst, LPCSTR name) {
  // Without a module the built-in icons come first, so they win over a program resource with the
  // same id.
  if (!inst) {
    if (HICON sys = system_icon(name)) return sys;
    return (HICON)LoadImageA(nullptr, name, IMAGE_ICON, 0, 0, LR_SHARED | LR_DEFAULTSIZE);
  }
  return (HICON)LoadImageA(inst, name, IMAGE_ICON, 0, 0, LR_SHARED | LR_DEFAULTSIZE);
}
HICON LoadIcon(HINSTANCE inst, LPCSTR name) { return LoadIconA(inst, name); }
