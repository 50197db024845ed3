#!/usr/bin/env bash
# Runs a private CUPS scheduler for the printing tests, so they never depend on (or disturb) the
# machine's own cupsd or /etc/cups. Everything the scheduler keeps lives under a folder the
# caller gives:
#
#   tests/cups/private_cupsd.sh start DIR   DIR new or empty; cupsd listening on DIR/cups.sock
#                                            only, with a cups-pdf queue "KorvexPDF" as its
#                                            default; writes DIR/env, to be sourced by tests
#   tests/cups/private_cupsd.sh stop DIR    stops the cupsd started in DIR
#
# DIR/env exports CUPS_SERVER (the socket) and KORVEX_CUPS_PDF_OUT, the folder cups-pdf writes
# the PDFs of this user's jobs to, named "<job title>-job_<job id>.pdf". cups-pdf itself still
# reads /etc/cups/cups-pdf.conf and keeps its log under /var/log/cups. Needs root and the cups
# and printer-driver-cups-pdf packages: cupsd runs filters as lp and the cups-pdf backend as
# root, which writes the PDF as the job's user.
set -euo pipefail
# shellcheck source=../support/private_server.sh
. "$(dirname "$0")/../support/private_server.sh"

queue=KorvexPDF
pdf_conf=/etc/cups/cups-pdf.conf

usage() {
    echo "usage: $0 start|stop DIR" >&2
    exit 2
}

die() {
    echo "private_cupsd: $*" >&2
    exit 1
}

# Says why starting failed, shows the end of the scheduler's logs and gives up.
fail() {
    echo "private_cupsd: $*" >&2
    local log
    for log in "$dir/log/error_log" "$dir/log/cupsd.out" "$dir/log/admin.out"; do
        if [[ -s $log ]]; then
            echo "--- $log (last lines)" >&2
            tail -n 30 "$log" >&2
        fi
    done
    exit 1
}

# The folder cups-pdf gives the jobs of the current user: its "Out" setting, where ${HOME} is
# the user's home from the password database (not $HOME) and ${USER} the user name.
# shellcheck disable=SC2016  # those ${...} are cups-pdf's placeholders, kept literal
pdf_out_dir() {
    local user home out
    user=$(id -un)
    home=$(getent passwd "$user" | cut -d: -f6)
    out=$(sed -n 's/^[[:space:]]*Out[[:space:]]\+//p' "$pdf_conf" | tail -n 1)
    out=${out%"${out##*[![:space:]]}"}
    [[ -n $out ]] || out='/var/spool/cups-pdf/${USER}'
    out=${out//'${HOME}'/$home}
    out=${out//'${USER}'/$user}
    echo "$out"
}

# The lpadmin arguments, one a line, that give a queue the cups-pdf driver: its PPD file where
# Debian puts it, or else the model the scheduler lists (listing takes it most of a second).
pdf_driver() {
    local ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd model
    if [[ -r $ppd ]]; then
        printf '%s\n' -P "$ppd"
        return
    fi
    model=$({ lpinfo -h "$socket" -m 2>/dev/null || true; } \
        | awk '/CUPS-PDF_opt\.ppd/ { print $1; exit }')
    [[ -n $model ]] && printf '%s\n' -m "$model"
}

start() {
    ((EUID == 0)) || die "must run as root (cupsd and the cups-pdf backend need it)"
    [[ $dir != *[[:space:]]* ]] || die "DIR may not contain spaces: $dir"
    [[ ! -e $dir || -z $(ls -A "$dir") ]] || die "$dir is not empty"
    command -v cupsd >/dev/null || die "cupsd is not installed"
    [[ -x /usr/lib/cups/backend/cups-pdf ]] || die "the cups-pdf backend is not installed"
    [[ -r $pdf_conf ]] || die "cannot read $pdf_conf"
    getent group lp >/dev/null || die "there is no lp group"

    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
    socket=$dir/cups.sock
    # Filters run as lp and open the spooled files, so lp has to get through DIR. The owners
    # and modes below are the ones cupsd insists on for its own folders.
    chmod 755 "$dir"
    mkdir -p "$dir"/{etc/ppd,etc/ssl,spool,cache,state,tmp,log}
    chown root:lp "$dir"/{etc,etc/ppd,etc/ssl,spool,cache,state,tmp}
    chmod 755 "$dir"/{etc,etc/ppd,state}
    chmod 700 "$dir/etc/ssl"
    chmod 710 "$dir/spool"
    chmod 770 "$dir/cache"
    chmod 1770 "$dir/tmp"

    cat >"$dir/etc/cups-files.conf" <<EOF
ServerRoot $dir/etc
RequestRoot $dir/spool
CacheDir $dir/cache
StateDir $dir/state
TempDir $dir/tmp
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
Printcap $dir/printcap
User lp
Group lp
SystemGroup root
FileDevice No
EOF
    # Local socket only, no browsing or web pages; any local client may see every job and
    # administer the queue, so tests need no authentication. A job that fails is aborted
    # instead of stopping the queue for the jobs after it.
    cat >"$dir/etc/cupsd.conf" <<EOF
LogLevel info
ErrorPolicy abort-job
MaxLogSize 0
Listen $socket
Browsing No
BrowseLocalProtocols none
WebInterface No
DefaultShared No
PreserveJobHistory Yes
PreserveJobFiles No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF

    cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" \
        </dev/null >"$dir/log/cupsd.out" 2>&1 &
    local pid=$!
    echo "$pid" >"$dir/cupsd.pid"

    # lpstat -r exits 0 whether or not anything answers, so look at what it says.
    local tries=0
    until [[ $(lpstat -h "$socket" -r 2>/dev/null) == "scheduler is running" ]]; do
        kill -0 "$pid" 2>/dev/null || fail "cupsd exited while starting"
        ((++tries <= 100)) || fail "cupsd did not answer on $socket within 10 s"
        sleep 0.1
    done

    local found
    local -a driver
    found=$(pdf_driver) || fail "cannot find the cups-pdf PPD"
    mapfile -t driver <<<"$found"
    {
        lpadmin -h "$socket" -p "$queue" -E -v cups-pdf:/ "${driver[@]}"
        # cups-pdf names the PDF after the job title. By default it takes the title from the
        # PostScript it is given and picks up stray bytes ("Short__F-job_3.pdf" for "Short");
        # the title the job was submitted with comes through clean.
        lpadmin -h "$socket" -p "$queue" -o TitlePref=1
        lpadmin -h "$socket" -d "$queue"
        cupsenable -h "$socket" "$queue"
        cupsaccept -h "$socket" "$queue"
    } >"$dir/log/admin.out" 2>&1 || fail "could not set up the $queue queue"

    [[ $(lpstat -h "$socket" -d 2>/dev/null) == *": $queue" ]] \
        || fail "$queue is not the default destination"
    lpstat -h "$socket" -p "$queue" 2>/dev/null | grep -q enabled || fail "$queue is not enabled"
    lpstat -h "$socket" -a "$queue" 2>/dev/null | grep -q 'accepting requests' \
        || fail "$queue is not accepting jobs"

    printf 'export CUPS_SERVER=%q\nexport KORVEX_CUPS_PDF_OUT=%q\n' \
        "$socket" "$(pdf_out_dir)" >"$dir/env"
    echo "private cupsd $pid on $socket (queue $queue)"
}

stop() { stop_server "$dir/cupsd.pid" cupsd 10; }

private_server_main "$@"
