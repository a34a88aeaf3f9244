// The folders of the build under test: the source root, the program folder and the test
// programs' folder. ZY_SOURCE_DIR, ZY_DIST_DIR and ZY_TEST_BIN_DIR name these calls; their
// values come from one small unit that the build generates, so that no other test unit
// carries the path of its clone and the build cache serves every clone alike.
#pragma once

namespace zytest {
const char* build_source_dir();
const char* build_dist_dir();
const char* build_test_bin_dir();
}  // namespace zytest
