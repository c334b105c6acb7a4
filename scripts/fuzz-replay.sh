#!/bin/sh
# Builds the fuzz targets (clang, libFuzzer) and, for each, replays its
# committed corpus, then fuzzes for FUZZ_SECONDS (20 by default): the packet
# target on fuzz/corpus, the sentence reader's on fuzz/sentence-corpus. The
# runs are bounded by time, not by a count, so a slow machine only tries
# fewer inputs; only a finding fails them. New inputs go to a scratch folder,
# never to a corpus; a finding's input is kept in build/fuzz-findings/ and
# named, so that it can be replayed.
set -eu
cd "$(dirname "$0")/.."
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target packet_fuzz sentence_fuzz -- -j2

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
findings=$PWD/build/fuzz-findings
mkdir -p "$findings"
for target in packet_fuzz:fuzz/corpus sentence_fuzz:fuzz/sentence-corpus; do
  fuzzer=./build/fuzz/fuzz/${target%%:*}
  corpus=${target#*:}
  echo "fuzz: replaying $corpus" >&2
  "$fuzzer" "$corpus"/*
  mkdir "$scratch/${target%%:*}"
  echo "fuzz: fuzzing ${target%%:*} for ${FUZZ_SECONDS:-20} s" >&2
  if ! "$fuzzer" -max_total_time="${FUZZ_SECONDS:-20}" -timeout=120 -rss_limit_mb=2048 -max_len=20000 \
    -artifact_prefix="$findings/${target%%:*}-" -print_final_stats=1 "$scratch/${target%%:*}" "$corpus"; then
    echo "fuzz: ${target%%:*} found a fault; its input is kept in $findings/" >&2
    echo "fuzz: replay it with $fuzzer $findings/${target%%:*}-<file>" >&2
    exit 1
  fi
done
