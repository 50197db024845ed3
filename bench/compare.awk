# Sets the figures of two runs of the benchmarks side by side: `awk -f bench/compare.awk
# BEFORE AFTER`, each file the output of the same benchmark. A figure is a line's first number
# after its label, where the label ends at a colon or at two spaces; of Google Benchmark's
# aggregates only the median is kept, and colour codes are ignored. Prints the figures both runs
# have, with after / before.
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
FNR == 1 { file++ }
{
    gsub(/\033\[[0-9;]*m/, "")
    if (!figure($0)) next
    if (file == 1) {
        if (!(label in before)) { order[++count] = label; before[label] = value }
    } else if (!(label in after)) {
        after[label] = value
    }
}
END {
    printf "%-44s %12s %12s %8s\n", "figure", "before", "after", "after/before"
    for (i = 1; i <= count; i++) {
        label = order[i]
        if (!(label in after)) continue
        ratio = before[label] + 0 != 0 ? sprintf("%.3f", after[label] / before[label]) : "-"
        printf "%-44s %12s %12s %8s\n", substr(label, 1, 44), before[label], after[label], ratio
    }
}
