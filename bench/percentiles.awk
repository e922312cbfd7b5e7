# Reads numbers sorted ascending, one per line; prints
#   n min median p95 p99 max mean
# with nearest-rank percentiles (the smallest value with at least p % at or below it).
function rank(p,   r) { r = int(p / 100 * n); if (r < p / 100 * n) r++; if (r < 1) r = 1; return v[r] }
{ v[++n] = $1; sum += $1 }
END {
    if (n == 0) { print "0 - - - - - -"; exit }
    printf "%d %.3f %.3f %.3f %.3f %.3f %.3f\n", n, v[1], rank(50), rank(95), rank(99), v[n], sum / n
}
