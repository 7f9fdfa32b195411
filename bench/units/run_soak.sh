#!/bin/sh
# Runs a command with a PostgreSQL of its own, stopped whatever the command's outcome.
#   run_soak.sh <fixture script> <state folder> <command...>
set -eu
fixture=$1
state=$2
shift 2
# Stopped on every way out: a shell killed by a signal runs no EXIT trap of its own, and it
# takes a signal only between commands, so the command runs in the background and is waited for.
trap '"$fixture" stop "$state"' EXIT
command=
for signal in INT TERM HUP; do
    trap '[ -z "$command" ] || kill "$command" 2>/dev/null; exit 1' "$signal"
done
"$fixture" start "$state"
"$@" &
command=$!
wait "$command"
