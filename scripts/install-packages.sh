#!/usr/bin/env bash
# Installs the Debian packages that building and testing the kit need, and does nothing when they
# are all there. Run by the first configure (CMakeLists.txt) and by .ci/run; safe to run by hand.
# As root it installs what is missing with apt-get; otherwise it prints the apt-get line to run
# and fails.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkgconf openjdk-17-jdk-headless
  # tests: GoogleTest, JUnit 5, the fuzzers (clang), the COBOL oracle, benchmarks
  libgtest-dev libgmock-dev junit5 clang libclang-rt-14-dev gnucobol3 libbenchmark-dev
  # the installed kit consumed by an offline Maven build
  maven libmaven-compiler-plugin-java libmaven-resources-plugin-java
  # databases the Java tests use
  postgresql libxerial-sqlite-jdbc-java libpostgresql-jdbc-java
  # format and static checks
  clang-format clang-tidy
)

if ! command -v dpkg-query >/dev/null; then
  echo "install-packages: not a Debian system; make sure the equivalents of these are installed:" >&2
  echo "  ${packages[*]}" >&2
  exit 0
fi

# One dpkg-query for all: names it does not know are simply absent from its answer.
declare -A installed=()
while read -r name status; do
  [[ $status == "install ok installed" ]] && installed[${name%%:*}]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  [[ -v installed[$p] ]] || missing+=("$p")
done
((${#missing[@]})) || exit 0

if ((EUID != 0)); then
  echo "install-packages: these Debian packages are missing: ${missing[*]}" >&2
  echo "install them as root, then run the command again:" >&2
  echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi
echo "install-packages: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
