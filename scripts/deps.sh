#!/usr/bin/env bash
# Installs the Debian packages that a part of the work needs, when they are missing:
#   scripts/deps.sh programs   building korvian and korvian-tnc (make run)
#   scripts/deps.sh install    the above, and reading the manual pages (make install)
#   scripts/deps.sh tests      all of the above, and the tests and benchmarks (make test)
#   scripts/deps.sh interop    all of the above, and Direwolf for the interop tests (make interop)
set -euo pipefail
programs=(g++ cmake make pkg-config libncurses-dev)
manual=(man-db groff-base)
tests=(libvterm-dev libgtest-dev libgmock-dev libbenchmark-dev picocom ser2net)
interop=(direwolf)
case "${1:-tests}" in
  programs) packages=("${programs[@]}") ;;
  install) packages=("${programs[@]}" "${manual[@]}") ;;
  tests) packages=("${programs[@]}" "${manual[@]}" "${tests[@]}") ;;
  interop) packages=("${programs[@]}" "${manual[@]}" "${tests[@]}" "${interop[@]}") ;;
  *) echo "usage: $0 programs|install|tests|interop" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
