#!/bin/sh
# Installs the Debian packages the build and the test oracles need. As root
# it runs apt-get itself; otherwise it prints the one line to run.
set -eu
packages="cmake g++ clang make ninja-build libgtest-dev libgmock-dev libbenchmark-dev \
liblcms2-dev libpng-dev libfreetype-dev fonts-dejavu-core libssl-dev \
libtiff-tools libjpeg-turbo-progs python3-pil imagemagick icc-profiles-free \
libclang-rt-14-dev binutils pkg-config libxcb1-dev libxcb-shm0-dev libxcb-keysyms1-dev \
xvfb xdotool trayer x11-utils"
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "installing:$missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq || true
  apt-get install -y -qq --no-install-recommends $missing
else
  echo "missing packages; run as root:"
  echo "  apt-get install -y$missing"
  exit 1
fi
