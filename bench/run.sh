#!/usr/bin/env bash
# Builds the programs in release mode and runs the benchmarks, writing docs/benchmarks/RESULTS.md:
#   bench/run.sh [SECTION...]
# With section numbers (1 to 7) only those run and only their parts of RESULTS.md are
# replaced; e.g. `bench/run.sh 3` measures the music-to-light latency alone in about 20 minutes.
# Starts what it needs itself (virtual display, private runtime directory, session bus,
# headless sound server with a null sink) and stops all of it afterwards.
set -euo pipefail
# shellcheck source=SCRIPTDIR/common.sh
. "$(dirname "$0")/common.sh"
# The real set is also rendered with these (install-deps --bench installs them).
other_fonts=(/usr/share/sounds/sf2/TimGM6mb.sf2 /usr/share/sounds/sf3/MuseScore_General_Lite.sf3)
# font_set NAME: where the real set rendered with that font (its base name) lies.
font_set() { echo "$realset-fonts/$1"; }

if [ "${1:-}" != "--measure" ]; then
    for section in "$@"; do
        case $section in
        [1-7]) ;;
        *) echo "usage: bench/run.sh [SECTION...], sections 1 to 7" >&2; exit 2 ;;
        esac
    done
    ZRV_BENCH_SECTIONS=$(printf '%s\n' "${@:-1 2 3 4 5 6 7}" | tr ' ' '\n' | sort -un | paste -sd ' ')
    export ZRV_BENCH_SECTIONS
    bench_build zrvdesk zrvbeat vishost vis_ketra desk_tick_bench \
        track_gen detect_beats beat_score zrv_pa_probe midi_kicks zrvfollow track_beats
    realset=${ZRV_REALSET:-$build/realset}
    # The real set is for sections 3, 6 and 7 only; its held-out songs for section 7.
    if [ ! -f "$realset/tracks.txt" ] && [[ $ZRV_BENCH_SECTIONS =~ [367] ]]; then
        "$eval_dir/realset.sh" "$realset" "$build/bin/midi_kicks"
    fi
    if [ ! -f "$realset-held-out/tracks.txt" ] && [[ $ZRV_BENCH_SECTIONS =~ 7 ]]; then
        "$eval_dir/realset.sh" --held-out "$realset-held-out" "$build/bin/midi_kicks"
    fi
    # Section 7's offline ceilings, essentia.js from npm, live in the bench's own folder.
    if [ ! -d "$eval_dir/essentia/node_modules/essentia.js" ] && [[ $ZRV_BENCH_SECTIONS =~ 7 ]]; then
        (cd "$eval_dir/essentia" && npm install --no-audit --no-fund)
    fi
    # Section 6 also scores the same songs through two other sound fonts (other drum kits).
    if [[ $ZRV_BENCH_SECTIONS =~ 6 ]]; then
        for font in "${other_fonts[@]}"; do
            dir=$(font_set "$(basename "${font%.*}")")
            [ -f "$dir/tracks.txt" ] || "$eval_dir/realset.sh" --font "$font" "$dir" "$build/bin/midi_kicks"
        done
    fi
    # The sound server, session bus and runtime directory come from the test runner; the
    # system bus with RealtimeKit, where none runs, from with-rtkit.sh.
    exec "$root/scripts/with-test-services.sh" "$root/scripts/with-rtkit.sh" "$0" --measure
fi

# ---- inside the private environment -------------------------------------------------------
sections=${ZRV_BENCH_SECTIONS:-1 2 3 4 5 6 7}
want() { [[ " $sections " == *" $1 "* ]]; }
# When, and how busy the shared machine was then.
now_utc() { date -u '+%Y-%m-%d %H:%M UTC'; }
load() { cut -d' ' -f1-3 /proc/loadavg; }
realset=${ZRV_REALSET:-$build/realset}
follow=${ZRV_FOLLOW:-$bin/zrvfollow}
[ -x "$follow" ] || follow=""
bench_scratch bench
out=$work/sections
mkdir -p "$out" "$work/tracks"
start_virtual_display "$work/xvfb.log"

# ---- the desk, driven through its window (common.sh), and vishost's -------------------------
host_pid=""
audio_mode_3() { for _ in 1 2 3; do click 430 220; done; sleep 0.3; }

