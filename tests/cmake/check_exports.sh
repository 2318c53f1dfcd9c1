#!/bin/sh
# Fails unless the binary's defined dynamic symbols are exactly the names
# given: nothing else of ours may bind to a host's symbols. Data of the C
# library that a program holds a copy of (stdout, stderr) is the C
# library's, not the program's.
set -eu
binary=$1
shift
expected=$(printf '%s\n' "$@" | grep -v '^$' | sort -u || true)
actual=$(nm -D --defined-only "$binary" | awk '{print $3}' | grep -v '@GLIBC_' | sed 's/@.*//' | grep -v '^$' | sort -u || true)
if [ "$actual" != "$expected" ]; then
  echo "exported symbols of $binary:"
  echo "$actual"
  echo "expected:"
  echo "$expected"
  exit 1
fi
