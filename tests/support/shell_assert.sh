# shellcheck shell=bash
# Sourced by the shell tests: how a test says what went wrong, and a count of lines they
# all wait on.

# fail MESSAGE...: ends the test. What the programs under test said on standard error
# ($work/*.err, when the test keeps them there) follows, as it is often why.
fail() {
    echo "FAIL: $*" >&2
    if [ -n "${work:-}" ]; then
        for f in "$work"/*.err; do
            [ -s "$f" ] && sed "s|^|  $(basename "$f"): |" "$f" >&2
        done
    fi
    exit 1
}

# fail_later MESSAGE...: says it and goes on, counting in $failures; for a test that checks
# every program before it ends, with `[ "${failures:-0}" = 0 ] || exit 1`.
fail_later() {
    echo "FAIL: $*" >&2
    failures=$((${failures:-0} + 1))
}

# lines FILE: how many lines FILE has, 0 while it does not exist yet.
lines() { [ -f "$1" ] && wc -l <"$1" || echo 0; }
