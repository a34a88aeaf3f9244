#!/bin/sh
# Compile launcher: runs the compile command given (ccache and the compiler). A precompiled
# header's compile first removes the previous .gch at its output: ccache would take that file
# for a precompiled header the compile reads and key the new one by it, so the same header
# compiled in another folder, or again here, would not hit.
prev=
for a in "$@"; do
  if [ "$prev" = "-o" ]; then
    case $a in *.gch) rm -f "$a" ;; esac
  fi
  prev=$a
done
exec "$@"
