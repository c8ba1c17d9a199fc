#!/usr/bin/env bash
# Installs, with apt-get, the Debian 12 packages that building and running need; with --tests,
# also those only the test command uses. Quick when everything is already there.
#
#   tools/install-deps.sh [--tests]
set -euo pipefail
packages=(cmake g++ make
  qt6-base-dev libqt6opengl6-dev qt6-qpa-plugins qt6-image-formats-plugins libpng-dev libtiff-dev
  libgl-dev libglu1-mesa-dev libgl1-mesa-dri
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev
  xvfb xauth tzdata fonts-dejavu-core
  locales qt6-translations-l10n)
if [ "${1:-}" = "--tests" ]; then
  packages+=(libvips-tools)  # vipsthumbnail: the image benchmarks time it on the same files
  packages+=(xdotool)  # the real program's windows seen and used from the keyboard in its tests
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
