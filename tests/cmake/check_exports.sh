#!/bin/sh
# Fails unless the binary's defined dynamic symbols are exactly the names
# given: nothing else of ours may bind to a host's symbols. Data that a
# program holds a copy of (copy relocations: the C library's stdout and
# stderr, a sanitizer's flags) belongs to the library that defines it.
set -eu
binary=$1
shift
expected=$(printf '%s\n' "$@" | grep -v '^$' | sort -u || true)
copies=$(readelf -rW "$binary" | awk '$3 == "R_X86_64_COPY" {print $5}' | sed 's/@.*//' | sort -u)
actual=$(nm -D --defined-only "$binary" | awk '{print $3}' | sed 's/@.*//' | grep -v '^$' | sort -u |
  { if [ -n "$copies" ]; then grep -vxF "$copies"; else cat; fi; } || true)
if [ "$actual" != "$expected" ]; then
  echo "exported symbols of $binary:"
  echo "$actual"
  echo "expected:"
  echo "$expected"
  exit 1
fi
