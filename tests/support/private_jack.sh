# shellcheck shell=bash
# Sourced after private_session.sh: start_private_jack starts a JACK server of the test's own
# (dummy driver, a name nobody else uses, never started by a client on its own), so a user's
# JACK or PipeWire is never touched. Its clients find it through JACK_DEFAULT_SERVER.
start_private_jack() {
    export JACK_DEFAULT_SERVER=zrvtest-$$-$RANDOM
    export JACK_NO_START_SERVER=1
    jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 \
        >"${work:?}/jackd.out" 2>"$work/jackd.err" &
    pids+=($!)
    wait_for "the private JACK server" sh -c "jack_lsp >/dev/null 2>&1"
}
