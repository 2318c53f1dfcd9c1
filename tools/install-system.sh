#!/bin/sh
# Installs or removes the system folder of a build.
#   install-system.sh install <build system folder> <target folder>
#   install-system.sh uninstall <target folder>
# What is shipped is only read once installed: folders 0755, files 0644,
# programs 0755. The data source goes in once, as a regular file named
# Ventora.ds, where the source managers for Linux look for sources. Files a
# user's run writes never ship, even when an old build left them behind.
# The installed names are kept in .installed-files, so uninstall removes
# exactly those (and a file an administrator added, such as a seeding
# Tessaro50.ini, stays). Neither touches a user's own folder.
set -eu

manifest=.installed-files

# Names a run writes for its user; never shipped.
is_user_file() {
  case "$1" in
    Tessaro50.ini|win.ini|registry.ini|QVgPreview|QvPreview.tmp|NeloScan.bmp|IMAGE.BMP|\
    alibuda.tmp|nelotmp.tmp|QIPM.TIF|Outside.log|*.log|NetShare|NetShare/*|temp|temp/*|\
    qvdsp-*|fileformat-*) return 0 ;;
  esac
  return 1
}

install_system() {
  from=$1
  to=$2
  [ -f "$from/libVentora.so" ] || { echo "install-system: no data source in $from" >&2; exit 1; }
  install -d -m 0755 "$to"
  list=$(mktemp)
  trap 'rm -f "$list"' EXIT
  (cd "$from" && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort) | while IFS= read -r name; do
    is_user_file "$name" && continue
    source="$from/$name"
    if [ -d "$source" ]; then
      install -d -m 0755 "$to/$name"
      continue
    fi
    target=$name
    [ "$name" = libVentora.so ] && target=Ventora.ds
    mode=0644
    case "$name" in
      *.so|*/*|*.ds) ;;
      *) [ -x "$source" ] && mode=0755 ;;
    esac
    install -m "$mode" "$source" "$to/$target"
    echo "$target" >> "$list"
  done
  install -m 0644 "$list" "$to/$manifest"
}

uninstall_system() {
  to=$1
  [ -f "$to/$manifest" ] || { echo "install-system: nothing installed in $to" >&2; exit 0; }
  while IFS= read -r name; do
    rm -f "$to/$name"
  done < "$to/$manifest"
  rm -f "$to/$manifest"
  # Folders go deepest first, and only when nothing else was put in them.
  find "$to" -depth -type d -empty -delete 2>/dev/null || true
}

case "${1:-}" in
  install) install_system "$2" "$3" ;;
  uninstall) uninstall_system "$2" ;;
  *) echo "usage: $0 install <system folder> <target> | uninstall <target>" >&2; exit 2 ;;
esac
