# Pairs each onset (times in the first file) with the first unused event (second file)
# from 30 ms before to 250 ms after it (-v before=US after=US to change); both in
# microseconds, ascending.
# Prints each pair's delay in ms on stdout, and "missed extra" counts on stderr.
BEGIN { if (before == "") before = 30000; if (after == "") after = 250000 }
FNR == NR { w[++m] = $1; next }
FNR == 1 { j = 1 }
{
    while (j <= m && w[j] < $1 - before) { j++; extra++ }
    if (j <= m && w[j] <= $1 + after) { printf "%.3f\n", (w[j] - $1) / 1000; j++ } else missed++
}
END { printf "%d %d\n", missed + 0, extra + m - j + 1 > "/dev/stderr" }
