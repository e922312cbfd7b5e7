#!/usr/bin/env bash
# Renders and labels the beat activation's training and held-out music:
#   tools/beat-train/render.sh DATA_DIR [JOBS]
# Only the packages of packages.sh are used. MIDI songs are rendered by fluidsynth through
# three General MIDI sound fonts, the tempo scaled in the file before rendering (0.8-1.25)
# and the instruments, drums, level, EQ, reverb, compression, distortion, noise and lossy
# encoding varied by a seed of the song's name (training only), the truth the notated beats
# (midi_kicks --beats); modules by module_rows (libopenmpt), the truth each beat's row as it
# renders; real recordings are labelled where essentia.js's two offline trackers agree;
# LMMS and Hydrogen projects are rendered headless, the truth the grid of their tempo from 0.
# DATA_DIR gets SPLIT/ID.wav (44.1 kHz mono), ID.beats ("seconds beat-in-bar", 0 where the
# bar is not known), ID.spans ("start end" of the stretches the truth holds for) and
# items.txt ("ID SPLIT KIND PACKAGE SOURCE"). Needs install.sh and the targets midi_kicks and
# module_rows built (build-bench, or ZRV_BENCH_BUILD).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
bin=${ZRV_BENCH_BUILD:-$root/build-bench}/bin
essentia=$root/tools/beat-eval/essentia
# shellcheck source=SCRIPTDIR/packages.sh
. "$here/packages.sh"
fonts=(/usr/share/sounds/sf2/FluidR3_GM.sf2 /usr/share/sounds/sf2/TimGM6mb.sf2
    /usr/share/sounds/sf3/MuseScore_General_Lite.sf3)
train_seconds=60
real_seconds=90

# augment IN OUT SEED: level, EQ, and now and then reverb, compression, distortion, noise
# and a lossy round trip; the timing is left alone.
augment() {
    local in=$1 out=$2 tmp
    RANDOM=$3
    tmp=$(mktemp -d)
    local fx=(gain -n "-$((1 + RANDOM % 12))"
        equalizer "$((60 + RANDOM % 8000))" 1q "$((RANDOM % 19 - 9))")
    ((RANDOM % 10 < 3)) && fx+=(reverb "$((20 + RANDOM % 50))")
    ((RANDOM % 10 < 3)) && fx+=(compand "0.01,0.2" "-60,-60,-30,-15,0,-8" -3)
    ((RANDOM % 10 < 2)) && fx+=(overdrive "$((5 + RANDOM % 20))")
    sox -q "$in" "$tmp/a.wav" "${fx[@]}" gain -n -1
    if ((RANDOM % 10 < 3)); then
        sox -q -n -r 44100 -c 1 "$tmp/n.wav" synth "$(soxi -D "$tmp/a.wav")" pinknoise \
            vol "0.0$((1 + RANDOM % 5))"
        sox -q -m "$tmp/a.wav" "$tmp/n.wav" "$tmp/b.wav" gain -n -1
        mv "$tmp/b.wav" "$tmp/a.wav"
    fi
    if ((RANDOM % 10 < 3)); then
        sox -q "$tmp/a.wav" -C "$((RANDOM % 4))" "$tmp/a.ogg"
        sox -q "$tmp/a.ogg" -b 16 "$tmp/a.wav"
    fi
    mv "$tmp/a.wav" "$out"
    rm -rf "$tmp"
}
seed_of() { cksum <<<"$1" | awk '{ print $1 % 32768 }'; }
whole_span() { echo "0 $(soxi -D "$1")" >"$2"; }

