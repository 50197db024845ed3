#!/usr/bin/env bash
# Builds every fuzz target (tests/fuzz/*_fuzz.cpp) with clang in build/fuzz, replays the inputs
# kept under tests/fuzz/regressions/<name>/, then fuzzes each target for the given number of
# seconds (or its minimum_seconds below, when that is longer). An input that makes a target fail
# is kept in its regressions folder, so the next run replays it; the script then exits non-zero.
#
#   tests/fuzz/run_fuzzers.sh [SECONDS]     (default 60)
#
# Relies on clang with its libFuzzer runtime (Debian: clang, libclang-rt-dev). Inputs found along
# the way grow build/fuzz/corpus/<name>/; tests/fuzz/seeds/<name>/, where present, starts it.
set -euo pipefail

seconds=${1:-60}
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${KORVEX_FUZZ_BUILD:-$root/build/fuzz}  # a build folder of its own may be given

# Targets that get nowhere in a short run, by name: the fewest seconds each is fuzzed for. The
# call sequences of api_calls search a far larger space than one file format does.
declare -A minimum_seconds=([api_calls]=120)

cmake -S "$root/tests/fuzz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" --target fuzzers -j 2

export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

failed=()
for source in "$root"/tests/fuzz/*_fuzz.cpp; do
    name=$(basename "$source" _fuzz.cpp)
    program=$build/${name}_fuzz
    regressions=$root/tests/fuzz/regressions/$name
    corpus=$build/corpus/$name
    mkdir -p "$regressions" "$corpus"

    mapfile -t kept < <(find "$regressions" -type f ! -name '.*' | sort)
    if [ ${#kept[@]} -gt 0 ]; then
        echo "== $name: replaying ${#kept[@]} kept input(s)"
        if ! "$program" "${kept[@]}"; then
            failed+=("$name (a kept input still fails)")
            continue
        fi
    fi

    duration=$seconds
    if [ "${minimum_seconds[$name]:-0}" -gt "$duration" ]; then
        duration=${minimum_seconds[$name]}
    fi
    echo "== $name: fuzzing for $duration s"
    sources=("$corpus")
    [ -d "$root/tests/fuzz/seeds/$name" ] && sources+=("$root/tests/fuzz/seeds/$name")
    if ! "$program" -max_total_time="$duration" -artifact_prefix="$regressions/" \
        -print_final_stats=1 "${sources[@]}"; then
        failed+=("$name (new input kept in tests/fuzz/regressions/$name/)")
    fi
done

if [ ${#failed[@]} -gt 0 ]; then
    printf 'fuzzing failed: %s\n' "${failed[@]}" >&2
    exit 1
fi
echo "fuzzing passed: every target ran at least $seconds s without a finding"
