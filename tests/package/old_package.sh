#!/bin/sh
# Builds doze-dodur 0.1, the last single package (both programs in it), from
# its commit, for the upgrade check (check_install.sh upgrade): its sources
# in build/old-0.1, its package build/old-0.1/build/package/
# doze-dodur_0.1_amd64.deb, whose path is printed. Made once; later calls
# find it.
set -eu
cd "$(dirname "$0")/../.."
commit=78ecb7d
folder=build/old-0.1
deb=$folder/build/package/doze-dodur_0.1_amd64.deb
if [ ! -f "$deb" ]; then
  rm -rf "$folder"
  mkdir -p "$folder"
  git cat-file -e "$commit^{commit}" 2>/dev/null || { echo "old package: commit $commit is not in this clone (a shallow one?)" >&2; exit 1; }
  git archive "$commit" | tar -x -C "$folder"
  (cd "$folder" && ./scripts/package.sh >&2)
fi
echo "$deb"
