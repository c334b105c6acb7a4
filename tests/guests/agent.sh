#!/bin/sh
# The guest's side of the guest tests: runs each command the host sends on
# the console ("ID COMMAND" a line), all at once if need be, and answers in
# lines the host reads as they come: "@@o ID LINE" for its standard output,
# "@@e ID LINE" for its standard error, then "@@x ID STATUS".
# Lines without "@@" (the kernel's) are the host's to log.
arch=$1
stty -echo 2>/dev/null
d=/run/dd
mkdir -p "$d"

prefixed() {
  while IFS= read -r l || [ -n "$l" ]; do printf '@@%s %s %s\n' "$1" "$2" "$l"; done
}

run() {
  exec 3>&1
  { { sh -c "$2" </dev/null; echo $? >"$d/$1.rc"; } 2>&4 | prefixed o "$1"; } 4>&1 1>&3 | prefixed e "$1"
  printf '@@x %s %s\n' "$1" "$(cat "$d/$1.rc")"
}

echo "@@ready $arch"
while IFS= read -r line; do
  [ -n "$line" ] || continue
  run "${line%% *}" "${line#* }" &
done
