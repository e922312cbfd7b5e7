# shellcheck shell=bash
# The Debian packages the beat activation may be taught on, by kind, split by package: the
# held-out ones are never trained on nor tuned on, only measured beside the rest. No other
# package's music is rendered, labelled or scored here. Of the list, jumpnbump (its
# music sits inside a data archive), openarena-data (in .pk3 archives), warzone2100-music
# (Opus), neverball-data and frozen-bubble-data (no music files found by music_files), and
# the projects of lmms-common and hydrogen-data are not used yet.
midi_train=(openttd-openmsx freedink-data faust-common pianobooster yoshimi-data)
midi_held_out=(planetblupi-music-midi kobodeluxe-data)
module_train=(ironseed-data pingus-data pekka-kana-2-data freedroid-data rafkill-data
    bomberclone-data)
module_held_out=(open-invaders-data pachi-data rockdodger)
real_train=(supertuxkart-data supertux-data hedgewars-data wesnoth-1.16-music)
real_held_out=(megaglest-data extremetuxracer-data xmoto-data)
# shellcheck disable=SC2034 # read by the scripts that source this
train_packages=("${midi_train[@]}" "${module_train[@]}" "${real_train[@]}")
# shellcheck disable=SC2034
held_out_packages=("${midi_held_out[@]}" "${module_held_out[@]}" "${real_held_out[@]}")

# music_files KIND PACKAGE: the package's files of that kind (midi, module, real), sorted.
music_files() {
    case $1 in
    midi) dpkg -L "$2" | grep -iE '\.midi?$' ;;
    module) dpkg -L "$2" | grep -iE '\.(mod|xm|s3m|it)$' ;;
    real) dpkg -L "$2" | grep -iE '/(music|musics)/.*\.(ogg|flac)$' ;;
    esac | sort
}
