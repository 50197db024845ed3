# What the scripts that run a private server for the tests share (sourced, not run): stopping the
# server a pid file names, and the command line `SCRIPT start|stop DIR`. The sourcing script
# defines usage, die and start, and calls private_server_main "$@" last.

# Whether process $1 still runs; a zombie nobody has reaped yet (as under a container's init that
# never waits) counts as ended.
running() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    stat=${stat##*) }
    [[ ${stat%% *} != Z ]]
}

# stop_server PIDFILE COMMAND SECONDS: ends the server whose pid the file holds with SIGTERM, and
# with SIGKILL if it is still there after SECONDS.
stop_server() {
    local pidfile=$1 command=$2 patience=$3 pid
    pid=$(cat "$pidfile" 2>/dev/null) || die "no $pidfile"
    [[ $pid =~ ^[0-9]+$ ]] || die "no pid in $pidfile"
    # Already gone, or the number now belongs to something else: nothing to stop.
    [[ $(cat "/proc/$pid/comm" 2>/dev/null) == "$command" ]] || return 0
    kill -TERM "$pid" 2>/dev/null || return 0
    local tries=0
    while running "$pid"; do
        if ((++tries > patience * 10)); then
            echo "$command $pid ignored SIGTERM for $patience s, killing it" >&2
            kill -KILL "$pid" 2>/dev/null || true
            sleep 0.2
            break
        fi
        sleep 0.1
    done
}

private_server_main() {
    (($# == 2)) || usage
    dir=$2
    case $1 in
        start) start ;;
        stop) stop ;;
        *) usage ;;
    esac
}
