#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (address and undefined-behaviour
# sanitizers) and runs each for a bounded time, starting from the seed
# corpora in fuzz/corpus/. Fails on any crash, leak or sanitizer report.
#
#   scripts/fuzz.sh [seconds-per-target]   (default 60)
#   VANTAR_FUZZ_DIR   build and work folder (default build-fuzz in the repo)
#   VANTAR_FUZZ_TARGETS  which targets (default "x_file bmp wav journal net_message")
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
out=${VANTAR_FUZZ_DIR:-$repo/build-fuzz}
targets=${VANTAR_FUZZ_TARGETS:-x_file bmp wav journal net_message}
cxx=${CXX_FUZZ:-clang++}
command -v "$cxx" >/dev/null || { echo "fuzz: $cxx not found (install clang and libclang-rt-14-dev)" >&2; exit 1; }
mkdir -p "$out"

flags=(-std=c++20 -g -O1 -fno-omit-frame-pointer -ffp-contract=off
       -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I "$repo")
build() {
  local target=$1
  case $target in
    x_file) "$cxx" "${flags[@]}" "$repo/fuzz/x_file_fuzz.cpp" "$repo/render/loaders/x_file.cpp" \
              "$repo/render/loaders/file_bytes.cpp" -o "$out/x_file_fuzz" ;;
    bmp)    "$cxx" "${flags[@]}" "$repo/fuzz/bmp_fuzz.cpp" "$repo/render/loaders/image_data.cpp" \
              "$repo/render/loaders/file_bytes.cpp" -o "$out/bmp_fuzz" ;;
    wav)    # shellcheck disable=SC2046
            "$cxx" "${flags[@]}" $(pkg-config --cflags sdl2 SDL2_mixer) "$repo/fuzz/wav_fuzz.cpp" "$repo/tonebox/wave_check.cpp" \
              $(pkg-config --libs sdl2 SDL2_mixer) -o "$out/wav_fuzz" ;;
    journal) "$cxx" "${flags[@]}" "$repo/fuzz/journal_fuzz.cpp" "$repo/app/journal.cpp" -o "$out/journal_fuzz" ;;
    net_message) "$cxx" "${flags[@]}" "$repo/fuzz/net_message_fuzz.cpp" "$repo/net/net_messages.cpp" \
              -o "$out/net_message_fuzz" ;;
    *) echo "fuzz: unknown target $target" >&2; return 1 ;;
  esac
}

status=0
for target in $targets; do
  echo "fuzz: building $target"
  build "$target"
  # New inputs go to a work corpus in the build folder; the seeds stay as committed.
  work="$out/corpus-$target"
  mkdir -p "$work"
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
           -artifact_prefix="$out/$target-")
  [ -f "$repo/fuzz/$target.dict" ] && options+=(-dict="$repo/fuzz/$target.dict")
  echo "fuzz: running $target for ${seconds}s"
  if ! "$out/${target}_fuzz" "${options[@]}" "$work" "$repo/fuzz/corpus/$target" >"$out/$target.log" 2>&1; then
    echo "fuzz: $target found a fault; see $out/$target.log and $out/$target-*" >&2
    tail -n 40 "$out/$target.log" >&2
    status=1
  else
    grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$out/$target.log" | sed "s/^/fuzz: $target /"
  fi
done
exit $status
