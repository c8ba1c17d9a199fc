#!/usr/bin/env bash
# Compiles the regional settings the tests run under (decimal comma, Arabic and Persian digits,
# the Unicode minus sign), when the system does not have them yet. Quick when all are there.
set -euo pipefail
wanted=(es_ES fr_FR ar_EG fa_IR sv_SE)
have="$(locale -a 2>/dev/null | tr '[:upper:]' '[:lower:]')"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
for l in "${wanted[@]}"; do
  low="$(echo "$l" | tr '[:upper:]' '[:lower:]')"
  grep -qx "$low.utf8" <<<"$have" && continue
  echo "Generating locale $l.UTF-8"
  $sudo localedef -i "$l" -f UTF-8 "$l.UTF-8"
done
