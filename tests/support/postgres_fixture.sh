#!/bin/sh
# A throwaway PostgreSQL for one test run, never the system's own cluster.
#   postgres_fixture.sh start STATE   initdb into a new temporary directory, start the server on
#                                     a free loopback port; STATE gets url, user, password
#   postgres_fixture.sh crash STATE   stop it as a power cut would (-m immediate), start it again
#   postgres_fixture.sh stop STATE    stop it and remove its directory
# The password is generated per run. As root, the server binaries run as the postgres user,
# since initdb refuses root.
set -eu
command=$1
state=$2

bin=$(dirname "$(command -v initdb 2>/dev/null || ls -d /usr/lib/postgresql/*/bin/initdb | sort -V | tail -n 1)")

as_owner() {
    if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

pg_start() {
    as_owner "$bin/pg_ctl" -D "$home/data" -l "$home/log" -w -t 60 start \
        -o "-k $home -c listen_addresses=127.0.0.1 -p $1" >/dev/null
}

case $command in
start)
    # A run that was killed before its stop left its server running: stop that one first.
    "$0" stop "$state"
    mkdir -p "$state"
    home=$(mktemp -d /tmp/brx-postgres.XXXXXX)
    echo "$home" >"$state/home"
    head -c 24 /dev/urandom | od -An -tx1 | tr -d ' \n' >"$home/password"
    if [ "$(id -u)" = 0 ]; then chown -R postgres "$home"; fi
    as_owner "$bin/initdb" -D "$home/data" -U test --pwfile="$home/password" \
        --auth-local=trust --auth-host=scram-sha-256 >/dev/null
    (umask 077; cp "$home/password" "$state/password")
    # A port in use makes pg_ctl fail: try others.
    for attempt in 1 2 3 4 5 6 7 8; do
        port=$(( 20000 + $(od -An -N2 -tu2 /dev/urandom) % 40000 ))
        if pg_start "$port"; then
            echo "$port" >"$home/port"
            echo "jdbc:postgresql://127.0.0.1:$port/postgres" >"$state/url"
            echo test >"$state/user"
            exit 0
        fi
    done
    echo "postgres_fixture: no free port for PostgreSQL; see $home/log" >&2
    exit 1
    ;;
crash)
    home=$(cat "$state/home")
    as_owner "$bin/pg_ctl" -D "$home/data" -m immediate -w stop >/dev/null
    pg_start "$(cat "$home/port")"
    ;;
stop)
    [ -f "$state/home" ] || exit 0
    home=$(cat "$state/home")
    if [ -d "$home/data" ]; then
        as_owner "$bin/pg_ctl" -D "$home/data" -m fast -w stop >/dev/null || true
    fi
    rm -rf "$home" "$state"
    ;;
*)
    echo "usage: $0 start|crash|stop STATE" >&2
    exit 2
    ;;
esac