# job ID SPLIT KIND PACKAGE SOURCE VARIANT: one render with its truth. Each output is made
# aside and moved in, so a data folder of hard links to another's renders is never written
# through.
job() {
    local id=$1 split=$2 kind=$3 src=$5 variant=$6 dir=$data/$2 tmp seed
    local out=$dir/$id
    [ -s "$out.spans" ] && return 0
    tmp=$(mktemp -d)
    seed=$(seed_of "$id")
    case $kind in
    midi)
        RANDOM=$seed
        local factor=1.0 font=${fonts[$variant]} extra=()
        if [ "$split" = train ]; then
            factor=$(awk -v r="$RANDOM" 'BEGIN { printf "%.3f", 0.8 * exp(log(1.25 / 0.8) * r / 32767) }')
            ((RANDOM % 2)) && extra+=(--programs "$seed")
            ((RANDOM % 10 < 3)) && extra+=(--drums "0.$((RANDOM % 7))")
        fi
        python3 "$here/midi_variant.py" "$src" "$tmp/t.mid" "$factor"
        python3 "$here/midi_variant.py" "$src" "$tmp/v.mid" "$factor" "${extra[@]}"
        fluidsynth -ni -q -r 44100 -F "$tmp/raw.wav" "$font" "$tmp/v.mid" >/dev/null 2>&1
        local first
        first=$("$bin/midi_kicks" --info "$tmp/t.mid" | awk '{ s = $4 - 1; print s < 0 ? 0 : s }')
        sox -q "$tmp/raw.wav" -b 16 "$tmp/a.wav" remix - trim "$first" "$train_seconds" gain -n -1
        "$bin/midi_kicks" --beats "$tmp/t.mid" |
            awk -v f="$first" -v e="$train_seconds" '$1 >= f && $1 - f < e { printf "%.4f %d\n", $1 - f, $2 }' >"$tmp/beats"
        ;;
    module)
        "$bin/module_rows" "$(unpack_member "$src" "$tmp")" "$tmp/raw.wav" "$train_seconds" >"$tmp/beats"
        sox -q "$tmp/raw.wav" -b 16 "$tmp/a.wav" gain -n -1
        ;;
    project)
        local tempo
        tempo=$(python3 "$here/project_tempo.py" "$src") || { rm -rf "$tmp"; return 0; }
        case $src in
        *.h2song) HOME=$tmp h2cli -s "$src" -o "$tmp/raw.wav" -r 44100 >/dev/null 2>&1 ;;
        *) HOME=$tmp QT_QPA_PLATFORM=offscreen lmms --allowroot -r "$src" -o "$tmp/raw.wav" \
            -f wav -s 44100 >/dev/null 2>&1 ;;
        esac
        sox -q "$tmp/raw.wav" -b 16 "$tmp/a.wav" remix - trim 0 "$train_seconds" gain -n -1
        awk -v e="$(soxi -D "$tmp/a.wav")" -v t="$tempo" 'BEGIN {
            split(t, f, " ")
            for (k = 0; k * 60 / f[1] < e; k++) printf "%.4f %d\n", k * 60 / f[1], f[2] ? k % f[2] + 1 : 0
        }' >"$tmp/beats"
        ;;
    real)
        local in=$src
        if [[ $src == *.opus ]]; then
            opusdec --quiet --rate 44100 "$src" "$tmp/o.wav"
            in=$tmp/o.wav
        fi
        sox -q "$in" -r 44100 -b 16 "$tmp/a.wav" remix - trim 0 "$real_seconds" gain -n -1
        node "$essentia/track.js" BeatTrackerDegara "$tmp/a.wav" >"$tmp/d" 2>/dev/null
        node "$essentia/track.js" BeatTrackerMultiFeature "$tmp/a.wav" >"$tmp/m" 2>/dev/null
        python3 "$here/agree.py" "$tmp/d" "$tmp/m" "$tmp/beats" "$tmp/spans"
        ;;
    esac
    if [ "$split" = train ] && [ "$kind" != real ]; then
        augment "$tmp/a.wav" "$out.wav" "$seed"
    else
        mv "$tmp/a.wav" "$out.wav"
    fi
    mv "$tmp/beats" "$out.beats"
    if [ "$kind" = real ]; then mv "$tmp/spans" "$out.spans"; else whole_span "$out.wav" "$tmp/spans" && mv "$tmp/spans" "$out.spans"; fi
    rm -rf "$tmp"
}

if [ "${1:-}" = --job ]; then
    data=$2
    shift 2
    job "$@"
    exit 0
fi
data=${1:?usage: tools/beat-train/render.sh DATA_DIR [JOBS]}
jobs=${2:-6}
for t in midi_kicks module_rows; do
    [ -x "$bin/$t" ] || { echo "render: $bin/$t is missing; build the target $t first." >&2; exit 1; }
done
[ -d "$essentia/node_modules/essentia.js" ] || (cd "$essentia" && npm install --no-audit --no-fund)
mkdir -p "$data/train" "$data/held-out"
# One line per render: ID SPLIT KIND PACKAGE SOURCE VARIANT.
list() {
    local kind split pkgs p f m n
    for kind in midi module real project; do
        for split in train held-out; do
            local var="${kind}_${split//-/_}[@]"
            pkgs=("${!var}")
            for p in "${pkgs[@]}"; do
                while read -r f; do
                    m=${f##*#} # a song in an archive is named by its member
                    n=$(basename "${m%.*}" | tr -c 'A-Za-z0-9_\n-' '_')
                    n=${p%%-*}_$n
                    if [ "$kind" = midi ] && [ "$split" = train ]; then
                        for v in 0 1 2; do echo "${n}_f$v $split $kind $p $f $v"; done
                    elif [ "$kind" = midi ]; then
                        for v in 0 1; do echo "${n}_f$v $split $kind $p $f $v"; done
                    else
                        echo "$n $split $kind $p $f 0"
                    fi
                done < <(music_files "$kind" "$p")
            done
        done
    done
}
list >"$data/jobs.txt.new"
mv "$data/jobs.txt.new" "$data/jobs.txt"
xargs -P "$jobs" -L 1 "$0" --job "$data" <"$data/jobs.txt" || true
# The renders that came out with a truth, for the training to read.
while read -r id split kind p f _; do
    [ -s "$data/$split/$id.spans" ] && [ -s "$data/$split/$id.beats" ] && echo "$id $split $kind $p $f"
done <"$data/jobs.txt" >"$data/items.txt.new"
mv "$data/items.txt.new" "$data/items.txt"
echo "render: $(wc -l <"$data/items.txt") items of $(wc -l <"$data/jobs.txt") in $data"
