#!/usr/bin/env bash
# Builds every configuration and runs every test: Linux, Linux with AddressSanitizer and
# UndefinedBehaviorSanitizer, Windows (cross-built, run under Wine), the packages (built
# from those builds and installed) and the fuzz targets.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
total_passed=0
total_failed=0
# Many tests wait (timers, the network lab's delays, Wine starting): more run at once than
# there are cores. KELVORA_TEST_JOBS to choose.
test_jobs=${KELVORA_TEST_JOBS:-8}

run_suite() {  # name build-dir
    local name=$1 dir=$2 log
    log=$(mktemp)
    echo "=== $name tests ==="
    ctest --test-dir "$dir" --output-on-failure -j"$test_jobs" --timeout 600 2>&1 | tee "$log"
    local line passed failed
    line=$(grep -E '[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)
    if [[ -z "$line" ]]; then
        echo "$name: no test result" >&2
        status=1
    else
        failed=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$line")
        passed=$(( $(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line") - failed ))
        total_passed=$((total_passed + passed))
        total_failed=$((total_failed + failed))
        ((failed == 0)) || status=1
    fi
    rm -f "$log"
}

timings=()
logs="$root/build/logs"
mkdir -p "$logs"
declare -A build_pids

# A configuration's build runs beside the tests of the one before it, at a lower priority:
# the tests (many of them waiting on timers, the network lab or Wine) get the processor
# when they ask for it, the compiler gets the rest. Its output is shown when it ends.
start_build() {  # config
    local config=$1
    (
        started=$SECONDS
        nice -n 10 scripts/build.sh "$config" >"$logs/build-$config.log" 2>&1
        echo "$? $((SECONDS - started))" >"$logs/build-$config.status"
    ) &
    build_pids[$config]=$!
}

finish_build() {  # config: waits for its build and shows it; fails when the build failed
    local config=$1 rc seconds
    wait "${build_pids[$config]}"
    echo "=== build $config ==="
    cat "$logs/build-$config.log"
    read -r rc seconds <"$logs/build-$config.status" || rc=1
    timings+=("$config: build ${seconds:-?} s")
    if [[ $rc != 0 ]]; then
        echo "build $config failed" >&2
        status=1
        return 1
    fi
}

run_timed_suite() {  # config
    local config=$1 started=$SECONDS
    run_suite "$config" "build/$config"
    timings+=("$config: tests $((SECONDS - started)) s")
}

start_build linux
finish_build linux && linux_built=1
start_build asan
[[ -n ${linux_built:-} ]] && run_timed_suite linux
finish_build asan && asan_built=1
start_build windows
[[ -n ${asan_built:-} ]] && run_timed_suite asan
finish_build windows && windows_built=1

# The fuzz targets build beside the Windows tests and the packages; they run at the end.
(
    started=$SECONDS
    KELVORA_FUZZ_BUILD_ONLY=1 nice -n 10 bash fuzz/run_fuzzers.sh >"$logs/build-fuzz.log" 2>&1
    echo "$? $((SECONDS - started))" >"$logs/build-fuzz.status"
) &
fuzz_build_pid=$!
[[ -n ${windows_built:-} ]] && run_timed_suite windows

# The packages, made from the builds above (nothing is compiled again) and tested by
# installing them: the .deb with apt, the MSI under Wine.
echo "=== packages ==="
started=$SECONDS
if [[ -n ${linux_built:-} && -n ${windows_built:-} ]]; then
    log=$(mktemp)
    bash scripts/test-packages.sh 2>&1 | tee "$log"
    [[ ${PIPESTATUS[0]} == 0 ]] || status=1
    line=$(grep -E '^packages: [0-9]+ passed, [0-9]+ failed' "$log" | tail -n 1)
    if [[ -n "$line" ]]; then
        total_passed=$((total_passed + $(sed -E 's/^packages: ([0-9]+) passed.*/\1/' <<<"$line")))
        total_failed=$((total_failed + $(sed -E 's/.* ([0-9]+) failed.*/\1/' <<<"$line")))
    else
        total_failed=$((total_failed + 1))
    fi
    rm -f "$log"
else
    echo "packages: a build is missing" >&2
    status=1
fi
timings+=("packages: $((SECONDS - started)) s")

wait "$fuzz_build_pid"
echo "=== build fuzz ==="
cat "$logs/build-fuzz.log"
read -r fuzz_rc fuzz_seconds <"$logs/build-fuzz.status" || fuzz_rc=1
timings+=("fuzz: build ${fuzz_seconds:-?} s")
echo "=== fuzz ==="
started=$SECONDS
if [[ $fuzz_rc != 0 ]] || ! bash fuzz/run_fuzzers.sh ${KELVORA_FUZZ_SECONDS:+"$KELVORA_FUZZ_SECONDS"}; then
    echo "fuzzing found a problem or failed to build" >&2
    status=1
fi
timings+=("fuzz: run $((SECONDS - started)) s")

printf '%s\n' "${timings[@]}" "total: $SECONDS s (each build after the first ran beside the tests before it)"

echo "total: $total_passed passed, $total_failed failed"
exit $status
