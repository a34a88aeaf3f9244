#!/usr/bin/env bash
# What the build sets up for itself, in a freshly configured build folder: the compile
# commands of a library and of a test program carry what ccache needs to serve them in any
# clone, test programs are compiled with line tables only, links use the faster linker when
# there is one; and scripts/test.sh ends with its line of build and test times, checked by
# running it on a small project of its own.
# Usage: build_setup.sh <source root> <scratch folder>
set -euo pipefail
SRC=$1
WORK=$2
rm -rf "$WORK"
mkdir -p "$WORK"
BLD=$WORK/build
fail=0
bad() { echo "FAIL: $*"; fail=1; }

cmake -S "$SRC" -B "$BLD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$WORK/configure.log"

ninja -C "$BLD" -t targets all >"$WORK/targets"
# The first object whose path matches the pattern, and a target's final command.
object() { grep -o "^[^:]*$1[^:]*\.cpp\.o" "$WORK/targets" | sed -n 1p; }
command_of() { ninja -C "$BLD" -t commands -s "$1"; }

LIB=$(object 'ZYTools\.dir/')
TEST=$(object '_tests\.dir/')
[ -n "$LIB" ] || bad "no object of ZYTools"
[ -n "$TEST" ] || bad "no object of a test program"

if command -v ccache >/dev/null; then
  for o in "$LIB" "$TEST"; do
    c=$(command_of "$o")
    for want in ccache "CCACHE_BASEDIR=$SRC " CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1 zy_compile.sh "cmake_pch.hxx"; do
      [[ $c == *"$want"* ]] || bad "$o: no '$want' in: $c"
    done
    # -fpch-preprocess would key a precompiled header's compile by the previous .gch.
    [[ $c != *-fpch-preprocess* ]] || bad "$o: -fpch-preprocess with depend mode"
    s=$(grep -o 'CCACHE_SLOPPINESS=[^ ]*' <<<"$c" || true)
    for want in pch_defines time_macros; do
      [[ $s == *"$want"* ]] || bad "$o: sloppiness '$s' lacks $want"
    done
    # No definition names a folder of this clone: that would make each clone's objects differ.
    for w in $c; do
      if [[ $w == -D* && ( $w == *"$SRC"* || $w == *"$BLD"* ) ]]; then
        bad "$o: a definition carries a path of the clone: $w"
      fi
    done
  done
fi
# No compile of the build (libraries, tests, benchmarks, fuzz targets) has a definition that
# names a folder of this clone: the folders are calls into the one generated unit.
defs=$(grep -o '"command": ".*"' "$BLD/compile_commands.json" | grep -o -- ' -D[^ ]*' | sort -u)
while read -r d; do
  [[ -z $d || ( $d != *"$SRC"* && $d != *"$BLD"* ) ]] || bad "a definition carries a path of the clone: $d"
done <<<"$defs"
kt=$(grep '"command".*/bench/kline_tech\.cpp' "$BLD/compile_commands.json" || true)
[[ -z $kt || $kt == *"-include zy_dirs.h"* ]] || bad "a benchmark unit does not take zy_dirs.h: $kt"

# The launcher removes the previous .gch of a precompiled header's compile, and only that.
mkdir -p "$WORK/launch"
touch "$WORK/launch/a.gch" "$WORK/launch/a.o"
sh "$SRC/cmake/zy_compile.sh" true -c x -o "$WORK/launch/a.gch"
sh "$SRC/cmake/zy_compile.sh" true -c x -o "$WORK/launch/a.o"
[ ! -e "$WORK/launch/a.gch" ] || bad "zy_compile.sh left the previous .gch"
[ -e "$WORK/launch/a.o" ] || bad "zy_compile.sh removed an object"
sh "$SRC/cmake/zy_compile.sh" false && bad "zy_compile.sh hid a failed compile"

[[ $(command_of "$TEST") == *" -g1 "* ]] || bad "$TEST: not compiled with -g1"

# Test units are compiled in batches that name them relative to the source root (the same
# batch in every clone), each unit once; a program left out compiles its units one by one.
BATCH=$(find "$BLD" -path '*_unity/batch_*.cpp' | sed -n 1p)
if [ -z "$BATCH" ]; then
  bad "no unity batch of a test program"
else
  grep -q "$SRC" "$BATCH" && bad "$BATCH names a folder of the clone"
  units=$(grep -c '^#include "[^/"][^"]*\.cpp"$' "$BATCH")
  [ "$units" -ge 2 ] || bad "$BATCH holds $units units"
  for u in $(grep -o '"[^"]*\.cpp"' "$BATCH" | tr -d '"'); do
    [ -f "$SRC/$u" ] || bad "$BATCH: no $u under the source root"
  done
  rel=${BATCH#"$BLD"/}                # <folder>/<program>_unity/batch_<n>.cpp
  prog=${rel%_unity/*}
  prog=${prog##*/}
  dir=${rel%%/"$prog"_unity/*}
  obj=$dir/CMakeFiles/$prog.dir/${prog}_unity/${BATCH##*/}.o
  [[ $(command_of "$obj") == *"-iquote $SRC "* ]] || bad "$obj: the source root is not a quote path"
fi

PROG=$(grep -o '^tests/[^:/]*_tests' "$WORK/targets" | sed -n 1p)
LINK=$(command_of "$PROG")
if command -v ld.mold >/dev/null; then
  [[ $LINK == *-fuse-ld=mold* ]] || bad "$PROG: not linked with mold"
elif command -v ld.lld >/dev/null; then
  [[ $LINK == *-fuse-ld=lld* ]] || bad "$PROG: not linked with lld"
fi

# scripts/test.sh on a project of one program and one test that each take some CPU time.
FAKE=$WORK/fake
mkdir -p "$FAKE/scripts"
cp "$SRC/scripts/test.sh" "$FAKE/scripts/"
echo 'exit 0' >"$FAKE/scripts/deps.sh"
cat >"$FAKE/spin.cpp" <<'CPP'
int main() {
  volatile unsigned long x = 0;
  for (unsigned long i = 0; i < 400000000UL; ++i) x = x + i;
  return 0;
}
CPP
cat >"$FAKE/CMakeLists.txt" <<'CM'
cmake_minimum_required(VERSION 3.25)
project(fake CXX)
enable_testing()
add_executable(spin spin.cpp)
add_test(NAME spin COMMAND spin)
CM
bash "$FAKE/scripts/test.sh" >"$WORK/fake.log" 2>&1 || bad "test.sh on the small project failed: $(tail -n 20 "$WORK/fake.log")"
last=$(tail -n 1 "$WORK/fake.log")
echo "$last"
re='^times: build ([0-9.]+) s wall, ([0-9.]+) s CPU \(user [0-9.]+, sys [0-9.]+\); tests ([0-9.]+) s wall, ([0-9.]+) s CPU \(user [0-9.]+, sys [0-9.]+\)$'
if [[ $last =~ $re ]]; then
  # The compile and the spinning test each take CPU time: zero would mean the children's
  # time went uncounted.
  awk -v b="${BASH_REMATCH[2]}" -v t="${BASH_REMATCH[4]}" 'BEGIN { exit !(b > 0.05 && t > 0.05) }' ||
    bad "CPU figures not counted: $last"
else
  bad "test.sh's last line is not the times line: $last"
fi

[ $fail -eq 0 ] && rm -rf "$WORK"
exit $fail
