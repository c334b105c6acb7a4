# Sourced by the scripts that start the built program and the simulator:
# sets $program and $simulator, or stops and says what to build.
build=${DOZEDODUR_BUILD:-build/default}
program=$build/app/Tarnel_DozeDodur
simulator=$build/tools/receiver_sim
for f in "$program" "$simulator"; do
  if [ ! -x "$f" ]; then
    echo "$(basename "$0"): $f is missing; scripts/run.sh builds it (or: cmake --preset default && cmake --build --preset default)" >&2
    exit 1
  fi
done
