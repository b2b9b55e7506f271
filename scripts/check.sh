#!/usr/bin/env bash
# The hardening checks, after scripts/test.sh's own build and tests:
#   1. a build with AddressSanitizer and UndefinedBehaviorSanitizer, and
#      every test in it (end-to-end and fault tests included; the soak
#      shorter), any sanitizer report failing the run;
#   2. a short session of the real game under valgrind's memcheck;
#   3. each libFuzzer target for a bounded time (scripts/fuzz.sh).
#
#   VANTAR_BUILD_DIR       the ordinary build (default build/), for valgrind
#   VANTAR_ASAN_BUILD_DIR  the sanitizer build (default build-asan/)
#   VANTAR_FUZZ_SECONDS    seconds per fuzz target (default 60)
#   VANTAR_CHECKS          which of "sanitize valgrind fuzz" to run (default all)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${VANTAR_BUILD_DIR:-$repo/build}
asan_build=${VANTAR_ASAN_BUILD_DIR:-$repo/build-asan}
checks=${VANTAR_CHECKS:-sanitize valgrind fuzz}
jobs=$(nproc)

# Sanitizer reports end the program with a failing status; leaks are
# reported, with suppressions only for system libraries (tests/lsan.supp).
#
# intercept_tls_get_addr=0: GCC 12's sanitizer runtime takes where a
# thread's block of a loaded library's thread-local variables begins and
# ends from the 16 bytes before it, as glibc 2.19 laid those blocks out.
# glibc now takes them from malloc, where those bytes are AddressSanitizer's
# own chunk header; in some game runs (the main thread's block of Mesa's
# libLLVM, as the heap before it happens to fall) the block is then taken to
# run from 0x149f over a hundred gigabytes, and LeakSanitizer's exit-time
# tracer crashes scanning it ("Tracer caught signal 11", no leak check at
# all). Without that guess the blocks are still scanned, as the heap blocks
# they are, which the dynamic linker allocated and still points to: memory
# held only from a loaded library's thread-local variable is not called
# leaked, and a block nothing points to still is.
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=1:intercept_tls_get_addr=0
export LSAN_OPTIONS=suppressions=$repo/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# Mesa writes its shader cache from a thread of its own, one a display
# connection; with it, LeakSanitizer's exit-time tracer crashed ("Tracer
# caught signal 11") in some game runs on two processors, never with the
# cache off. The sanitizer runs need no cache.
export MESA_SHADER_CACHE_DISABLE=true

sanitize() {
  echo "check: sanitizer build in $asan_build"
  cmake -S "$repo" -B "$asan_build" -DVANTAR_SANITIZE=ON -DVANTAR_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug >/dev/null
  cmake --build "$asan_build" -j "$jobs" >/dev/null
  echo "check: every test under the sanitizers"
  (cd "$asan_build" && ctest --output-on-failure -j "$jobs" -LE soak)
  # The soak at a fifth of its length: the sanitized simulation is slower.
  echo "check: the soak under the sanitizers"
  bash "$repo/tests/soak/soak.sh" "$asan_build/vantar-sim" "$asan_build/soak_check" 4 200000
}

memcheck() {
  command -v valgrind >/dev/null || { echo "check: valgrind not found" >&2; return 1; }
  echo "check: a short session of the game under valgrind memcheck"
  cmake --build "$build" -j "$jobs" --target vantar >/dev/null
  python3 "$repo/tests/faults/faults.py" memcheck "$build/vantar"
}

fuzz() {
  if [ -x "$repo/scripts/fuzz.sh" ]; then
    echo "check: fuzzing"
    "$repo/scripts/fuzz.sh" "${VANTAR_FUZZ_SECONDS:-60}"
  else
    echo "check: scripts/fuzz.sh not there, no fuzzing"
  fi
}

for check in $checks; do
  case $check in
    sanitize) sanitize ;;
    valgrind) memcheck ;;
    fuzz) fuzz ;;
    *) echo "check: unknown check $check" >&2; exit 2 ;;
  esac
done
echo "check: all passed"
