#!/usr/bin/env bash
# Installs what the fuzzing build needs besides the ordinary build's packages: clang and its
# runtime libraries with libFuzzer and the sanitizers (libclang-rt-N-dev for clang N).
set -euo pipefail
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
install() {
  echo "Installing: $*"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "$@"
}
installed clang || install clang
major=$(clang++ --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -n 1)
runtime="libclang-rt-${major}-dev"
if ! installed "$runtime" && apt-cache show "$runtime" >/dev/null 2>&1; then
  install "$runtime"
fi
