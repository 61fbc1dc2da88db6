# Shared by the whole-process benchmarks here (sourced, not run): one timed run and medians.
# Needs GNU time (/usr/bin/time) for the peak memory; the caller sets $work to a scratch folder.

# One run of the command after $1: "<wall µs> <peak KB>" appended to the file $1.
one() {
    out=$1
    shift
    start=$(date +%s%N)
    /usr/bin/time -f %M -o "$work/peak" "$@" >/dev/null 2>&1 </dev/null
    end=$(date +%s%N)
    echo "$(( (end - start) / 1000 )) $(tail -n 1 "$work/peak")" >>"$out"
}

median() {  # column $2 of file $1
    cut -d' ' -f"$2" "$1" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
