# Pairs each beat (first file: "<beat> <us> <bpm>" lines of link_probe, "peers" lines skipped;
# or one "<us>" per line) with the nearest step of a desk's trace (second file), and prints
# step minus beat in ms, one per line. Beats before the first step or after the last one, and
# beats with no step within half a beat, are left out (the clock was not yet or no longer
# playing).
FNR == NR { if ($1 == "peers") next; beat[++n] = (NF >= 2 ? $2 : $1); next }
{ step[++m] = $1 }
END {
    j = 1
    for (i = 1; i <= n; ++i) {
        if (beat[i] < step[1] - 100000 || beat[i] > step[m] + 100000) continue
        while (j < m && step[j + 1] <= beat[i]) ++j
        best = step[j] - beat[i]
        if (j < m && (step[j + 1] - beat[i]) * (step[j + 1] - beat[i]) < best * best) best = step[j + 1] - beat[i]
        if (best > 200000 || best < -200000) continue
        printf "%.3f\n", best / 1000
    }
}