# CPU time (user + system, clock ticks) and resident set of a process.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
# Samples a process for the given seconds: prints "cpu% rss_mean_MiB rss_max_MiB".
measure_cost() {
    local pid=$1 seconds=$2 hz start end t0 t1 rss=()
    hz=$(getconf CLK_TCK)
    start=$(cpu_ticks "$pid"); t0=$(date +%s%N)
    for _ in $(seq "$seconds"); do sleep 1; rss+=("$(rss_kib "$pid")"); done
    end=$(cpu_ticks "$pid"); t1=$(date +%s%N)
    printf '%s\n' "${rss[@]}" | awk -v used=$((end - start)) -v hz="$hz" -v ns=$((t1 - t0)) '
        { sum += $1; if ($1 > max) max = $1 }
        END { printf "%.2f %.1f %.1f\n", 100 * used / hz / (ns / 1e9), sum / NR / 1024, max / 1024 }'
}

# CPU ticks per thread name ("name ticks" lines, threads of one name summed).
thread_ticks() {
    for t in /proc/"$1"/task/*; do
        printf '%s %s\n' "$(tr ' ' '_' <"$t/comm")" "$(sed 's/.*) //' "$t/stat" | awk '{ print $12 + $13 }')"
    done | awk '{ s[$1] += $2 } END { for (n in s) print n, s[n] }'
}

# Table rows "| thread | % of one core |" from thread_ticks before and after a 30 s sample.
thread_rows() {
    awk -v hz="$(getconf CLK_TCK)" 'FNR == NR { before[$1] = $2; next }
        { d = $2 - before[$1]; if (d > 0) printf "| %s | %.2f |\n", $1, 100 * d / hz / 30 }' \
        "$1" "$2" | sort -t'|' -k3 -rn
}

# ---- 1. step timing -------------------------------------------------------------------------
# About 8 s per level, at least 20 steps; with what the desk said about its step timer.
step_timing() { # label
    step_run "$1" 8000 20 --verbose
    grep -m 1 "the step timer runs" "$work/desk.out" | sed 's/^zrvdesk: //' >"$work/steps-$1.sched" || true
}
step_table() { # label
    local f=$work/steps-$1.periods
    echo "| level | interval (ms) | steps | median period (ms) | median error (ms) | p99 deviation (ms) | max deviation (ms) |"
    echo "|---|---|---|---|---|---|---|"
    for level in 1 2 3 4 5 6 7 8 9; do
        local iv=${intervals[$level]} med dev
        med=$(awk -v l="$level" '$1 == l { print $2 }' "$f" | stats)
        dev=$(awk -v l="$level" -v iv="$iv" '$1 == l { d = $2 - iv; print d < 0 ? -d : d }' "$f" | stats)
        echo "$level $iv $med $dev" | awk '{ printf "| %s | %s | %s | %.3f | %+.3f | %.3f | %.3f |\n", $1, $2, $3, $5, $5 - $2, $13, $14 }'
    done
    local all
    all=$(awk -v ivs="${intervals[*]}" 'BEGIN { split(ivs, iv, " ") } { d = $2 - iv[$1 + 1]; print d < 0 ? -d : d }' "$f" | stats)
    echo "$all" | awk '{ printf "| all | | %s | | | %.3f | %.3f |\n", $1, $5, $6 }'
}
# The other core kept busy, for the loaded runs of 1 and 2.
hog=""
start_hog() {
    [ -z "$hog" ] || return 0
    stress-ng --cpu 1 --taskset 1 --timeout 600 --quiet &
    hog=$!
    pids+=("$hog")
    sleep 1
}
stop_hog() {
    [ -n "$hog" ] || return 0
    kill -TERM "$hog" 2>/dev/null || true
    wait "$hog" 2>/dev/null || true
    hog=""
}
# A section not asked for is skipped (the blocks below are left unindented).
if want 1; then
log "1. step timing, idle"
step_timing idle
log "1. step timing, the other core loaded"
start_hog
step_timing loaded
tick_cost=$("$bin/desk_tick_bench" --benchmark_min_time=0.3 --benchmark_format=csv 2>/dev/null |
    awk -F, '/BM_zrvTimerTimer/ { printf "%.0f", $3 }')
{
    echo "## 1. Step timing"
    echo
    echo "Method: \`zrvdesk --output trace:FILE\` on the virtual display; the speed level is set by clicking"
    echo "the keypad (Button1, then a digit) with xdotool, and each level runs a fixed number of steps"
    echo "(8 s worth, at least 20). A step period is the difference of two successive trace timestamps"
    echo "(CLOCK_MONOTONIC); error = period - table interval, deviation = |error|; the first two steps after"
    echo "a level change are dropped. The loaded run keeps CPU 1 busy with \`stress-ng --cpu 1 --taskset 1\`."
    echo "Goal: median error under 0.3 ms at every level; p99 deviation under 1 ms under load."
    echo "The desk said: $(cat "$work/steps-idle.sched")"
    echo
    echo "### Idle"
    echo
    step_table idle
    echo
    echo "### Other core fully loaded"
    echo
    step_table loaded
    echo
    echo "One tick of the step engine (google benchmark \`desk_tick_bench\`, output \`none\`): ${tick_cost} ns,"
    echo "which the timer adds to every period by design (period = interval + tick)."
    echo
} >"$out/1.md"
fi

# ---- 2. beat link latency -------------------------------------------------------------------
link_run() { # label
    local trace=$work/link-$1.trace before
    start_desk --output "trace:$trace"
    audio_mode_3
    before=$(lines "$trace")
    "$bin/zrvbeat" --count 1000 --interval 10 --print-time >"$work/link-$1.sent"
    wait_for "the last step" has_lines "$trace" $((before + 1000))
    stop_desk
    # The n-th beat after mode 3 makes the n-th step; the close adds one more write of 0.
    tail -n +$((before + 1)) "$trace" | head -n 1000 | awk '{ print $1 }' |
        paste - "$work/link-$1.sent" | awk '{ print ($1 - $2) / 1000 }' | stats
}
if want 2; then
log "2. beat link latency"
start_hog
link_loaded=$(link_run loaded)
stop_hog
link_idle=$(link_run idle)
{
    echo "## 2. Beat link latency"
    echo
    echo "Method: a fresh \`zrvdesk\` is put in audio mode 3 by clicking AUDIO \"+\" three times; \`zrvbeat"
    echo "--count 1000 --interval 10 --print-time\` prints the CLOCK_MONOTONIC time of each send, and the"
    echo "n-th beat is paired with the n-th port write in the trace (in mode 3 every beat is one step)."
    echo "Goal: p99 under 1 ms."
    echo
    echo "| machine | beats | min (ms) | median (ms) | p95 (ms) | p99 (ms) | max (ms) |"
    echo "|---|---|---|---|---|---|---|"
    for row in "idle:$link_idle" "other core loaded:$link_loaded"; do
        echo "${row#*:}" | awk -v what="${row%%:*}" '{ printf "| %s | %s | %.3f | %.3f | %.3f | %.3f | %.3f |\n", what, $1, $2, $3, $4, $5, $6 }'
    done
    echo
} >"$out/2.md"
fi
stop_hog

# ---- tracks for 3, 4 and 5 ---------------------------------------------------------------------
"$bin/track_gen" "$work/tracks"
tracks=$work/tracks

# ---- 3. music to light latency --------------------------------------------------------------
if want 3; then
log "3. music to light latency"
latency_when=$(now_utc) latency_load=$(load)
click_track=$tracks/latency-clicks-120
# music_latency ROAD TRACK TRUTH [WINDOW_US]: plays TRACK.wav through ROAD (vishost with the
# plug-in, zrvfollow --kicks or zrvfollow --beats) into a desk in audio mode 3 and pairs the
# steps with the onsets in TRACK.TRUTH (the first column; from 30 ms before to 250 ms after
# each, or +/- WINDOW_US); prints the latency stats, then "missed extra".
music_latency() {
    local road=$1 track=$2 truth=$3 window=${4:-} label
    label=$road-$(basename "$track")
    local trace=$work/music-$label.trace probe_log=$work/probe-$label.log before road_pid
    start_desk --output "trace:$trace"
    audio_mode_3
    before=$(lines "$trace")
    if [ "$road" = vishost ]; then
        start_gui road_pid "$work/vishost.out" '^Beat Detection$' \
            env ZRV_PA_PROBE_LOG="$probe_log" LD_PRELOAD="$bin/zrv_pa_probe.so" \
            "$bin/vishost" --plugin "$bin/vis_ketra.so" "$track.wav"
        # The desired tempo spinner (UpDown1) one step up: 120 BPM, both tracks' tempo.
        xdotool mousemove --window "$(window_of '^Beat Detection$')" 257 45 click 1
    else
        local options=("--$road")
        [ "$road" = net ] && options=(--beats --activation net)
        env ZRV_PA_PROBE_LOG="$probe_log" LD_PRELOAD="$bin/zrv_pa_probe.so" \
            "$follow" "${options[@]}" "$track.wav" >"$work/zrvfollow.out" 2>&1 &
        road_pid=$!
        pids+=("$road_pid")
    fi
    sleep "$(awk 'END { printf "%d", $1 + 2 }' "$track.$truth")"
    kill -TERM "$road_pid" 2>/dev/null || true
    if ! wait "$road_pid" && [ "$road" = vishost ]; then
        fail "vishost did not end cleanly: $(cat "$work/vishost.out")"
    fi
    stop_desk
    tail -n +$((before + 1)) "$trace" | sed '$d' | awk '{ print $1 }' >"$work/music-$label.steps"
    # Onset heard at: time of a latency report + reported latency - frames written after it.
    # A flush drops what is queued (the players flush when the track ends), a seek or a new
    # stream restarts the count, so the clock is only trusted up to the first of these after
    # playback began.
    awk '
        FNR == NR {
            if ($1 == "open") { if (!rate) rate = $2; else if (!cut) cut = last + 1 }
            if ($1 ~ /^(flush|seek|close)$/ && $3 > 0 && !cut) cut = $3
            if ($1 == "latency" && !cut) { n++; t[n] = $2; f[n] = $3; l[n] = $4; last = $3 }
            next
        }
        {
            frame = $1 * rate; while (k < n && f[k + 1] < frame) k++
            if (k == n || (cut && frame > cut - rate / 10)) next
            printf "%.0f\n", t[k + 1] + l[k + 1] - (f[k + 1] - frame) * 1e6 / rate
        }' "$probe_log" "$track.$truth" >"$work/music-$label.heard"
    [ -s "$work/music-$label.heard" ] ||
        fail "the probe placed no onset of $(basename "$track") on the clock; its log: $(head -c 300 "$probe_log" 2>/dev/null)"
    # Pair each onset with the first unused step from 30 ms before to 250 ms after it.
    awk -v before="${window:-30000}" -v after="${window:-250000}" -f "$here/pair.awk" "$work/music-$label.steps" "$work/music-$label.heard" \
        >"$work/music-$label.latency" 2>"$work/music-$label.counts"
    stats <"$work/music-$label.latency"
    cat "$work/music-$label.counts"
}
# One song of the real set too (120 BPM, so the clicked desired tempo fits), its true kicks
# as the onsets; only steps within 70 ms of a kick are paired, so false steps do not count.
real_track=$work/real-moo
if [ -f "$realset/moo_redfarn.wav" ]; then
    cp "$realset/moo_redfarn.wav" "$real_track.wav"
    cp "$realset/moo_redfarn.kicks" "$real_track.beats"
    cp "$realset/moo_redfarn.beats" "$real_track.grid"
fi
# And the whole real set played as one DJ set (a gap between songs), for zrvfollow only: its
# goal is on the set, and 16 minutes of the plug-in road's off-kick steps would say nothing new.
set_track=$work/real-set set_gap=2
if [ -f "$realset/tracks.txt" ]; then
    offset=0 parts=() set_songs=$(wc -l <"$realset/tracks.txt")
    # The songs share one rate (realset.sh renders them so); the gap takes the first one's.
    first=$(awk 'NR == 1 { print $1 }' "$realset/tracks.txt")
    sox -q -D -n -r "$(soxi -r "$realset/$first.wav")" -c 1 -b 16 "$work/gap.wav" trim 0 "$set_gap"
    : >"$set_track.beats"
    : >"$set_track.grid"
    while read -r name _; do
        wav=$realset/$name.wav
        awk -v o="$offset" '{ printf "%.6f\n", $1 + o }' "$realset/$name.kicks" >>"$set_track.beats"
        awk -v o="$offset" '{ printf "%.6f\n", $1 + o }' "$realset/$name.beats" >>"$set_track.grid"
        parts+=("$wav" "$work/gap.wav")
        offset=$(awk -v o="$offset" -v d="$(soxi -D "$wav")" -v g="$set_gap" 'BEGIN { printf "%.6f", o + d + g }')
    done <"$realset/tracks.txt"
    sox -q "${parts[@]}" "$set_track.wav"
    set_minutes=$(awk -v s="$offset" 'BEGIN { printf "%.0f", s / 60 }')
fi
latency_rows=()
# zrvfollow's three ways: the kicks paired with the true kicks, the beat grid and the trained
# activation's beats (net) with the notated beats (on the click track, whose grid is its
# kicks, with those).
for road in vishost kicks beats net; do
    [ "$road" != vishost ] && [ -z "$follow" ] && continue
    log "3. music to light latency, $road"
    truth=beats
    case $road in beats | net) truth=grid ;; esac
    latency_rows+=("$road clicks $(music_latency "$road" "$click_track" beats | paste -sd ' ')")
    if [ -f "$real_track.wav" ]; then
        latency_rows+=("$road moo_redfarn $(music_latency "$road" "$real_track" "$truth" 70000 | paste -sd ' ')")
    fi
    if [ "$road" != vishost ] && [ -f "$set_track.wav" ]; then
        latency_rows+=("$road real-set $(music_latency "$road" "$set_track" "$truth" 70000 | paste -sd ' ')")
    fi
done
# The same track on the virtual clock: how long after its onset the detector's frame comes.
"$bin/detect_beats" "$click_track.wav" 120 >"$work/clicks.offline"
awk '{ printf "%.0f\n", $1 * 1e6 }' "$work/clicks.offline" >"$work/clicks.offline.us"
awk '{ printf "%.0f\n", $1 * 1e6 }' "$click_track.beats" >"$work/clicks.beats.us"
offline=$(awk -f "$here/pair.awk" "$work/clicks.offline.us" "$work/clicks.beats.us" 2>/dev/null | stats)
{
    echo "## 3. Music to light latency"
    echo
    echo "Method: a 45 s track of kicks at 120 BPM, each up to 25 ms late (fixed seed), is played by the"
    echo "real \`vishost\` (file playback, headless PulseAudio null sink) with the real plug-in, whose"
    echo "desired tempo is clicked to 120; the beats go over the beat link to a real \`zrvdesk\` in audio"
    echo "mode 3 writing its trace. A preloaded probe (\`zrv_pa_probe.so\`, passes every call through)"
    echo "notes after each \`pa_stream_write\` of the player, on CLOCK_MONOTONIC, how many frames the"
    echo "playback stream has been given and its latency then (\`pa_stream_get_latency\`: how long until"
    echo "the last written frame is heard, from the server's timing updates, interpolated), so an onset"
    echo "is heard at the time of the first write that holds it + that latency - the frames written"
    echo "after it; latency = trace time of the step - that moment (each onset paired with the first"
    echo "step from 30 ms before to 250 ms after it). \`zrvfollow --kicks FILE\`, \`zrvfollow --beats"
    echo "FILE\` and \`zrvfollow --beats --activation net FILE\` (when there is one) are measured the same"
    echo "way, in place of vishost and the plug-in;"
    echo "all play through the same player. The same is done with one song of the real set"
    echo "(moo_redfarn, 120 BPM, 80 s; onsets = its true kicks, and for --beats its notated beat"
    echo "grid), pairing only steps within 70 ms of an onset, so the figure is the latency of the steps"
    echo "that hit one and the missed count includes the onsets not hit. zrvfollow also plays the"
    echo "whole real set of section 6 as one file (its ${set_songs:-} songs one after another, $set_gap s of"
    echo "silence between them, about ${set_minutes:-} minutes), paired the same way."
    echo "Goal: median under 40 ms for the plug-in road, 20 ms for zrvfollow --kicks; |median| under"
    echo "5 ms for zrvfollow --beats (both activations), which fires each beat at its predicted moment."
    echo "Run on $latency_when; load average (1, 5, 15 min) $latency_load at the start,"
    echo "$(load) at the end (2 cores; other work on the machine adds to the tails)."
    echo
    echo "| | onsets paired | min (ms) | median (ms) | p95 (ms) | p99 (ms) | max (ms) | onsets missed | steps without onset |"
    echo "|---|---|---|---|---|---|---|---|---|"
    for row in "${latency_rows[@]}"; do
        echo "$row" | awk -v songs="${set_songs:-}" '{
            truth = ($1 ~ /^(beats|net)$/ && $2 != "clicks") ? "beat grid, " : ""
            road = $1 == "vishost" ? "vishost + plug-in" : $1 == "net" ? "zrvfollow --beats --activation net" : "zrvfollow --" $1
            what = road ", " ($2 == "clicks" ? "click track" : $2 == "real-set" ? "the whole real set (" songs " songs, " truth "within 70 ms)" : $2 " (real, " truth "within 70 ms)")
            printf "| onset heard to port write, %s | %s | %.1f | %.1f | %.1f | %.1f | %.1f | %s | %s |\n", what, $3, $4, $5, $6, $7, $8, $10, $11 }'
    done
    [ -n "$follow" ] || echo "| onset heard to port write, zrvfollow | not measured: no zrvfollow binary (build it, or set ZRV_FOLLOW) | | | | | | | |"
    echo "$offline" | awk '{ printf "| of which the plug-in road: frame pipeline (click track on the virtual clock, onset to detecting frame) | %s | %.1f | %.1f | %.1f | %.1f | %.1f | | |\n", $1, $2, $3, $4, $5, $6 }'
    echo
} >"$out/3.md"
fi

# ---- 4. detection accuracy ------------------------------------------------------------------
if want 4; then
log "4. detection accuracy"
score() { "$bin/beat_score" "$1" "$2" 70 | awk '{ print $1 }'; }
from30() { awk '$1 >= 29.93' "$1" >"$1.30"; echo "$1.30"; }
upto30() { awk '$1 < 30.07' "$1" >"$1.0"; echo "$1.0"; }
false_beats() { "$bin/beat_score" "$1" "$2" 70 | awk '{ print $5 - $4 }'; }
{
    echo "## 4. Detection accuracy"
    echo
    echo "Method: \`track_gen\` renders 12 tracks of 60 s (44.1 kHz mono WAV, fixed seeds) with their true"
    echo "beats; \`detect_beats\` runs the plug-in's detector and tempo regulation on the virtual clock"
    echo "through vishost's spectrum code and frame pacer (25 ms frames, band 0..5, step 1, desired tempo"
    echo "= the track's first tempo), with no waiting. \`aubioonset -i WAV\` and \`aubiotrack -i WAV\` run with"
    echo "their defaults. F-measure: a detection within +/- 70 ms of a true beat is a hit, each counted once."
    echo "\"from 30 s\" scores only the second half, after the threshold has had time to settle."
    echo "Goal: our average at least equal to aubioonset's."
    echo
    echo "| track | tempo | ours F | aubioonset F | aubiotrack F | ours F from 30 s | aubioonset F from 30 s | aubiotrack F from 30 s | ours: beats / detections | ours: false beats 0-30 s / 30-60 s |"
    echo "|---|---|---|---|---|---|---|---|---|---|"
    while read -r name bpm; do
        wav=$tracks/$name.wav truth=$tracks/$name.beats
        "$bin/detect_beats" "$wav" "$bpm" >"$tracks/$name.ours"
        aubioonset -i "$wav" >"$tracks/$name.onset" 2>/dev/null
        aubiotrack -i "$wav" >"$tracks/$name.track" 2>/dev/null
        counts=$("$bin/beat_score" "$truth" "$tracks/$name.ours" 70 | awk '{ print $6 " / " $5 }')
        falses="$(false_beats "$(upto30 "$truth")" "$(upto30 "$tracks/$name.ours")") / $(false_beats "$(from30 "$truth")" "$(from30 "$tracks/$name.ours")")"
        echo "| $name | $bpm | $(score "$truth" "$tracks/$name.ours") | $(score "$truth" "$tracks/$name.onset") |" \
            "$(score "$truth" "$tracks/$name.track") | $(score "$(from30 "$truth")" "$(from30 "$tracks/$name.ours")") |" \
            "$(score "$truth.30" "$(from30 "$tracks/$name.onset")") | $(score "$truth.30" "$(from30 "$tracks/$name.track")") | $counts | $falses |"
    done <"$tracks/tracks.txt" | tee "$work/accuracy.rows"
    awk -F'|' '{ for (c = 4; c <= 9; c++) s[c] += $c; n++ }
        END { printf "| **average** | | **%.3f** | **%.3f** | **%.3f** | **%.3f** | **%.3f** | **%.3f** | | |\n", s[4]/n, s[5]/n, s[6]/n, s[7]/n, s[8]/n, s[9]/n }' \
        "$work/accuracy.rows"
    echo
} >"$out/4.md"
fi

# ---- 5. cost --------------------------------------------------------------------------------
if want 5; then
log "5. cost: desk idle, desk chasing at level 9"
cost_when=$(now_utc) cost_load=$(load)
start_desk --output none
sleep 1
desk_idle=$(measure_cost "$desk_pid" 30)
set_speed 9
sleep 1
desk_chase=$(measure_cost "$desk_pid" 30)
stop_desk
log "5. cost: vishost capturing"
paplay "$tracks/mix-120.wav" &
player=$!
pids+=("$player")
start_gui host_pid "$work/capture.out" '^Beat Detection$' \
    "$bin/vishost" --plugin "$bin/vis_ketra.so" --capture
sleep 2
thread_ticks "$host_pid" >"$work/threads.before"
host_capture=$(measure_cost "$host_pid" 30)
thread_ticks "$host_pid" >"$work/threads.after"
kill -TERM "$host_pid" "$player" 2>/dev/null || true
wait "$host_pid" "$player" 2>/dev/null || true
# zrvfollow's two roads: the onset bands (the default) and the trained activation.
follow_roads=("onsets:" "net:--activation net")
declare -A follow_capture=() follow_steps=()
if [ -n "$follow" ]; then
    for road in "${follow_roads[@]}"; do
        name=${road%%:*}
        read -ra extra <<<"${road#*:}"
        log "5. cost: zrvfollow capturing ($name)"
        # A desk in audio mode 3 takes its beats, so the sample shows it really followed the sound.
        start_desk --output "trace:$work/capture-desk-$name.trace"
        audio_mode_3
        paplay "$tracks/mix-120.wav" &
        player=$!
        pids+=("$player")
        "$follow" --beats "${extra[@]}" --capture >"$work/zrvfollow-capture-$name.out" 2>&1 &
        follow_pid=$!
        pids+=("$follow_pid")
        sleep 2
        steps_before=$(lines "$work/capture-desk-$name.trace")
        thread_ticks "$follow_pid" >"$work/follow-threads-$name.before"
        follow_capture[$name]=$(measure_cost "$follow_pid" 30)
        thread_ticks "$follow_pid" >"$work/follow-threads-$name.after"
        follow_steps[$name]=$(($(lines "$work/capture-desk-$name.trace") - steps_before))
        kill -0 "$follow_pid" 2>/dev/null || fail "zrvfollow ended while it was sampled"
        kill -TERM "$follow_pid" "$player" 2>/dev/null || true
        wait "$follow_pid" "$player" 2>/dev/null || true
        stop_desk
    done
fi
{
    echo "## 5. Cost"
    echo
    echo "Method: each process runs on the virtual display and is sampled for 30 s from /proc/PID/stat"
    echo "(utime + stime, all threads, over wall time) and /proc/PID/status (VmRSS, once a second)."
    echo "The desk uses \`--output none\` (no parallel port here); \`vishost --capture\` listens to the null"
    echo "sink's monitor while \`paplay\` plays mix-120 into it, at the plug-in's default 25 ms refresh."
    echo "\`zrvfollow --beats --capture\` (when there is one), with the onsets and with \`--activation net\`, is"
    echo "sampled the same way on the same sound, posting its beats to a desk in audio mode 3."
    echo "Goal: the desk under 1 % of one core while chasing; vishost under 5 %; zrvfollow under 3 %."
    echo "Run on $cost_when; load average (1, 5, 15 min) $cost_load at the start,"
    echo "$(load) at the end."
    echo
    echo "| process | CPU (% of one core) | RSS mean (MiB) | RSS max (MiB) |"
    echo "|---|---|---|---|"
    rows=("zrvdesk idle:$desk_idle" "zrvdesk chasing at level 9:$desk_chase" "vishost capturing, 25 ms refresh:$host_capture")
    if [ -n "$follow" ]; then
        rows+=("zrvfollow --beats capturing:${follow_capture[onsets]}")
        rows+=("zrvfollow --beats --activation net capturing:${follow_capture[net]}")
    else
        rows+=("zrvfollow capturing (no zrvfollow binary: not measured):- - -")
    fi
    for row in "${rows[@]}"; do
        echo "${row#*:}" | awk -v what="${row%%:*}" '{ printf "| %s | %s | %s | %s |\n", what, $1, $2, $3 }'
    done
    echo
    echo "Where vishost's time goes, per thread (same 30 s, /proc/PID/task/*/stat):"
    echo
    echo "| vishost thread | CPU (% of one core) |"
    echo "|---|---|"
    thread_rows "$work/threads.before" "$work/threads.after"
    echo
    if [ -n "$follow" ]; then
        for road in "${follow_roads[@]}"; do
            name=${road%%:*} opts=${road#*:}
            echo "zrvfollow --beats${opts:+ $opts} per thread (same way); the desk took ${follow_steps[$name]} steps"
            echo "from it in those 30 s (mix-120 beats twice a second):"
            echo
            echo "| zrvfollow thread | CPU (% of one core) |"
            echo "|---|---|"
            thread_rows "$work/follow-threads-$name.before" "$work/follow-threads-$name.after"
            echo
        done
    fi
} >"$out/5.md"
fi

