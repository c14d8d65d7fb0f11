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

run_suite() {  # name build-dir
    local name=$1 dir=$2 log
    log=$(mktemp)
    echo "=== $name tests ==="
    ctest --test-dir "$dir" --output-on-failure -j2 --timeout 600 2>&1 | tee "$log"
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
for config in linux asan windows; do
    echo "=== build $config ==="
    started=$SECONDS
    if ! scripts/build.sh "$config"; then
        echo "build $config failed" >&2
        status=1
        continue
    fi
    built=$SECONDS
    run_suite "$config" "build/$config"
    timings+=("$config: build $((built - started)) s, tests $((SECONDS - built)) s")
done

# The packages, made from the builds above (nothing is compiled again) and tested by
# installing them: the .deb with apt, the MSI under Wine.
echo "=== packages ==="
started=$SECONDS
if [[ -f build/linux/CMakeCache.txt && -f build/windows/CMakeCache.txt ]]; then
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

echo "=== fuzz ==="
started=$SECONDS
if ! bash fuzz/run_fuzzers.sh ${KELVORA_FUZZ_SECONDS:+"$KELVORA_FUZZ_SECONDS"}; then
    echo "fuzzing found a problem or failed to build" >&2
    status=1
fi
timings+=("fuzz: $((SECONDS - started)) s")

printf '%s\n' "${timings[@]}"

echo "total: $total_passed passed, $total_failed failed"
exit $status
