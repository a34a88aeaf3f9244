/*
 * Checks that loaded libraries and the program itself can be found by Windows-style name, by
 * handle and by address. Handles obtained in different ways are compared with one another, so the
 * lookups must agree on one identity per module. The expected 42 and 7 come from k1_answer and
 * k1_data in the small test library and have to change together with it. Load failures are staged
 * in a temporary folder, while the other tests use the built binaries.
 */
#include <memory>
#include <string>

#include "kernel1_fixture.h"
#include "plat/module.h"

namespace {

std::string test_lib_dir() { return plat::to_windows_path(ZY_TEST_BIN_DIR); }

// The length test comes first because s.size() - e.size() is unsigned and would wrap for a suffix
// longer than s.
bool ends_with(const std::string& s, const std::string& e) {
  return s.size() >= e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0;
}

TEST(Modules, LoadLibraryMapsDllNamesAndFindsProcedures) {
  std::string path = test_lib_dir() + "\\k1testmod.dll";
  HMODULE h = LoadLibraryA(path.c_str());
  ASSERT_NE(h, nullptr) << path;
  EXPECT_LE((uintptr_t)h, 0xFFFFFFFFu);  // a table value, not a pointer
  auto answer = (int (*)())(void*)GetProcAddress(h, "k1_answer");
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_EQ(*(int*)GetProcAddress(h, "k1_data"), 7);
  EXPECT_EQ(GetProcAddress(h, "k1_missing"), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_PROC_NOT_FOUND);
  // a symbol of another library is not this module's
  EXPECT_EQ(GetProcAddress(h, "GetLastError"), nullptr);

  // the same module again, also by a bare name from the program's folder, any case
  EXPECT_EQ(LoadLibraryA(path.c_str()), h);
  EXPECT_EQ(LoadLibraryA("K1TestMod.DLL"), h);
  EXPECT_EQ(GetModuleHandleA("k1testmod.dll"), h);
  EXPECT_EQ(GetModuleHandleA("k1testmod"), h);

  char name[MAX_PATH];
  DWORD n = GetModuleFileNameA(h, name, sizeof name);
  EXPECT_EQ(std::string(name), path);
  EXPECT_EQ(n, path.size());
  // Five bytes hold four characters and the NUL. A cut name returns the buffer size, not the
  // length copied, so 5 comes back although the string is 4 long.
  EXPECT_EQ(GetModuleFileNameA(h, name, 5), 5u);  // truncated
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::string(name), path.substr(0, 4));

  HMODULE from_addr = nullptr;
  // With the from-address flag the second argument is an address inside the module, not a name.
  ASSERT_TRUE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                 (LPCSTR)(void*)answer, &from_addr));
  EXPECT_EQ(from_addr, h);
  auto info = plat::module_info(h);
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(ends_with(info->host_path, "/libk1testmod.so"));
  EXPECT_EQ(plat::module_for_address((void*)answer), info);

  // the region of the library's code: the module handle is its allocation base
  MEMORY_BASIC_INFORMATION mbi{};
  ASSERT_EQ(VirtualQuery((const void*)answer, &mbi, sizeof mbi), sizeof mbi);
  EXPECT_EQ((HMODULE)mbi.AllocationBase, h);
  EXPECT_EQ(mbi.Type, (DWORD)MEM_IMAGE);
  EXPECT_EQ(mbi.State, (DWORD)MEM_COMMIT);
  EXPECT_TRUE(mbi.Protect & (PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE));
  EXPECT_LE((uintptr_t)mbi.BaseAddress, (uintptr_t)(void*)answer);
  // Together with the line before, this places the function in the half-open range from
  // BaseAddress to BaseAddress + RegionSize.
  EXPECT_GT((uintptr_t)mbi.BaseAddress + mbi.RegionSize, (uintptr_t)(void*)answer);

  // One release for each of the three successful LoadLibraryA calls above. The handle lookups took
  // no reference, so a further load added to this test needs a further release.
  EXPECT_TRUE(FreeLibrary(h));
  EXPECT_TRUE(FreeLibrary(h));
  EXPECT_TRUE(FreeLibrary(h));
}

