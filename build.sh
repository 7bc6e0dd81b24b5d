#!/usr/bin/env bash
# ./build.sh test   install what is missing, build with sanitizers, run the tests
# ./build.sh run [PROGRAM]  install what is missing, release build, start PROGRAM (ORVOSE)
# ./build.sh run3   the same, starting ORVO3SE
# ./build.sh bench  install what is missing, release build, run the benchmarks
# ./build.sh fuzz [SECONDS]  build the fuzz targets, run each for SECONDS (300)
set -euo pipefail
# The program run takes its file names relative to where it was started from.
caller=$PWD
cd "$(dirname "$0")"

# ccache keys on paths relative to this checkout and leaves the working
# directory out, so a clone in any other folder hits what earlier clones
# stored. The precompiled headers need the two pch sloppinesses; the mtime and
# ctime checks only guard against headers edited during the build.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
# The sanitizer, release and fuzz objects of a few checkouts take more than
# ccache's default 5 GB, and an evicted object is a cold compile in CI.
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-20G}

BUILD_PACKAGES=(
  cmake ninja-build ccache pkg-config g++ lld
  libcairo2-dev libpixman-1-dev libharfbuzz-dev libfreetype-dev libfontconfig-dev
  libpng-dev libjpeg62-turbo-dev libgif-dev zlib1g-dev libpcre2-dev libicu-dev
  libcurl4-openssl-dev libssl-dev
  libx11-dev libxext-dev libxfixes-dev libxrandr-dev libxrender-dev libxcursor-dev libxi-dev
  fonts-dejavu-core fonts-liberation2
)
TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev libpugixml-dev clang
  xvfb xcompmgr xdotool xclip x11-apps imagemagick libxtst-dev openbox libtag1-dev libmuparser-dev libsqlite3-dev
  liblua5.4-dev libinih-dev libfftw3-dev ffmpeg atomicparsley flac vorbis-tools opus-tools wavpack
  xdg-utils desktop-file-utils
)

install_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
}

jobs() { nproc 2>/dev/null || echo 2; }

# The build that ./build.sh run makes; ./build.sh test runs the tests in it too.
RELEASE=(-DCMAKE_BUILD_TYPE=Release -DORVO_PCH=ON -DORVO_UNITY=ON)

configure() { # <dir> <cmake args...>
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
}

# Starts an Xvfb with a 24-bit screen on a display number it finds free and
# names it in ORVO_TEST_DISPLAY for the tests of the X11 back end; it is
# stopped when the script ends. Without Xvfb those tests skip.
XVFB_PID=
start_xvfb() {
  command -v Xvfb >/dev/null || { echo "Xvfb not found: the X11 back end's tests skip"; return 0; }
  local numberfile i
  numberfile=$(mktemp)
  Xvfb -displayfd 9 -screen 0 1920x1080x24 -nolisten tcp -noreset 9>"$numberfile" >/dev/null 2>&1 &
  XVFB_PID=$!
  trap stop_xvfb EXIT
  for i in $(seq 100); do
    [ -s "$numberfile" ] && break
    sleep 0.1
  done
  if [ -s "$numberfile" ]; then
    export ORVO_TEST_DISPLAY=":$(tr -dc 0-9 <"$numberfile")"
    echo "Xvfb on display $ORVO_TEST_DISPLAY"
  else
    echo "Xvfb did not start: the X11 back end's tests skip"
  fi
  rm -f "$numberfile"
}
stop_xvfb() {
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  XVFB_PID=
}

