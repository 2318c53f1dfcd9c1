#!/bin/sh
# Fails when a folder of the data source includes a folder it must not
# reach, so the layers stay a ladder: each folder below includes only the
# folders named after it (and itself). The TWAIN protocol, the control
# window, the views and the dialogs sit on top and are not listed.
set -eu
root=$1
status=0
check() {
  folder=$1
  shift
  allowed="$folder $*"
  for file in "$root/source/$folder"/*.h "$root/source/$folder"/*.cpp; do
    [ -e "$file" ] || continue
    for included in $(sed -n 's|^#include "source/\(.*\)/[^/]*\.h".*|\1|p' "$file" | sort -u); do
      ok=no
      for a in $allowed; do
        [ "$included" = "$a" ] && ok=yes
      done
      if [ $ok = no ]; then
        echo "${file#"$root"/}: includes source/$included/, which source/$folder/ must not reach"
        status=1
      fi
    done
  done
}
check twain/text
check twain/common
check jobs/tone
check jobs/icc
check twain/files twain/common jobs/tone
check twain/widgets twain/text twain/common twain/files
# file_turn/ holds the parts of the file turn, inside the jobs' layer.
check jobs jobs/file_turn twain/text twain/common twain/files jobs/tone jobs/icc
check jobs/file_turn jobs twain/text twain/common twain/files jobs/tone
check twain/shell twain/text twain/common twain/files twain/widgets jobs/tone
exit $status
