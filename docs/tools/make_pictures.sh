#!/usr/bin/env bash
# Remakes docs/pictures/*.png and the recording docs/pictures/varn.gif: runs every example and
# the game headless with scripted keys, saving each run's last screen as a PNG snapshot, and
# records a paced game of Varn. Builds nothing; give it a build directory in which the examples
# and varn are built:
#   docs/tools/make_pictures.sh build/default
set -euo pipefail

if [[ $# -ne 1 ]]; then
    echo "usage: $0 BUILD_DIR" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
pictures=$(cd "$(dirname "$0")/../pictures" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)  # the runs' working directory: the images and sound examples write files there
pulse=  # the private sound server's folder, once started
cleanup() {
    [[ -n $pulse ]] && "$root/tests/sound/private_pulse.sh" stop "$pulse"
    rm -rf "$work"
}
trap cleanup EXIT

# picture NAME PROGRAM KEYS: runs PROGRAM headless, typing KEYS, and writes its snapshot as
# NAME.png. The snapshot is taken when the keys run out and the program asks for one more, so
# each script stops one key short of the program's end and the picture shows its last screen.
# A failed run leaves the old picture as it was.
picture() {
    local name=$1 program=$2 keys=$3
    if ! (cd "$work" && env -u DISPLAY KORVEX_HEADLESS=1 KORVEX_KEYS="$keys" \
            KORVEX_SNAPSHOT="$work/$name.png" timeout 20 "$program" >/dev/null 2>&1); then
        echo "$name: the run failed" >&2
        exit 1
    fi
    mv "$work/$name.png" "$pictures/$name.png"
    echo "$pictures/$name.png"
}

for example in shapes charts text animation images; do
    picture "$example" "$build/examples/example_$example" ""
done
# The sound example shows whether each sound was heard: a private sound server, as the tests use,
# hears them, and nothing reaches the speakers.
pulse=$work/pulse
"$root/tests/sound/private_pulse.sh" start "$pulse" >/dev/null
(
    # shellcheck disable=SC1091
    . "$pulse/env"
    picture sound "$build/examples/example_sound" ""
)
# The sketch pad: a square spiral, a new colour (a digit, which also stamps a star) for each side.
directions=(Right Down Left Up)
spiral=""
for ((side = 1; side <= 14; ++side)); do
    spiral+=$(((side - 1) / 2 % 8 + 2))
    for ((step = 0; step < side; ++step)); do spiral+="{${directions[(side - 1) % 4]}}"; done
done
picture keys_and_mouse "$build/examples/example_keys_and_mouse" "${spiral}Hi!"

# Varn mid-game, turn by turn: X has three on a diagonal, O two, and O's cursor is moving.
varn_keys="x"                                          # any key but Enter starts the game
varn_keys+="{Right}{Down} "                            # X at column 2, row 2
varn_keys+="{Right}{Right}{Down} "                     # O at column 3, row 2
varn_keys+="{Right}{Right}{Down}{Down} "               # X at column 3, row 3
varn_keys+="{Down}{Down} "                             # O at column 1, row 3
varn_keys+="{Right}{Right}{Right}{Down}{Down}{Down} "  # X at column 4, row 4
varn_keys+="{Right}{Down}{Down}{Down}"                 # O's cursor, not yet placed
picture varn "$build/varn" "$varn_keys"

# Varn played to a win and recorded: X takes the diagonal while O builds a row along the top.
# Each turn starts at the top-left cell; the waits pace the keys so the game can be followed, and
# KORVEX_END_AFTER leaves the win on the screen for two seconds before the run ends.
varn_game="{wait 600}x"  # any key but Enter starts the game
# turn KEY...: the cursor steps through KEYs, then the space bar places the mark.
turn() {
    local key
    for key in "$@"; do varn_game+="{wait 200}$key"; done
    varn_game+="{wait 350} "
}
turn                                                 # X at column 1, row 1
turn '{Right}'                                       # O at column 2, row 1
turn '{Right}' '{Down}'                              # X at column 2, row 2
turn '{Right}' '{Right}'                             # O at column 3, row 1
turn '{Right}' '{Right}' '{Down}' '{Down}'           # X at column 3, row 3
turn '{Right}' '{Right}' '{Right}'                   # O at column 4, row 1: three in a row
turn '{Right}' '{Right}' '{Right}' '{Down}' '{Down}' '{Down}'  # X at column 4, row 4: a win
if ! (cd "$work" && env -u DISPLAY KORVEX_HEADLESS=1 KORVEX_KEYS="$varn_game" \
        KORVEX_END_AFTER=2000 KORVEX_RECORD="$pictures/varn.gif" timeout 60 "$build/varn" \
        >/dev/null 2>&1); then
    echo "varn.gif: the run failed" >&2
    exit 1
fi
echo "$pictures/varn.gif"
