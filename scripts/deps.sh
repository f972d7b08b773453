#!/usr/bin/env bash
# Installs the Debian packages that a part of the work needs, when they are missing:
#   scripts/deps.sh programs   building korvian and korvian-tnc (make run)
#   scripts/deps.sh tests      building everything and running the tests and benchmarks
#                              (make, make test, make deps)
#   scripts/deps.sh interop    the above, and Direwolf for the tests against it (make interop)
#   scripts/deps.sh bench      the tests' packages, tio to compare with and valgrind for the
#                              instruction counts (make bench)
#   scripts/deps.sh deb        building the Debian package and checking it (make deb)
# The packages stand in lists by what they are for; each purpose names the lists it needs.
# A new package goes into the list it belongs to, a new purpose into the table below.
set -euo pipefail

programs=(g++ cmake make pkg-config libncurses-dev)
manual=(man-db groff-base)
tests=(libvterm-dev libgtest-dev libgmock-dev libbenchmark-dev picocom ser2net)
interop=(direwolf)
bench=(tio valgrind)
package=(dpkg-dev file lintian)

purpose="${1:-tests}"
case "$purpose" in
  programs) lists=(programs) ;;
  tests) lists=(programs manual tests) ;;
  interop) lists=(programs manual tests interop) ;;
  bench) lists=(programs manual tests bench) ;;
  deb) lists=(programs manual package) ;;
  *) echo "usage: $0 programs|tests|interop|bench|deb" >&2; exit 2 ;;
esac

packages=()
for list in "${lists[@]}"; do
  declare -n members="$list"
  packages+=("${members[@]}")
  unset -n members
done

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
