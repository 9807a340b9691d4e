#!/usr/bin/env bash
# First frame and memory of zelkor9 (with the emulated mouse) side by side with Piper and a
# bare GTK3 window of the same size, all on one private Xvfb and measured the same way: from
# the spawn until the program's first top-level window is mapped and viewable, then VmRSS and
# VmHWM from /proc/PID/status, then SIGTERM. Map events come from an X client watching the
# root window (xev), so there is no polling: the resolution is well under a millisecond and
# the watcher takes no CPU from the program being measured.
#
# usage: bench/first-frame.sh [-n RUNS] [-b BUILD_DIR]
#   RUNS       rounds, each starting every program once (default 5); the table shows medians
#   BUILD_DIR  the build tree holding bin/zelkor9 (default: build/ beside this folder)
# Needs Xvfb, xev, xdotool. A tool to run by hand; not part of the test suite.
set -euo pipefail

runs=5
build="$(cd "$(dirname "$0")/.." && pwd)/build"
while getopts "n:b:h" opt; do
    case "$opt" in
    n) runs="$OPTARG" ;;
    b) build="$OPTARG" ;;
    *)
        sed -n '2,13p' "$0"
        exit 2
        ;;
    esac
done
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || {
    echo "first-frame: RUNS must be a positive number" >&2
    exit 2
}

zelkor9="$build/bin/zelkor9"
minimal="$build/bin/bench_minimal_gtk_window"
for tool in Xvfb xev xdotool stdbuf; do
    command -v "$tool" >/dev/null || {
        echo "first-frame: $tool is missing" >&2
        exit 1
    }
done
for program in "$zelkor9" "$minimal"; do
    [[ -x "$program" ]] || {
        echo "first-frame: $program is missing (build it first)" >&2
        exit 1
    }
done

work="$(mktemp -d /tmp/zelkor9-first-frame-XXXXXX)"
xvfb_pid=""
watch_pid=""
cleanup() {
    if [[ -n "$watch_pid" ]]; then kill "$watch_pid" 2>/dev/null || true; fi
    if [[ -n "$xvfb_pid" ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number to fd 3.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 200); do
    [[ -s "$work/display" ]] && break
    sleep 0.02
done
[[ -s "$work/display" ]] || {
    echo "first-frame: Xvfb did not start" >&2
    exit 1
}
DISPLAY=":$(head -n1 "$work/display")"
export DISPLAY

# The watcher prints every map of a child of the root window as it happens.
coproc WATCH { exec stdbuf -oL xev -root -event substructure; }
# shellcheck disable=SC2153 # bash names the coprocess pid after the coprocess
watch_pid=$WATCH_PID
watch_fd=${WATCH[0]}
sleep 0.3 # let xev select its events before the first program starts

now_us() { echo "${EPOCHREALTIME/./}"; }

median() { sort -n | awk '{v[NR] = $1} END {
    if (NR == 0) { print "-"; exit }
    if (NR % 2) { print v[(NR + 1) / 2] } else { print (v[NR / 2] + v[NR / 2 + 1]) / 2 } }'; }

status_kib() { awk -v key="$1:" '$1 == key {print $2}' "/proc/$2/status" 2>/dev/null || true; }

end_program() {
    local pid=$1
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 150); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.02
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

# One run: spawn "$@" with a private runtime folder, wait for its first mapped, viewable
# top-level window; append "ms rss_kib hwm_kib" to $results. Returns 1 on a timeout.
measure() {
    local label=$1 results=$2
    shift 2
    local runtime line window start pid deadline
    runtime="$(mktemp -d "$work/runtime-XXXXXX")"
    chmod 700 "$runtime"
    # Forget maps left over from the previous program.
    while read -r -t 0.05 -u "$watch_fd" line; do :; done

    start=$(now_us)
    XDG_RUNTIME_DIR="$runtime" "$@" >>"$work/$label.out" 2>&1 &
    pid=$!
    deadline=$((start + 30000000))
    while (($(now_us) < deadline)); do
        if ! read -r -t 1 -u "$watch_fd" line; then
            kill -0 "$pid" 2>/dev/null || break
            continue
        fi
        [[ "$line" == MapNotify* ]] || continue
        read -r -t 1 -u "$watch_fd" line || continue
        [[ "$line" =~ window\ (0x[0-9a-f]+),\ override\ NO ]] || continue
        local mapped rss hwm
        mapped=$(now_us)
        rss=$(status_kib VmRSS "$pid")
        hwm=$(status_kib VmHWM "$pid")
        window=$((BASH_REMATCH[1]))
        # A map from another client (none is expected) does not count.
        if xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -qx "$window"; then
            # The peak again a second later, once the first frames have been painted.
            sleep 1
            echo "$(((mapped - start) / 1000)).$(((mapped - start) % 1000 / 100)) $rss $hwm" \
                "$(status_kib VmHWM "$pid")" >>"$results"
            if [[ ! -s "$work/$label.window" ]]; then
                echo "$(xdotool getwindowname "$window") $(xdotool getwindowgeometry "$window" |
                    awk '/Geometry/ {print $2}')" >"$work/$label.window"
            fi
            end_program "$pid"
            rm -rf "$runtime"
            return 0
        fi
    done
    end_program "$pid"
    rm -rf "$runtime"
    echo "first-frame: $label ended or showed no window within 30 s" \
        "(its output: $work/$label.out)" >&2
    return 1
}

add_row() {
    local label=$1 results=$2
    if [[ ! -s "$results" ]]; then
        rows+=("$(printf '%-30s %9s %9s %9s %9s' "$label" - - - -)")
        return
    fi
    local ms rss hwm later
    ms=$(awk '{print $1}' "$results" | median)
    rss=$(awk '{printf "%.1f\n", $2 / 1024}' "$results" | median)
    hwm=$(awk '{printf "%.1f\n", $3 / 1024}' "$results" | median)
    later=$(awk '{printf "%.1f\n", $4 / 1024}' "$results" | median)
    rows+=("$(printf '%-30s %9s %9s %9s %9s' "$label" "$ms" "$rss" "$hwm" "$later")")
}

# One run of the program named by a label; the rounds below take every program in turn, so
# that a change in the machine's load during the script falls on all of them alike.
run_one() {
    local label=$1 results=$2
    case "$label" in
    minimal-gtk3) measure "$label" "$results" "$minimal" ;;
    zelkor9) measure "$label" "$results" zelkor9_run ;;
    zelkor9-later-start) measure "$label" "$results" zelkor9_again_run ;;
    piper) measure "$label" "$results" /usr/bin/piper ;;
    # For reference: the bare window without GDK's OpenGL probe, as zelkor9 runs.
    minimal-gtk3-GDK_GL=disable) GDK_GL=disable measure "$label" "$results" "$minimal" ;;
    esac
}

