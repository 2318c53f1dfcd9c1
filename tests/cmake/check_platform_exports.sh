#!/bin/sh
# Fails unless every defined dynamic symbol of the platform library belongs
# to the platform namespace (its functions, data and the classes' tables)
# and there is such an interface at all: the standard library's instances
# and anything else stay inside.
set -eu
library=$1
symbols=$(nm -DC --defined-only "$library" | cut -d' ' -f3-)
if [ -z "$symbols" ]; then
  echo "$library exports nothing"
  exit 1
fi
strays=$(printf '%s\n' "$symbols" | grep -Ev '^((vtable|VTT|typeinfo|typeinfo name|guard variable) for |(non-virtual |virtual )?thunk to )?platform::' || true)
if [ -n "$strays" ]; then
  echo "symbols of $library outside the platform namespace:"
  echo "$strays"
  exit 1
fi
