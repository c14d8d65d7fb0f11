#!/usr/bin/env bash
# Builds every configuration and runs every test: Linux, Windows (cross-built, run under
# Wine), the packages (built from those two builds and installed), Linux with
# AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzz targets. Prints the time of
# every build and test stage at the end.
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

# The builds run one after the other; each after the first runs beside the tests of the
# one before it, at a lower priority: the tests (many of them waiting on timers, the
# network lab or Wine) get the processor when they ask for it, the compiler the rest.
# A build's output is shown when it ends.
start_build() {  # name command...
    local name=$1
    shift
    (
        started=$SECONDS
        nice -n 10 "$@" >"$logs/build-$name.log" 2>&1
        echo "$? $((SECONDS - started))" >"$logs/build-$name.status"
    ) &
    build_pids[$name]=$!
}

finish_build() {  # name: waits for its build and shows it; fails when the build failed
    local name=$1 rc seconds
    wait "${build_pids[$name]}"
    echo "=== build $name ==="
    cat "$logs/build-$name.log"
    read -r rc seconds <"$logs/build-$name.status" || rc=1
    timings+=("$name: build ${seconds:-?} s")
    if [[ $rc != 0 ]]; then
        echo "build $name failed" >&2
        status=1
        return 1
    fi
}

run_timed_suite() {  # config
    local config=$1 started=$SECONDS
    run_suite "$config" "build/$config"
    timings+=("$config: tests $((SECONDS - started)) s")
}

# The packages, made from the Linux and Windows builds (nothing is compiled again) and
# tested by installing them: the .deb with apt, the MSI under Wine.
test_packages() {
    local started=$SECONDS log line
    echo "=== packages ==="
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
    timings+=("packages: $((SECONDS - started)) s")
}

start_build linux scripts/build.sh linux
finish_build linux && linux_built=1
start_build windows scripts/build.sh windows
[[ -n ${linux_built:-} ]] && run_timed_suite linux
finish_build windows && windows_built=1
start_build asan scripts/build.sh asan
[[ -n ${windows_built:-} ]] && run_timed_suite windows
if [[ -n ${linux_built:-} && -n ${windows_built:-} ]]; then
    test_packages
else
    echo "packages: a build is missing" >&2
    status=1
fi
finish_build asan && asan_built=1
start_build fuzz env KELVORA_FUZZ_BUILD_ONLY=1 bash fuzz/run_fuzzers.sh
[[ -n ${asan_built:-} ]] && run_timed_suite asan
finish_build fuzz && fuzz_built=1
echo "=== fuzz ==="
started=$SECONDS
if [[ -z ${fuzz_built:-} ]] || ! bash fuzz/run_fuzzers.sh ${KELVORA_FUZZ_SECONDS:+"$KELVORA_FUZZ_SECONDS"}; then
    echo "fuzzing found a problem or failed to build" >&2
    status=1
fi
timings+=("fuzz: run $((SECONDS - started)) s")

printf '%s\n' "${timings[@]}" "total: $SECONDS s (each build after the first ran beside the tests before it)"

echo "total: $total_passed passed, $total_failed failed"
exit $status