# ---- 6. kicks in real music ----------------------------------------------------------------
if want 6; then
log "6. kicks in real music"
{
    "$eval_dir/realscore.sh" "$realset" "$bin" "$work/real" "$follow"
    if [ -n "$follow" ]; then
        echo "### The same songs through other sound fonts"
        echo
        echo "The follower's shape model was fitted on the FluidR3 renders above; here the songs are"
        echo "rendered by \`tools/beat-eval/realset.sh --font\` with other drum kits and mixes, scored the same way."
        echo
        for font in "${other_fonts[@]}"; do
            name=$(basename "${font%.*}")
            ZRV_REALSCORE_ROADS="zrvfollow aubioonset-best" ZRV_REALSCORE_BRIEF="$name" \
                "$eval_dir/realscore.sh" "$(font_set "$name")" "$bin" "$work/real-$name" "$follow"
        done
    fi
} >"$out/6.md"
fi

# ---- 7. the beat grid in real music ----------------------------------------------------------
if want 7; then
log "7. the beat grid in real music"
{
    echo "## 7. The beat grid in real music"
    echo
    echo "Method: the songs of section 6 and the held-out ones, scored against the beat grid their"
    echo "MIDI files notate (\`midi_kicks --beats\`: a quarter note, a dotted quarter in 6/8, 9/8 and"
    echo "12/8, through the tempo map; moved with the kicks where the file plays them a constant time"
    echo "off it). Each cell: beat-F (+/- 70 ms) / CMLt / AMLt / lock, all from 5 s on as mir_eval's"
    echo "evaluation does (\`tools/beat-eval/check_beat_score.py\` checks the scorer against it); lock is the time"
    echo "from the first beat at 5 s to the first beat of the correct run that lasts to the end (\"never\""
    echo "when the last beat is wrong). Roads: \`zrvfollow --beats --detect\` (causal, as it fires live),"
    echo "\`zrvfollow --kicks --detect\`, \`aubiotrack\` (causal) at its defaults, and essentia.js's"
    echo "BeatTrackerDegara and BeatTrackerMultiFeature, which see the whole file at once (ceilings)."
    echo
    "$eval_dir/beatscore.sh" "$realset" "$bin" "$work/grid" "$follow" "Real set: the twelve songs of section 6"
    "$eval_dir/beatscore.sh" "$realset-held-out" "$bin" "$work/grid-held" "$follow" \
        "Held-out songs: the eight of tools/beat-eval/realset.sh --held-out"
    if [ -n "$follow" ]; then
        echo "### DJ mix: the real set's songs (15-80 s of each) joined by 8-bar crossfades"
        echo
        "$eval_dir/djmix.sh" "$realset" "$bin" "$work/mix" "$follow"
    fi
} >"$out/7.md"
fi

