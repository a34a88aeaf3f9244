// Loads outside XML configuration files into records; whatever loads must save and load again
// with the same records.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "XmlCfgBase.h"
#include "fuzz_dir.h"

namespace {

// Defines a small record with an id and a name, and uses it to drive the generic XML load and save
// templates. Each input is written to a file and loaded into a map of record pointers; if that
// succeeds, the map is saved to a second file, loaded into another map and compared record by
// record in order. A file that fails to load is an accepted outcome.
struct Rec : ZYNS::CCfgDataBase {
  int id = -1;
  std::string name;
  static Rec* New() { return new Rec; }
  int get_id() const { return id; }
  void Delete() override { delete this; }
  void Clear() override {}
  void Update() override {}

 private:
  bool ParsingAttrib(const pugi::xml_attribute& a) override {
    if (std::strcmp(a.name(), "id") == 0) {
      id = a.as_int(-1);
      return true;
    }
    if (std::strcmp(a.name(), "name") == 0) {
      name = a.value();
      return true;
    }
    return false;
  }
  // Both attributes are written even when the source lacked them: a record without an id is saved
  // as -1 and reads back as -1, so the comparison still holds.
  void AddAttrib(pugi::xml_node& n) override {
    n.append_attribute("id").set_value(id);
    n.append_attribute("name").set_value(name.c_str());
  }
};
typedef ZYNS::CMapArray<int, Rec*, int, Rec> RecMap;

const std::string& Folder() {
  static const std::string dir = zyfuzz::make_dir("zyfuzzcfg");
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string in = Folder() + "/in.xml", out = Folder() + "/out.xml";
  {
    // The enclosing block closes the stream, so the bytes are on file before LoadCfg opens it.
    std::ofstream f(in, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  RecMap map;
  if (ZYNS::LoadCfg<Rec>(CString(in.c_str()), map) == 0) {
    if (ZYNS::SaveCfg<Rec>(CString(out.c_str()), map) != 0) abort();
    RecMap again;
    if (ZYNS::LoadCfg<Rec>(CString(out.c_str()), again) != 0) abort();
    // Equal counts are needed before the loop uses one index for both maps.
    if (again.GetCount() != map.GetCount()) abort();
    for (int i = 0; i < map.GetCount(); ++i) {
      if (again.GetAt(i)->id != map.GetAt(i)->id || again.GetAt(i)->name != map.GetAt(i)->name) abort();
    }
    ZYNS::ClearCfg<Rec>(again);
  }
  // This also runs after a failed load, which may have left records in the map.
  ZYNS::ClearCfg<Rec>(map);
  return 0;
}