# One fuzz target on a copy of its seed corpus, or with ORVO_FUZZ_CORPUS on
# the corpus kept there for it, which grows from run to run, and its seeds;
# prints its last lines, or its whole report and the input that broke it (as
# base64, to replay) when it found something, in one piece.
run_fuzzer() { # <target>
  local target=$1 name=${1##*/fuzz_} corpus log artifacts rc=0 f seeds=()
  artifacts=$(mktemp -d)
  log=$(mktemp)
  if [ -n "${ORVO_FUZZ_CORPUS:-}" ]; then
    corpus=$ORVO_FUZZ_CORPUS/$name
    mkdir -p "$corpus"
    [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
  else
    corpus=$(mktemp -d)
    [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$corpus/"
  fi
  # Images up to the decoders' cap (256 MB of pixels) are legal input; a
  # single allocation above 1 GB is a finding. The entropic schedule spends
  # most of the time of targets with tens of thousands of features on its
  # own bookkeeping (a skin layout ran 24 inputs a second with it, 560
  # without: docs/ci.md), so inputs are picked the plain way.
  ASAN_OPTIONS=quarantine_size_mb=64:detect_leaks=1 \
    "$target" -entropic=0 -max_total_time="${ORVO_FUZZ_SECONDS:-20}" -rss_limit_mb=4096 -malloc_limit_mb=1024 \
    -artifact_prefix="$artifacts/" "$corpus" "${seeds[@]}" \
    >"$log" 2>&1 || rc=$?
  if [ $rc -eq 0 ]; then
    printf 'Fuzzing %s\n%s\n' "$name" "$(tail -n 3 "$log")"
  else
    printf 'Fuzzing %s FAILED (%d)\n%s\n' "$name" "$rc" "$(tail -n 80 "$log")"
    for f in "$artifacts"/*; do
      [ -f "$f" ] && printf '%s, %d bytes, base64:\n%s\n' "${f##*/}" "$(stat -c %s "$f")" "$(head -c 8192 "$f" | base64 -w 0)"
    done
  fi
  [ -n "${ORVO_FUZZ_CORPUS:-}" ] || rm -rf "$corpus"
  rm -rf "$artifacts" "$log"
  return $rc
}

# Each target runs for its own fixed time, so they run side by side, one a core.
run_fuzzers() {
  command -v clang++ >/dev/null || { echo "clang not found: fuzz targets skipped"; return 0; }
  CC=clang CXX=clang++ configure build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVO_FUZZ=ON
  cmake --build build/fuzz --target fuzzers -j "$(jobs)"
  local target running=0 failed=0
  for target in build/fuzz/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    run_fuzzer "$target" &
    running=$((running + 1))
    if [ $running -ge "$(jobs)" ]; then
      wait -n || failed=1
      running=$((running - 1))
    fi
  done
  while [ $running -gt 0 ]; do
    wait -n || failed=1
    running=$((running - 1))
  done
  return $failed
}

case "${1:-}" in
  test)
    install_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    configure build/test -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" -DORVO_SANITIZE=ON -DORVO_PCH=ON -DORVO_UNITY=ON
    cmake --build build/test -j "$(jobs)"
    # The optimized libraries of ./build.sh run, with the tests linked to them:
    # the optimizer uses faults (a write through a dangling pointer, undefined
    # behaviour) that the sanitizer build lays out harmlessly. Its target
    # units_alone compiles every unit of the tests, programs and tools on its
    # own, as a plain configuration does: each must include what it uses.
    # The benchmarks are built too (not run), so ./build.sh bench keeps building.
    configure build/release "${RELEASE[@]}" -DORVO_TESTS=ON -DORVO_UNITS_ALONE=ON -DORVO_BENCH=ON
    cmake --build build/release -j "$(jobs)"
    # Locals live on the heap, so a handler still writing to the frame of a
    # returned function is reported where it happens.
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    start_xvfb
    ctest --test-dir build/test -j "$(jobs)" --output-on-failure --timeout 300
    ctest --test-dir build/release -j "$(jobs)" --output-on-failure --timeout 300
    stop_xvfb
    run_fuzzers
    ;;
  run|run3)
    install_packages "${BUILD_PACKAGES[@]}"
    configure build/release "${RELEASE[@]}" -DORVO_TESTS=OFF -DORVO_BENCH=OFF
    cmake --build build/release -j "$(jobs)"
    program=ORVOSE
    if [ "$1" = run3 ]; then
      program=ORVO3SE
    else
      case ${2:-} in ORVOSE|ORVO2SE|ORVO3SE) program=$2; shift ;; esac
    fi
    # ORVO3SE lies in a folder of its own, with its Langs/, Help/ and Profile/.
    binary=build/release/$program
    [ "$program" = ORVO3SE ] && binary=build/release/ORVO3SE/ORVO3SE
    if [ -x "$binary" ]; then
      binary=$PWD/$binary
      cd "$caller"
      exec "$binary" "${@:2}"
    fi
    echo "$program is not built yet. What exists so far: the platform layer libraries:"
    find build/release -name 'lib*.a' -printf '  %f\n' | sort
    ;;
  bench)
    install_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    # The release build of ./build.sh run, benchmarks on: its objects are
    # already built, and the benchmarks measure the libraries users run.
    configure build/release "${RELEASE[@]}" -DORVO_BENCH=ON
    cmake --build build/release --target benchmarks -j "$(jobs)"
    for b in build/release/bench/bench_*; do [ -x "$b" ] && "$b"; done
    ;;
  fuzz)
    install_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    ORVO_FUZZ_SECONDS=${2:-300} ORVO_FUZZ_CORPUS=build/fuzz-corpus run_fuzzers
    ;;
  *)
    echo "usage: $0 test|run [PROGRAM]|run3|bench|fuzz [SECONDS]" >&2
    exit 2
    ;;
esac
