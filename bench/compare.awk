# Sets the figures of runs of the benchmarks before and after side by side: `awk -f
# bench/compare.awk BEFORE AFTER [BEFORE AFTER ...]`, each file the output of the same benchmark,
# the runs alternating when there are several rounds. A figure is a line's first number after its
# label, where the label ends at a colon or at two spaces; of Google Benchmark's aggregates only
# the median is kept, and colour codes are ignored. Prints the figures every run has: the median
# before, the median after, and the median over the rounds of each round's after / before (with
# the lowest and highest of those when there are several rounds). A round's ratio sets two runs
# made a few seconds apart against each other, which the machine's drift from minute to minute
# moves far less than the runs themselves.
function figure(line) {
    if (line ~ /_(mean|stddev|cv)[ \t]/) return 0
    if (match(line, /^[ \t]*[^ \t:]+([ \t][^ \t:]+)*(:[ \t]*|[ \t][ \t]+)[-+]?[0-9][0-9.]*/)) {
        label = substr(line, 1, RLENGTH)
        sub(/[-+]?[0-9][0-9.]*$/, "", label)
        value = substr(line, length(label) + 1, RLENGTH - length(label))
        sub(/^[ \t]+/, "", label)
        sub(/[ \t:]+$/, "", label)
        sub(/_median$/, "", label)
        return 1
    }
    return 0
}
# The median of list[1..n], sorted in place.
function median(list, n,    i, j, v) {
    for (i = 2; i <= n; i++) {
        v = list[i]
        for (j = i - 1; j >= 1 && list[j] > v; j--) list[j + 1] = list[j]
        list[j + 1] = v
    }
    return n % 2 ? list[(n + 1) / 2] : (list[n / 2] + list[n / 2 + 1]) / 2
}
# A median of several runs, to as many digits as the runs' own figures carry.
function shown(v) {
    return sprintf(v >= 100 || v <= -100 ? "%.1f" : "%.4g", v)
}
FNR == 1 { file++ }
{
    gsub(/\033\[[0-9;]*m/, "")
    if (!figure($0)) next
    if ((label, file) in value_of) next  # a label's first figure in a file is the one compared
    value_of[label, file] = value
    if (file == 1) order[++count] = label
}
END {
    rounds = int(file / 2)
    heading = rounds > 1 ? sprintf("  (lowest, highest of %d rounds)", rounds) : ""
    printf "%-44s %12s %12s %8s%s\n", "figure", "before", "after", "after/before", heading
    for (i = 1; i <= count; i++) {
        label = order[i]
        complete = 1
        for (f = 1; f <= 2 * rounds; f++) if (!((label, f) in value_of)) complete = 0
        if (!complete) continue
        split("", befores); split("", afters); split("", ratios)
        ratioCount = 0
        for (r = 1; r <= rounds; r++) {
            befores[r] = value_of[label, 2 * r - 1] + 0
            afters[r] = value_of[label, 2 * r] + 0
            if (befores[r] != 0) ratios[++ratioCount] = afters[r] / befores[r]
        }
        ratio = ratioCount == rounds ? sprintf("%.3f", median(ratios, ratioCount)) : "-"
        spread = ""
        if (ratioCount == rounds && rounds > 1)
            spread = sprintf("  (%.3f, %.3f)", ratios[1], ratios[rounds])
        before = rounds > 1 ? shown(median(befores, rounds)) : value_of[label, 1]
        after = rounds > 1 ? shown(median(afters, rounds)) : value_of[label, 2]
        printf "%-44s %12s %12s %8s%s\n", substr(label, 1, 44), before, after, ratio, spread
    }
}