# ---- RESULTS.md -----------------------------------------------------------------------------
# A section not run this time stays as the present RESULTS.md has it.
results=$results_dir/RESULTS.md
for n in 1 2 3 4 5 6 7; do
    want "$n" && continue
    [ -f "$results" ] && awk -v n="$n." '/^## / { on = ($2 == n) } on' "$results" >"$out/$n.md"
    [ -s "$out/$n.md" ] || printf '## %s. Not measured yet\n\nRun \140bench/run.sh %s\140.\n\n' "$n" "$n" >"$out/$n.md"
done
# Section 8 (beat clocks) comes from bench/sync.sh and is kept as it stands.
: >"$out/8.md"
[ -f "$results" ] && awk '/^## / { on = ($2 == "8.") } on' "$results" >"$out/8.md"
{
    if [ "$sections" = "1 2 3 4 5 6 7" ] || [ ! -f "$results" ]; then
        echo "# Benchmark results"
        echo
        echo "Written by \`bench/run.sh\` on $(date -u '+%Y-%m-%d %H:%M UTC')."
        echo
        echo "Machine: $(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo), $(nproc) cores,"
        echo "Linux $(uname -r), $(. /etc/os-release && echo "$PRETTY_NAME"); load average at the end:"
        echo "$(cut -d' ' -f1-3 /proc/loadavg). Release build (\`-O3\` via CMAKE_BUILD_TYPE=Release)."
        echo
    else
        # The full run's header stays, with a line for each part measured again since.
        awk -v note="Section(s) $sections measured again on $(now_utc), load average at the end: $(load)." '
            /^## / { exit }
            /^Written by / { header = 1 }
            header && /^$/ { print note; header = 0 }
            { print }' "$results"
    fi
    cat "$out/1.md" "$out/2.md" "$out/3.md" "$out/4.md" "$out/5.md" "$out/6.md" "$out/7.md" "$out/8.md"
    if [ -f "$results_dir/NOTES.md" ]; then cat "$results_dir/NOTES.md"; fi
} >"$work/RESULTS.md"
cp "$work/RESULTS.md" "$results"
log "wrote docs/benchmarks/RESULTS.md (section(s) $sections measured)"
