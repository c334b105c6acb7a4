#!/bin/sh
# Which Debian mirror a new system is made from: the one this machine's apt
# uses (/etc/apt/sources.list and the deb822 files in sources.list.d), so
# that a local mirror or cache serves it too; DOZEDODUR_DEBIAN_MIRROR and
# DOZEDODUR_DEBIAN_SECURITY_MIRROR override it.
#   scripts/debian-mirror.sh main|security
# prints the mirror's URI, or fails saying which variable to set.
set -eu
case "${1:-}" in
main) variable=DOZEDODUR_DEBIAN_MIRROR ;;
security) variable=DOZEDODUR_DEBIAN_SECURITY_MIRROR ;;
*) echo "usage: scripts/debian-mirror.sh main|security" >&2; exit 2 ;;
esac
eval "override=\${$variable:-}"
if [ -n "$override" ]; then
  echo "$override"
  exit 0
fi

# "URI SUITE" for each binary package source, one-line and deb822 alike.
sources() {
  for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -r "$list" ] || continue
    sed -e 's/#.*//' -e 's/\[[^]]*\]//' "$list" | awk '$1 == "deb" { print $2, $3 }'
  done
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -r "$file" ] || continue
    awk '
      function flush() { if (types ~ /(^| )deb( |$)/ && enabled != "no") for (u in uris) for (s in suites) print uris[u], suites[s]
                         types = ""; enabled = ""; delete uris; delete suites }
      /^[ \t]*#/ { next }
      /^[ \t]*$/ { flush(); next }
      { key = tolower($1); sub(/:$/, "", key); $1 = "" }
      key == "types" { types = $0 }
      key == "enabled" { enabled = tolower($2) }
      key == "uris" { for (i = 2; i <= NF; i++) uris[i] = $i }
      key == "suites" { for (i = 2; i <= NF; i++) suites[i] = $i }
      END { flush() }' "$file"
  done
}

# The first network mirror whose suite is a security one (or, for main, is not).
found=$(sources | awk -v want="$1" '
  $1 !~ /^https?:\/\// { next }
  { security = ($2 ~ /-security$|\/updates$/) }
  (want == "security") == security { uri = $1; sub(/\/+$/, "", uri); print uri; exit }')
[ -n "$found" ] || { echo "debian-mirror: no Debian $1 mirror in this machine's apt sources: set $variable" >&2; exit 1; }
echo "$found"
