#!/usr/bin/env bash
# Checks the floors of the house: a folder includes headers of its own floor or the floors below
# only, and the main window (frmMain) is named in app/ alone. Prints each breach; exits 1 on any.
set -euo pipefail
cd "$(dirname "$0")/.."

# The folders each folder may include from (its own and the floors below).
declare -A allowed=(
  [engine]="engine"
  [platform]="platform"
  [services]="services engine platform"
  [map]="map services engine platform"
  [views3d]="views3d map services engine platform"
  [planners]="planners map services engine platform"
  [calculators]="calculators map services engine platform"
  [app]="app views3d planners calculators map services engine platform"
)
all="engine platform services map views3d planners calculators app"
fail=0
for dir in $all; do
  [ -d "$dir" ] || continue
  while IFS=: read -r file line include; do
    target=${include%%/*}
    case " $all " in *" $target "*) ;; *) continue ;; esac
    case " ${allowed[$dir]} " in
      *" $target "*) ;;
      *) echo "$file:$line: $dir/ includes $include (a higher or sibling floor)"; fail=1 ;;
    esac
  done < <(grep -Hno '#include "[^"]*"' -r "$dir" --include='*.cpp' --include='*.h' |
           sed 's/#include "\(.*\)"/\1/')
done
if hits=$(grep -rn 'frmMain' --include='*.cpp' --include='*.h' engine platform services map views3d planners calculators 2>/dev/null); then
  echo "$hits" | sed 's/$/   (frmMain outside app\/)/'
  fail=1
fi
[ $fail -eq 0 ] && echo "Floors: every include points down."
exit $fail
