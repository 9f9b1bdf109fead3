#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs the whole test suite:
# the Release build with all tests, then the sanitizer builds (AddressSanitizer + UBSan with the
# fuzzers, ThreadSanitizer) with the tests labelled "sanitize".
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${THUDWORK_JOBS:-$(nproc)}

packages=(build-essential cmake ninja-build pkg-config git juce-modules-source
          libgtest-dev libgmock-dev libbenchmark-dev clang-14 libclang-rt-14-dev
          xvfb xauth x11-apps x11-utils xdotool imagemagick libx11-dev python3 ccache
          libjack-jackd2-dev lv2-dev sordi liblilv-dev)
if command -v apt-get >/dev/null 2>&1; then
    sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${packages[@]}" >/dev/null
fi

# One virtual display for the editor and window tests.
xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
    for n in $(seq 91 140); do
        if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
            # -noreset: without it the server resets whenever its last client leaves, and a test
            # process connecting at that moment dies of a broken pipe.
            Xvfb ":$n" -screen 0 1600x1000x24 -nolisten tcp -noreset >/dev/null 2>&1 &
            xvfb_pid=$!
            export DISPLAY=":$n"
            break
        fi
    done
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
fi

export LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp:print_suppressions=0"
export TSAN_OPTIONS="suppressions=$root/tests/support/tsan.supp:halt_on_error=1:second_deadlock_stack=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

echo "== $(date +%T) Release build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTHUDWORK_TESTS=ON -DTHUDWORK_BENCH=ON -DTHUDWORK_TOOLS=ON >/dev/null
cmake --build build -j "$jobs"

for kind in address thread; do
    dir="build-$kind"
    if [ $kind = address ]; then target=thudwork_sanitizer_targets; label=sanitize; fuzz=ON
    else target=thudwork_tsan_targets; label=tsan; fuzz=OFF; fi
    echo "== $(date +%T) $kind sanitizer build"
    # Framework assertions are compiled in and reported through the test logger here.
    # -O1 without debug info keeps these trees quick to build; the sanitizers' reports still
    # name functions and lines through their symbolizer.
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
        -DCMAKE_CXX_FLAGS_RELEASE="-O1 -gline-tables-only -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O1 -DNDEBUG" \
        -DCMAKE_CXX_FLAGS="-DJUCE_LOG_ASSERTIONS=1" \
        -DTHUDWORK_SANITIZE=$kind -DTHUDWORK_BENCH=OFF -DTHUDWORK_TOOLS=OFF -DTHUDWORK_FUZZ=$fuzz >/dev/null
    cmake --build "$dir" -j "$jobs" --target $target
    ctest --test-dir "$dir" -L $label --output-on-failure -j "$jobs" --no-tests=ignore
done

# The fuzzers run side by side, each for a bounded time on its seed corpus; each one's summary is
# printed when all have finished, and any failure fails the run.
fuzz_seconds=${THUDWORK_FUZZ_SECONDS:-60}
fuzz_logs=$(mktemp -d)
fuzz_pids=()
echo "== $(date +%T) fuzzers for ${fuzz_seconds}s"
for fuzzer in build-address/tests/fuzz/thudwork_fuzz_*; do
    [ -x "$fuzzer" ] || continue
    name=$(basename "$fuzzer")
    corpus="build-address/fuzz-corpus/$name"
    mkdir -p "$corpus"
    cp -n "tests/fuzz/corpus/${name#thudwork_fuzz_}"/* "$corpus"/ 2>/dev/null || true
    HOME=$(mktemp -d) "$fuzzer" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=4096 \
        -print_final_stats=1 "$corpus" >"$fuzz_logs/$name.log" 2>&1 &
    fuzz_pids+=("$!:$name")
done
fuzz_failed=0
for entry in "${fuzz_pids[@]}"; do
    pid=${entry%%:*}; name=${entry#*:}
    status=0; wait "$pid" || status=$?
    echo "-- $name (exit $status)"
    tail -n 12 "$fuzz_logs/$name.log"
    [ "$status" -eq 0 ] || fuzz_failed=1
done
[ "$fuzz_failed" -eq 0 ]

echo "== $(date +%T) Release tests"
ctest --test-dir build --output-on-failure -j "$jobs"