# A first start: a data folder of its own, which the program seeds.
zelkor9_run() {
    local data
    data="$(mktemp -d "$work/data-XXXXXX")"
    exec "$zelkor9" --virtual-mouse --data-dir "$data" "$@"
}

# A later start: the data folder the warm-up run seeded, so no first-run copying and writing.
zelkor9_again_run() {
    mkdir -p "$work/data-kept"
    exec "$zelkor9" --virtual-mouse --data-dir "$work/data-kept" "$@"
}

# zelkor9's own figure, from its main() to its first frame.
own="$work/timing"
: >"$own"
zelkor9_timing() {
    local runtime
    runtime="$(mktemp -d "$work/runtime-XXXXXX")"
    chmod 700 "$runtime"
    XDG_RUNTIME_DIR="$runtime" timeout 30 "$zelkor9" --virtual-mouse \
        --data-dir "$(mktemp -d "$work/data-XXXXXX")" --timing --quit-after 1500 |
        sed -n 's/^first frame after \([0-9]*\) ms, resident memory \([0-9]*\) KiB$/\1 \2/p' \
            >>"$own" || true
}

labels=(minimal-gtk3 zelkor9 zelkor9-later-start piper minimal-gtk3-GDK_GL=disable)
if [[ ! -x /usr/bin/piper ]]; then
    labels=(minimal-gtk3 zelkor9 zelkor9-later-start minimal-gtk3-GDK_GL=disable)
fi
echo "display $DISPLAY, $runs rounds (after one uncounted warm-up round)"
for label in "${labels[@]}"; do
    : >"$work/$label.results"
    run_one "$label" "$work/warm-up" || true
done
for ((i = 0; i < runs; ++i)); do
    for label in "${labels[@]}"; do
        run_one "$label" "$work/$label.results" || true
    done
    zelkor9_timing
done
rows=()
for label in "${labels[@]}"; do
    add_row "$label" "$work/$label.results"
done
if [[ ! -x /usr/bin/piper ]]; then
    rows+=("$(printf '%-30s %s' piper "skipped: /usr/bin/piper is not installed")")
fi

echo
echo "medians; first = spawn to window mapped (ms); RSS, peak = VmRSS, VmHWM then (MiB);"
echo "peak+1s = VmHWM one second later"
printf '%-30s %9s %9s %9s %9s\n' program first RSS peak peak+1s
printf '%s\n' "${rows[@]}"
echo
if [[ -s "$own" ]]; then
    printf 'zelkor9 --timing (in-process, from main): first frame %s ms, RSS %s MiB\n' \
        "$(awk '{print $1}' "$own" | median)" \
        "$(awk '{printf "%.1f\n", $2 / 1024}' "$own" | median)"
fi
echo
echo "windows measured (title, size):"
for label in minimal-gtk3 zelkor9 piper; do
    [[ -s "$work/$label.window" ]] && printf '  %-14s %s\n' "$label" "$(cat "$work/$label.window")"
done
if [[ -s "$work/piper.out" ]]; then
    echo "piper said (first lines):"
    sort -u "$work/piper.out" | head -n 5 | sed 's/^/  /'
fi
