#!/usr/bin/env bash
# Checks that the platform layer's includes go only downward and that only a window system's own
# folder (and the one place that chooses the window system) names it. Usage: check_layers.sh
# [SOURCE_ROOT], the folder holding graphics/ (default: this script's checkout). Prints each
# offence and fails when there is any.
set -euo pipefail

root=$(realpath "${1:-$(dirname "$0")/../..}")
cd "$root"

# Rule 1: every quoted include, taken relative to the including file, goes to a folder that the
# including folder may use. Folders of graphics/platform, lowest first: kernel <- memory <- gdi
# <- font <- user <- dialogs and print; pictures and sound sit beside print on gdi alone; types.h
# is for all. The window systems' folders (user/x11, user/headless, user/web) are included
# only from themselves and from the chooser; the library (graphics/*.cpp, *.h) may include any
# other platform header.
grep -nH '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' \
    $(find graphics/platform -type f \( -name '*.cpp' -o -name '*.h' \) | sort) \
    $(find graphics -maxdepth 1 -type f \( -name '*.cpp' -o -name '*.h' \) | sort) |
    awk -v chooser=graphics/platform/user/window_system.cpp '
    BEGIN {
        split("kernel=kernel;memory=kernel memory;gdi=kernel memory gdi;" \
              "font=kernel memory gdi font;user=kernel memory gdi font user;" \
              "dialogs=kernel memory gdi font user dialogs;" \
              "print=kernel memory gdi font user dialogs print;" \
              "picture=kernel memory gdi picture;sound=kernel memory gdi sound", rules, ";")
        for (i in rules) {
            split(rules[i], rule, "=")
            allowed[rule[1]] = " " rule[2] " "
        }
        offences = 0
    }
    # The path with "." and ".." parts resolved.
    function normal(path,    parts, n, i, out, depth) {
        n = split(path, parts, "/")
        depth = 0
        for (i = 1; i <= n; i++) {
            if (parts[i] == "." || parts[i] == "") continue
            if (parts[i] == ".." && depth > 0 && out[depth] != "..") { depth--; continue }
            out[++depth] = parts[i]
        }
        path = ""
        for (i = 1; i <= depth; i++) path = path (i > 1 ? "/" : "") out[i]
        return path
    }
    # The folder of graphics/platform a path lies in: types for types.h, "library" for the
    # library, "outside" for anything else.
    function folder(path,    rest) {
        if (path !~ /^graphics\/platform\//)
            return path ~ /^graphics\/[^\/]+$/ ? "library" : "outside"
        rest = substr(path, length("graphics/platform/") + 1)
        return rest ~ /\// ? substr(rest, 1, index(rest, "/") - 1) : "types"
    }
    function window_system(path) {
        if (path ~ /^graphics\/platform\/user\/x11\//) return "user/x11"
        if (path ~ /^graphics\/platform\/user\/headless\//) return "user/headless"
        if (path ~ /^graphics\/platform\/user\/web\//) return "user/web"
        return ""
    }
    function offend(message) {
        print message
        offences++
    }
    {
        file = $0
        sub(/:.*/, "", file)
        line = substr($0, length(file) + 2)
        number = line
        sub(/:.*/, "", number)
        target = line
        sub(/^[^"]*"/, "", target)
        sub(/".*/, "", target)
        dir = file
        sub(/\/[^\/]*$/, "", dir)
        target = normal(dir "/" target)
        from = folder(file)
        to = folder(target)
        where = file ":" number ": "
        usable = to == "types" || index(allowed[from], " " to " ") > 0
        if (from != "library" && !usable) {
            offend(where from " includes " target ", from a layer it may not use")
            next
        }
        inside = window_system(target)
        if (inside != "" && inside != window_system(file) && file != chooser)
            offend(where "includes " target ", internal to the window system " inside)
    }
    END { exit offences > 0 }
    ' || failed=1

# Rule 2: no file of the library but a window system's own and the chooser names a particular
# window system. The public header says what the library draws on, and may.
if grep -rnE 'Headless|headless::|X11|(^|[^[:alnum:]_])x11' graphics \
    --include='*.cpp' --include='*.h' |
    grep -vE '^graphics/(include/graphics\.h|platform/user/(x11/|headless/|window_system\.cpp))' |
    sed 's/$/   <- names a window system/'; then
    failed=1
fi

if [[ -n ${failed:-} ]]; then
    echo "Layering offences above."
    exit 1
fi
echo "Includes go only downward; only the window systems name themselves."