TEST(Modules, VirtualQueryOfHeapAndUnmappedAddresses) {
  auto block = std::make_unique<char[]>(64);
  MEMORY_BASIC_INFORMATION mbi{};
  ASSERT_EQ(VirtualQuery(block.get(), &mbi, sizeof mbi), sizeof mbi);
  EXPECT_EQ(mbi.Type, (DWORD)MEM_PRIVATE);
  EXPECT_EQ(mbi.Protect, (DWORD)PAGE_READWRITE);
  EXPECT_LE((uintptr_t)mbi.AllocationBase, (uintptr_t)block.get());
  // the program's own code answers the program's handle
  ASSERT_EQ(VirtualQuery((const void*)&test_lib_dir, &mbi, sizeof mbi), sizeof mbi);
  EXPECT_EQ((HMODULE)mbi.AllocationBase, GetModuleHandleA(nullptr));

  // Cleared so that the error checked below must come from the failing query and not from an
  // earlier call.
  SetLastError(0);
  EXPECT_EQ(VirtualQuery(nullptr, &mbi, sizeof mbi), 0u);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
  // A buffer one byte short of the structure is refused outright: the result is 0, not a partial
  // fill.
  EXPECT_EQ(VirtualQuery(block.get(), &mbi, sizeof mbi - 1), 0u);
  EXPECT_EQ(VirtualQuery(block.get(), nullptr, sizeof mbi), 0u);
}

TEST(Modules, MainProgramAndLayerLibraries) {
  HMODULE self = GetModuleHandleA(nullptr);
  ASSERT_NE(self, nullptr);
  char name[MAX_PATH];
  ASSERT_GT(GetModuleFileNameA(nullptr, name, sizeof name), 0u);
  std::string exe = name;
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(exe.rfind("Z:\\", 0), 0u);
  EXPECT_TRUE(ends_with(exe, "\\plat_kernel1_tests.exe")) << exe;
  GetModuleFileNameA(self, name, sizeof name);
  EXPECT_EQ(std::string(name), exe);
  // the executable's path maps back to the file
  struct stat st;
  // The true argument asks for module name mapping, which lets a name ending in .exe lead to a
  // host file without that ending.
  EXPECT_EQ(stat(plat::to_host_path(exe, true).c_str(), &st), 0);

  HMODULE k = nullptr;
  ASSERT_TRUE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, (LPCSTR)(void*)&GetLastError, &k));
  EXPECT_NE(k, self);
  EXPECT_EQ(GetModuleHandleA("plat_kernel.dll"), k);
  GetModuleFileNameA(k, name, sizeof name);
  EXPECT_TRUE(ends_with(name, "\\plat_kernel.dll")) << name;
  HMODULE m = nullptr;
  // Static, so that its address lies in the program's own image; an ordinary local would be on the
  // stack and belong to no module.
  static int local_data;
  ASSERT_TRUE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, (LPCSTR)(void*)&local_data, &m));
  EXPECT_EQ(m, self);
}

using ModulesDir = k1test::TempDir;
TEST_F(ModulesDir, LoadFailures) {
  EXPECT_EQ(LoadLibraryA(w("none.dll").c_str()), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_MOD_NOT_FOUND);
  EXPECT_EQ(LoadLibraryA("k1-no-such-library.dll"), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_MOD_NOT_FOUND);
  // The name bad.dll maps to libbad.so, so here the file is found and its content is rejected.
  // That is why the error differs from the two missing-library cases above.
  put("libbad.so", "this is not a library");
  EXPECT_EQ(LoadLibraryA(w("bad.dll").c_str()), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_BAD_EXE_FORMAT);
  EXPECT_EQ(GetModuleHandleA("k1-none.dll"), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_MOD_NOT_FOUND);
  // A number that no load returned has to be refused by both calls.
  EXPECT_FALSE(FreeLibrary((HMODULE)(uintptr_t)0x7770000));
  EXPECT_EQ(GetProcAddress((HMODULE)(uintptr_t)0x7770000, "x"), nullptr);
}

}  // namespace
