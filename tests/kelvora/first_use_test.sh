#!/usr/bin/env bash
# kelvora as a new user first meets it, in an empty working folder:
#   1. with no display at all: one plain line saying so, status 1, no crash;
#   2. with no configuration file (no kelvora.ini, no KELVORA_INI_PATH) and logging
#      variables left over in the environment: it starts (offscreen) and ends with
#      status 0; standard error says the file failed to load, that the built-in defaults
#      are in use (so no keys are redacted), and where it logs; the log is kelvora.log in
#      the working folder, text lines at level info, with a "config_error" warning naming
#      the file, the error and that no keys are redacted.
# Usage: first_use_test.sh <kelvora>
set -euo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
status=0
failed() {
    echo "FAILED: $*"
    status=1
}
stamp='[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}'
text_head='^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:.]+Z level=(info|warn) service=kelvora request_id=[0-9a-f-]{36} event='
unset KELVORA_INI_PATH PROGRAMDATA LOCALAPPDATA USERPROFILE LOG_FILE_PATH LOG_INCLUDE_STACKTRACE LOG_REDACT_KEYS

echo "--- no display"
code=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" >out 2>err || code=$?
cat err
[[ $code == 1 ]] || failed "exit status $code, expected 1"
grep -Eqx "$stamp no display found: set DISPLAY or WAYLAND_DISPLAY, or QT_QPA_PLATFORM=offscreen" err ||
    failed "no plain no-display line"
[[ $(wc -l <err) == 1 && ! -s out ]] || failed "more output than the one line"
[[ ! -e kelvora.log ]] || failed "a log file was made before the display check"

echo "--- no configuration file"
code=0
LOG_LEVEL=debug LOG_FORMAT=json LOG_OUTPUT=stdout QT_QPA_PLATFORM=offscreen KELVORA_QUIT_AFTER_SHOW=1 \
    "$program" >out 2>err || code=$?
cat err
[[ $code == 0 ]] || failed "exit status $code, expected 0"
[[ ! -s out ]] || failed "standard output is not empty: $(head -n 3 out)"
mapfile -t lines <err
[[ ${#lines[@]} == 3 ]] || failed "expected three lines on standard error, got ${#lines[@]}"
[[ "${lines[0]:-}" =~ ^$stamp\ failed\ to\ load\ config:\ .*kelvora\.ini ]] ||
    failed "first line: '${lines[0]:-}'"
[[ "${lines[1]:-}" =~ ^$stamp\ using\ the\ built-in\ defaults\;\ no\ keys\ are\ redacted$ ]] ||
    failed "second line: '${lines[1]:-}'"
[[ "${lines[2]:-}" =~ ^$stamp\ Logging\ to:\ kelvora\.log$ ]] || failed "third line: '${lines[2]:-}'"

[[ -s kelvora.log ]] || { failed "no kelvora.log in the working folder"; exit 1; }
echo "kelvora.log:"
cat kelvora.log
if grep -Evq "$text_head" kelvora.log; then
    failed "a log line is not a text line at level info or warn: $(grep -Ev "$text_head" kelvora.log | head -n 1)"
fi
grep -Eq "${text_head}config_error( |$)" kelvora.log || failed "no config_error warning"
config_error=$(grep -E "event=config_error" kelvora.log || true)
[[ "$config_error" == *' level=warn '* && "$config_error" == *' file="kelvora.ini"'* &&
    "$config_error" =~ \ error=\".*kelvora\.ini.*\" &&
    "$config_error" == *' redaction="no keys are redacted"'* ]] || failed "config_error record: $config_error"
grep -Eq "${text_head}app_start message=\"Kelvora starting UI\"$" kelvora.log || failed "no app_start text line"
[[ $(grep -c . kelvora.log) == $(grep -c 'event=' kelvora.log) ]] || failed "stray lines in the log"
exit $status
