# shellcheck shell=sh
# Sourced by the commands that build (scripts/test.sh, scripts/run.sh), from
# the clone's top folder: configure_preset PRESET configures a preset to
# compile through ccache when it is installed, with one cache for the whole
# machine outside the checkout ($DOZEDODUR_CCACHE_DIR, by default
# /var/cache/dozedodur-ccache), so that another clone on the same machine
# (CI after a developer's run) compiles little.
#
# Paths are hashed relative to the clone (base_dir) and the working folder
# not at all (hash_dir off): another clone's objects serve. The compiler and
# every flag are hashed, so the sanitizer, Windows and ARM builds never share
# an object. The precompiled test headers are cached only with the two
# sloppinesses: their macros and time stamps are not read, but the headers
# are hashed whole.
compiler_cache_launcher=""
if command -v ccache >/dev/null 2>&1; then
  compiler_cache=${DOZEDODUR_CCACHE_DIR:-/var/cache/dozedodur-ccache}
  case "$compiler_cache" in /*) ;; *) compiler_cache=$PWD/$compiler_cache ;; esac
  if mkdir -p "$compiler_cache" 2>/dev/null && [ -w "$compiler_cache" ]; then
    compiler_cache_launcher="env;CCACHE_DIR=$compiler_cache;CCACHE_BASEDIR=$PWD;CCACHE_NOHASHDIR=1"
    compiler_cache_launcher="$compiler_cache_launcher;CCACHE_SLOPPINESS=pch_defines,time_macros;ccache"
  else
    echo "$(basename "$0"): compiling without a cache: $compiler_cache cannot be written (DOZEDODUR_CCACHE_DIR can name a folder of yours)" >&2
  fi
fi

configure_preset() {  # PRESET
  if [ -n "$compiler_cache_launcher" ]; then
    cmake --preset "$1" "-DCMAKE_CXX_COMPILER_LAUNCHER=$compiler_cache_launcher"
  else
    cmake --preset "$1"
  fi
}
