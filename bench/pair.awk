# Pairs each onset (times in the first file) with the first unused event (second file)
# from 30 ms before to 250 ms after it; both in microseconds, ascending.
# Prints each pair's delay in ms on stdout, and "missed extra" counts on stderr.
FNR == NR { w[++m] = $1; next }
FNR == 1 { j = 1 }
{
    while (j <= m && w[j] < $1 - 30000) { j++; extra++ }
    if (j <= m && w[j] <= $1 + 250000) { printf "%.3f\n", (w[j] - $1) / 1000; j++ } else missed++
}
END { printf "%d %d\n", missed + 0, extra + m - j + 1 > "/dev/stderr" }
