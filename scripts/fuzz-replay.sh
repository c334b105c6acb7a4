#!/bin/sh
# Builds the packet fuzz target (clang, libFuzzer), replays the committed
# corpus, then fuzzes for FUZZ_SECONDS (20 by default). The run is bounded by
# time, not by a count, so a slow machine only tries fewer inputs; only a
# finding fails it. New inputs go to a scratch folder, never to the corpus.
set -eu
cd "$(dirname "$0")/.."
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target packet_fuzz -- -j2
fuzzer=./build/fuzz/fuzz/packet_fuzz
corpus=fuzz/corpus

echo "fuzz: replaying $corpus" >&2
"$fuzzer" "$corpus"/*

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
echo "fuzz: fuzzing for ${FUZZ_SECONDS:-20} s" >&2
"$fuzzer" -max_total_time="${FUZZ_SECONDS:-20}" -timeout=120 -rss_limit_mb=2048 -max_len=20000 \
  -artifact_prefix="$scratch/" -print_final_stats=1 "$scratch" "$corpus"
