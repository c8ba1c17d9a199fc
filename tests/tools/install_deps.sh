#!/usr/bin/env bash
# tools/install-deps.sh asks apt-get for libvips-tools (vipsthumbnail, which only the image
# benchmarks call) when the test command asks for the test packages (--tests), never for a plain
# build and run. dpkg-query and apt-get are stand-ins on PATH: every package is installed but
# libvips-tools, and apt-get writes down what it is asked for.
set -euo pipefail
raiz=$(cd "$(dirname "$0")/../.." && pwd)
falsos=$(mktemp -d)
trap 'rm -rf "$falsos"' EXIT
cat > "$falsos/dpkg-query" <<'FIN'
#!/usr/bin/env bash
[ "${*: -1}" = libvips-tools ] && exit 1
printf 'install ok installed'
FIN
cat > "$falsos/apt-get" <<'FIN'
#!/usr/bin/env bash
echo "$*" >> "$APT_REGISTRO"
FIN
cat > "$falsos/sudo" <<'FIN'
#!/usr/bin/env bash
exec "$@"
FIN
chmod +x "$falsos"/*
fallos=0
for modo in "" --tests; do
  export APT_REGISTRO="$falsos/apt-$modo.log"
  : > "$APT_REGISTRO"
  PATH="$falsos:$PATH" bash "$raiz/tools/install-deps.sh" $modo > /dev/null
  if [ -z "$modo" ] && grep -q libvips-tools "$APT_REGISTRO"; then
    echo "FAIL: a plain run installs libvips-tools: $(cat "$APT_REGISTRO")"
    fallos=1
  fi
  if [ "$modo" = --tests ] && ! grep -q 'install .*libvips-tools' "$APT_REGISTRO"; then
    echo "FAIL: the test command does not install libvips-tools"
    fallos=1
  fi
done
exit $fallos
