#!/usr/bin/env bash
# Builds the real-music set: General MIDI songs shipped in Debian's game packages, rendered
# with fluidsynth and a General MIDI sound font, with the bass-drum hits of the drum channel as
# the true beat times.
#   tools/beat-eval/realset.sh [--held-out | --training] [--font SF2] OUTDIR [MIDI_KICKS]
# --held-out renders other songs of the same packages instead, to check that what was tuned on
# the set holds on music it was not tuned on. --training renders the rest of the packages'
# songs (in neither set), to fit a kick model on songs it is not scored on; --font renders
# with another General MIDI sound font than FluidR3, so such a model hears more drum kits.
# OUTDIR gets NAME.wav (44.1 kHz mono 16-bit, first SECONDS of the song, peak at -1 dBFS),
# NAME.kicks (true kick times in seconds, one per line), NAME.beats (the notated beat grid,
# "seconds beat-in-bar" per line), tracks.txt ("NAME BPM SECONDS
# SOURCE" per track, BPM = the file's first tempo) and README.
set -euo pipefail
set_name=scored
font=/usr/share/sounds/sf2/FluidR3_GM.sf2
while [ $# -gt 0 ]; do
    case $1 in
    --held-out) set_name=held-out ;;
    --training) set_name=training ;;
    --font)
        font=${2:?usage: tools/beat-eval/realset.sh [--held-out | --training] [--font SF2] OUTDIR [MIDI_KICKS]}
        shift
        ;;
    *) break ;;
    esac
    shift
done
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${1:?usage: tools/beat-eval/realset.sh [--held-out | --training] [--font SF2] OUTDIR [MIDI_KICKS]}
midi_kicks=${2:-${ZRV_BENCH_BUILD:-$root/build-bench}/bin/midi_kicks}
seconds=80
openmsx=/usr/share/games/openttd/baseset/openmsx
blupi=/usr/share/planetblupi/music

# Chosen for a kick in most bars, and a spread of tempi (80-200 BPM) and styles.
scored=(
    "$openmsx/be_sharp_bw_redfarn.mid"
    "$openmsx/boogi_marabi_redfarn.mid"
    "$openmsx/busy_schedule.mid"
    "$openmsx/chuggachugga.mid"
    "$openmsx/flying_scotsman.mid"
    "$openmsx/mighty_giant_run.mid"
    "$openmsx/moo_redfarn.mid"
    "$openmsx/no_work_song_redfarn.mid"
    "$openmsx/say_what_redfarn.mid"
    "$openmsx/ttsong_iv_imuh3.mid"
    "$blupi/music004.mid"
    "$blupi/music007.mid"
)
held_out=(
    "$openmsx/city_blues_redfarn.mid"
    "$openmsx/keep_on_rolling.mid"
    "$openmsx/run_for_your_life.mid"
    "$openmsx/slow_neasy_redfarn.mid"
    "$openmsx/the_fast_route.mid"
    "$openmsx/ttsong_iii_imuh3.mid"
    "$openmsx/tttheme2.mid"
    "$blupi/music005.mid"
)
case $set_name in
scored) songs=("${scored[@]}") ;;
held-out) songs=("${held_out[@]}") ;;
training)
    songs=()
    for song in "$openmsx"/*.mid "$blupi"/*.mid; do
        case " ${scored[*]} ${held_out[*]} " in
        *" $song "*) ;;
        *) songs+=("$song") ;;
        esac
    done
    ;;
esac

for f in "$font" "${songs[@]}"; do
    if [ ! -f "$f" ]; then
        echo "realset: $f is missing; run scripts/install-deps.sh --bench first." >&2
        exit 1
    fi
done
if [ ! -x "$midi_kicks" ]; then
    echo "realset: $midi_kicks is missing; build the target midi_kicks first." >&2
    exit 1
fi

mkdir -p "$out"
: >"$out/tracks.txt.new"
for song in "${songs[@]}"; do
    name=$(basename "$song" .mid)
    [ "$(basename "$(dirname "$song")")" = music ] && name=blupi_$name
    raw=$(mktemp --suffix=.wav)
    fluidsynth -ni -q -r 44100 -F "$raw" "$font" "$song" >/dev/null 2>&1
    sox -q "$raw" -b 16 "$out/$name.wav" remix - trim 0 "$seconds" gain -n -1
    rm -f "$raw"
    length=$(soxi -D "$out/$name.wav")
    "$midi_kicks" "$song" | awk -v end="$length" '$1 < end' >"$out/$name.kicks"
    "$midi_kicks" --beats "$song" | awk -v end="$length" '$1 < end' >"$out/$name.beats"
    bpm=$("$midi_kicks" --info "$song" | awk '{ printf "%.0f", $2 }')
    printf '%s %s %.1f %s\n' "$name" "$bpm" "$length" "$(dpkg -S "$song" | cut -d: -f1)" >>"$out/tracks.txt.new"
done
mv "$out/tracks.txt.new" "$out/tracks.txt"

cat >"$out/README" <<README
Real-music set for the beat benchmarks, written by tools/beat-eval/realset.sh on $(date -u '+%Y-%m-%d %H:%M UTC').

Songs: General MIDI files from Debian packages (openttd-openmsx, planetblupi-music-midi),
rendered with fluidsynth and the sound font $(basename "$font") at 44.1 kHz,
mixed to mono, cut to the first $seconds s, peak normalised to -1 dBFS.

Per track NAME:
  NAME.wav    the audio
  NAME.kicks  true kick times: note-ons of keys 35/36 (bass drums) on MIDI channel 10, tempo
              map applied, hits closer than 30 ms merged; seconds from the file's start, one
              per line
  NAME.beats  the beat grid the file notates: "seconds beat-in-bar" per line, a quarter note
              (a dotted quarter in 6/8, 9/8, 12/8) through the tempo map, from the bar of the
              first note on; 1 is the downbeat
tracks.txt: one line per track, "NAME BPM SECONDS PACKAGE"; BPM is the MIDI file's first tempo
(what a user would set as the desired tempo), SECONDS the WAV's length.
Regenerate: tools/beat-eval/realset.sh [--held-out | --training] [--font SF2] OUTDIR (after scripts/install-deps.sh --bench and building midi_kicks).
README
echo "realset: $(wc -l <"$out/tracks.txt") tracks in $out"
