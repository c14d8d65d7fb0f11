# Sourced: start_virtual_display <scratch folder> starts an Xvfb server (1280x800, 24-bit,
# no TCP) on a free display number and sets virtual_display_pid and virtual_display
# (":<n>"). The caller stops it (kill "$virtual_display_pid").
# -noreset: without it the server resets whenever its last client leaves, and a program
# that connects during the reset is refused ("could not connect to display"); tests that
# start one window after another on the same display met that under load.
start_virtual_display() {
    local scratch=$1
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$scratch/display" 2>"$scratch/xvfb.log" &
    virtual_display_pid=$!
    for _ in $(seq 100); do
        [[ -s "$scratch/display" ]] && break
        sleep 0.1
    done
    if [[ ! -s "$scratch/display" ]]; then
        echo "the virtual display (Xvfb) did not start:" >&2
        cat "$scratch/xvfb.log" >&2
        return 1
    fi
    virtual_display=":$(head -n 1 "$scratch/display")"
}
