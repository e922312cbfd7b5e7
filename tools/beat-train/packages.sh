# shellcheck shell=bash
# The Debian packages the beat activation may be taught on, by kind, split by package: the
# held-out ones are never trained on nor tuned on, only measured beside the rest. No other
# package's music is rendered, labelled or scored here. Of the issue's list, openarena-data
# (its .pk3 archives hold sound effects only) and neverball-data (its music is in another
# package) have no music.
midi_train=(openttd-openmsx freedink-data faust-common pianobooster yoshimi-data)
midi_held_out=(planetblupi-music-midi kobodeluxe-data)
module_train=(ironseed-data pingus-data pekka-kana-2-data freedroid-data rafkill-data
    bomberclone-data jumpnbump)
module_held_out=(open-invaders-data pachi-data rockdodger)
real_train=(supertuxkart-data supertux-data hedgewars-data wesnoth-1.16-music
    warzone2100-music frozen-bubble-data)
real_held_out=(megaglest-data extremetuxracer-data xmoto-data)
# Projects of LMMS and Hydrogen, rendered headless; truth the grid of their one tempo.
project_train=(lmms-common hydrogen-data)
# shellcheck disable=SC2034 # none: every project is a training one
project_held_out=()
# shellcheck disable=SC2034 # read by the scripts that source this
train_packages=("${midi_train[@]}" "${module_train[@]}" "${real_train[@]}" "${project_train[@]}")
# shellcheck disable=SC2034
held_out_packages=("${midi_held_out[@]}" "${module_held_out[@]}" "${real_held_out[@]}")

# music_files KIND PACKAGE: the package's files of that kind (midi, module, real, project),
# sorted.
# A song inside an archive is ARCHIVE#MEMBER (unpack_member takes it out).
music_files() {
    case $1:$2 in
    module:jumpnbump) archive_members /usr/share/games/jumpnbump/jumpbump.dat '\.mod$' ;;
    real:frozen-bubble-data) # its music and its sound effects share a folder
        dpkg -L "$2" | grep -iE '/snd/.*\.ogg$' | while read -r f; do
            awk -v s="$(soxi -D "$f")" 'BEGIN { exit !(s > 30) }' && echo "$f"
        done ;;
    midi:*) dpkg -L "$2" | grep -iE '\.midi?$' ;;
    module:*) dpkg -L "$2" | grep -iE '\.(mod|xm|s3m|it)$' ;;
    real:*) dpkg -L "$2" | grep -iE '/(music|musics)/.*\.(ogg|flac|opus)$' ;;
    project:*) dpkg -L "$2" | grep -iE '\.(mmpz?|h2song)$' ;;
    esac | sort
}

# archive_members ARCHIVE REGEX: ARCHIVE#MEMBER for each member of a jumpnbump data archive
# whose name matches.
archive_members() {
    local tmp
    tmp=$(mktemp -d)
    (cd "$tmp" && /usr/games/jnbunpack "$1" >/dev/null)
    find "$tmp" -type f -printf '%f\n' | grep -iE "$2" | sed "s|^|$1#|"
    rm -rf "$tmp"
}

# unpack_member SOURCE DIR: the file to render for SOURCE, taken out into DIR when it sits
# in an archive (never next to the archive).
unpack_member() {
    case $1 in
    *#*) (cd "$2" && /usr/games/jnbunpack "${1%%#*}" >/dev/null) && echo "$2/${1#*#}" ;;
    *) echo "$1" ;;
    esac
}
