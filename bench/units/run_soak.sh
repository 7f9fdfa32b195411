#!/bin/sh
# Runs a command with a PostgreSQL of its own, stopped whatever the command's outcome.
#   run_soak.sh <fixture script> <state folder> <command...>
set -eu
fixture=$1
state=$2
shift 2
"$fixture" start "$state"
trap '"$fixture" stop "$state"' EXIT
"$@"
