# shellcheck shell=bash
# Sourced after private_session.sh: start_private_jack starts a JACK server of the test's own
# (dummy driver, a name nobody else uses, never started by a client on its own), so a user's
# JACK or PipeWire is never touched. Its clients find it through JACK_DEFAULT_SERVER. The
# server is ended with SIGTERM before the rest, so it takes its name out of JACK's shared
# registry; a killed one leaves it there, and the registry holds eight. So the name is one of
# eight of our own, each held by a lock for the test's life: a server that had to be killed
# is taken over by the next one of its name, where a new name would need a free place. What
# it says goes to jackd.log, not among the .err files a failing test prints: the dummy
# driver's xruns are many.
start_private_jack() {
    local n name=
    for n in 0 1 2 3 4 5 6 7; do
        exec {jack_lock}>"${TMPDIR:-/tmp}/zrvtest-jack-$n.lock"
        if flock -n "$jack_lock"; then
            name=zrvtest-$n
            break
        fi
        exec {jack_lock}>&-
    done
    [ -n "$name" ] || fail "eight tests hold a private JACK server already"
    export JACK_DEFAULT_SERVER=$name
    export JACK_NO_START_SERVER=1
    jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 \
        >"${work:?}/jackd.out" 2>"$work/jackd.log" &
    jack_pid=$!
    trap 'stop_private_jack; cleanup' EXIT
    wait_for "the private JACK server" sh -c "jack_lsp >/dev/null 2>&1"
}

stop_private_jack() {
    [ -n "${jack_pid:-}" ] || return 0
    if kill -TERM "$jack_pid" 2>/dev/null; then
        for _ in $(seq 60); do kill -0 "$jack_pid" 2>/dev/null || break; sleep 0.05; done
        kill -KILL "$jack_pid" 2>/dev/null || true
    fi
    # What the server and its killed clients leave in shared memory under its name.
    rm -rf "/dev/shm/jack_sem."*"_${JACK_DEFAULT_SERVER}_"* "/dev/shm/jack_${JACK_DEFAULT_SERVER}_"*
}
