#!/usr/bin/env bash
# Runs a test program beside a private JACK server (dummy driver), in a runtime directory
# of its own: with-private-jack.sh PROGRAM [ARGUMENT...]
set -euo pipefail
# shellcheck source=SCRIPTDIR/../../support/private_session.sh
source "$(dirname "$0")/../../support/private_session.sh"
# shellcheck source=SCRIPTDIR/../../support/private_jack.sh
source "$(dirname "$0")/../../support/private_jack.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }

export XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
start_private_jack
status=0
"$@" || status=$?
exit "$status"
