#!/usr/bin/env bash
# Times the program's copying (corvane-bench copy, Ctrl-C with Automatic Overwrite on)
# against cp on the same warm data, side by side in one run, each into a fresh target
# directory, and prints the ratios:
#   scripts/bench-copy.sh [SCRATCH_DIR]
# Two sets: one file of 1 GiB (budget: at most 1.1 times cp's time) and 10,000 files of
# 4 KiB (budget: at most 1.5 times `cp -r`'s time). The data is made in SCRATCH_DIR
# (default: a new folder under ${TMPDIR:-/tmp}) and removed at the end. Each time is the
# fastest of three runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bench=$root/build/release/corvane-bench
"$root/scripts/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DCORVANE_TESTS=OFF >/dev/null

scratch=$(mktemp -d "${1:-${TMPDIR:-/tmp}}/corvane-bench-copy-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/big" "$scratch/small"
head -c $((1 << 30)) /dev/urandom >"$scratch/big/one.bin"
head -c $((10000 * 4096)) /dev/urandom | split -a 5 -d -b 4096 - "$scratch/small/f"
cat "$scratch/big/one.bin" "$scratch/small/"* >/dev/null  # warm the page cache

seconds_of() {  # runs the command, prints its wall-clock seconds
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    awk -v t="$(((end - start) / 1000))" 'BEGIN { printf "%.3f", t / 1e6 }'
}
fresh() {
    rm -rf "$scratch/to"
    mkdir "$scratch/to"
    sync
}
best_of_three() {  # KIND SET
    local best= s
    for _ in 1 2 3; do
        fresh
        if [[ $1 == cp ]]; then
            if [[ $2 == big ]]; then
                s=$(seconds_of cp "$scratch/big/one.bin" "$scratch/to/")
            else
                s=$(seconds_of cp -r "$scratch/small" "$scratch/to/")
            fi
        else
            local source=$scratch/small line
            [[ $2 == big ]] && source=$scratch/big/one.bin
            line=$("$bench" copy "$source" "$scratch/to")
            echo "$line" >&2
            s=${line##*seconds=}
        fi
        best=$(awk -v s="$s" -v b="$best" 'BEGIN { if (b == "" || s < b) print s; else print b }')
    done
    echo "$best"
}

status=0
printf '%-22s %10s %10s %7s %7s\n' set corvane_s cp_s ratio budget
for set in big small; do
    ours=$(best_of_three corvane "$set")
    theirs=$(best_of_three cp "$set")
    budget=1.5
    label="10000 files of 4 KiB"
    [[ $set == big ]] && { budget=1.1; label="one file of 1 GiB"; }
    ratio=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
    verdict=ok
    awk -v r="$ratio" -v m="$budget" 'BEGIN { exit !(r > m) }' && { verdict=OVER; status=1; }
    printf '%-22s %10s %10s %7s %7s %s\n' "$label" "$ours" "$theirs" "$ratio" "$budget" "$verdict"
done
exit $status
