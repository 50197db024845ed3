#!/usr/bin/env bash
# Runs a private PulseAudio server for the sound tests, so they never play on (or depend on) the
# desktop's own sound server. Everything the server keeps lives under a folder the caller gives:
#
#   tests/sound/private_pulse.sh start DIR   DIR new or empty; the server listens on
#                                            DIR/native only and plays into a null sink; writes
#                                            DIR/env, to be sourced by tests
#   tests/sound/private_pulse.sh stop DIR    stops the server started in DIR
#
# DIR/env exports PULSE_SERVER (the socket), PULSE_COOKIE (a cookie file under DIR, so that
# clients leave $HOME alone) and KORVEX_SOUND_MONITOR, the source that records exactly what the
# null sink plays. The sink runs at 44100 Hz, 16-bit stereo, and without rewinds, which makes it
# render only 50 ms ahead: a stream that drains is done about when its last sample is due.
# Needs the pulseaudio and pulseaudio-utils packages; works for root and for other users.
set -euo pipefail
# shellcheck source=../support/private_server.sh
. "$(dirname "$0")/../support/private_server.sh"

usage() {
    echo "usage: $0 start|stop DIR" >&2
    exit 2
}

die() {
    echo "private_pulse: $*" >&2
    exit 1
}

fail() {
    echo "private_pulse: $*" >&2
    if [[ -s $dir/pulseaudio.log ]]; then
        echo "--- $dir/pulseaudio.log (last lines)" >&2
        tail -n 30 "$dir/pulseaudio.log" >&2
    fi
    exit 1
}

start() {
    command -v pulseaudio >/dev/null || die "pulseaudio is not installed"
    command -v pactl >/dev/null || die "pactl (pulseaudio-utils) is not installed"
    [[ $dir != *[[:space:]]* ]] || die "DIR may not contain spaces: $dir"
    [[ ! -e $dir || -z $(ls -A "$dir") ]] || die "$dir is not empty"
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
    chmod 700 "$dir"
    local socket=$dir/native

    # -n: no default configuration script, only the two modules named; the server keeps its
    # state, cookie and runtime files under DIR and never exits by itself.
    HOME=$dir XDG_RUNTIME_DIR=$dir XDG_CONFIG_HOME=$dir/config XDG_STATE_HOME=$dir/state \
        pulseaudio -n --daemonize=no --use-pid-file=no --exit-idle-time=-1 --disallow-exit \
        --log-target=stderr \
        -L 'module-null-sink sink_name=null rate=44100 format=s16le channels=2 norewinds=1' \
        -L "module-native-protocol-unix auth-anonymous=1 socket=$socket" \
        </dev/null >"$dir/pulseaudio.log" 2>&1 &
    local pid=$!
    echo "$pid" >"$dir/pulseaudio.pid"

    local tries=0
    until PULSE_SERVER=unix:$socket PULSE_COOKIE=$dir/cookie pactl info >/dev/null 2>&1; do
        kill -0 "$pid" 2>/dev/null || fail "pulseaudio exited while starting"
        ((++tries <= 100)) || fail "pulseaudio did not answer on $socket within 10 s"
        sleep 0.1
    done
    PULSE_SERVER=unix:$socket PULSE_COOKIE=$dir/cookie pactl list short sources 2>/dev/null \
        | grep -q 'null\.monitor' || fail "the null sink's monitor is missing"

    printf 'export PULSE_SERVER=%q\nexport PULSE_COOKIE=%q\nexport KORVEX_SOUND_MONITOR=%q\n' \
        "unix:$socket" "$dir/cookie" null.monitor >"$dir/env"
    echo "private pulseaudio $pid on $socket (sink null)"
}

stop() { stop_server "$dir/pulseaudio.pid" pulseaudio 5; }

private_server_main "$@"
