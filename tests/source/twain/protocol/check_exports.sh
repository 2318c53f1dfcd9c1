#!/bin/sh
# Fails unless the library's defined dynamic symbols are exactly the names
# given: nothing else of ours may bind to a host's symbols.
set -eu
library=$1
shift
expected=$(printf '%s\n' "$@" | sort)
actual=$(nm -D --defined-only "$library" | awk '{print $3}' | sed 's/@.*//' | grep -v '^$' | sort -u)
if [ "$actual" != "$expected" ]; then
  echo "exported symbols of $library:"
  echo "$actual"
  echo "expected:"
  echo "$expected"
  exit 1
fi
