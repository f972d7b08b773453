#!/usr/bin/env bash
# Builds the Debian package (make deb, which runs lintian), checks its files and its
# control fields, then installs it on this machine as a user would (apt-get install
# ./korvian_….deb), tries the installed program and its manual page, purges it again and
# checks that nothing of it is left. Refuses to run where a korvian package is installed.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() {
  echo "check-deb: $*" >&2
  exit 1
}

# Whether dpkg knows of korvian in any state but not installed (also with config files).
known_to_dpkg() {
  local status
  status=$(dpkg-query -W -f='${db:Status-Status}' korvian 2>/dev/null || true)
  [ -n "$status" ] && [ "$status" != not-installed ]
}

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
known_to_dpkg && fail "a korvian package is installed here already; remove it first"

make deb
version=$(sed -n 's/^project(korvian VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
deb="build-deb/korvian_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $deb"

# The files, exactly: nothing missing, nothing more.
files=(
  usr/bin/korvian
  usr/bin/korvian-tnc
  usr/share/doc/korvian/README.md
  usr/share/doc/korvian/TNC.md
  usr/share/doc/korvian/changelog.gz
  usr/share/doc/korvian/docs/developing.md
  usr/share/doc/korvian/docs/guide.md
  usr/share/doc/korvian/copyright
  usr/share/korvian/demo/KORVIAN.HLP
  usr/share/korvian/demo/KORVIAN.INF
  usr/share/korvian/demo/KORVIAN.INI
  usr/share/korvian/demo/KORVIAN.MAC
  usr/share/korvian/demo/KORVIAN.PRT
  usr/share/man/man1/korvian-tnc.1.gz
  usr/share/man/man1/korvian.1.gz
)
folders=(usr usr/bin usr/share usr/share/doc usr/share/doc/korvian usr/share/doc/korvian/docs
         usr/share/korvian usr/share/korvian/demo usr/share/man usr/share/man/man1)
diff -u <(printf '%s\n' "${files[@]}" "${folders[@]/%//}" | sort) \
        <(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./||' | sort) ||
  fail "the package's files differ from the list above"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = korvian ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture"
[ "$(field Section)" = hamradio ] || fail "Section: $(field Section)"
[ "$(field Priority)" = optional ] || fail "Priority: $(field Priority)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Installed-Size)" ] || fail "no Installed-Size"
field Description | head -n 1 | grep -q "packet radio" || fail "Description: $(field Description)"
# The dependencies as dpkg-shlibdeps found them: each library with its least version.
for library in libc6 libncursesw6 libstdc++6 libtinfo6; do
  field Depends | tr ',' '\n' | grep -Eq "^ *${library//+/\\+} \(>= [0-9.]+\)$" ||
    fail "Depends lacks $library: $(field Depends)"
done
changelog=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/korvian/changelog.gz | gunzip)
[[ "$changelog" == "korvian ($version) "* ]] ||
  fail "the changelog's last entry is not $version: ${changelog%%$'\n'*}"

# Installed as a user installs it, tried, purged; a failure on the way purges it too.
trap '$sudo apt-get purge -y -qq korvian >/dev/null 2>&1 || true' EXIT
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "./$deb"
[ "$(/usr/bin/korvian --version)" = "KORVIAN $version" ] || fail "korvian --version"
[ "$(/usr/bin/korvian-tnc --version)" = "korvian-tnc $version" ] || fail "korvian-tnc --version"
man -w korvian >/dev/null || fail "man -w korvian finds no page"
man -aw korvian | grep -qx /usr/share/man/man1/korvian.1.gz || fail "man -aw korvian"
page=$(MANWIDTH=80 man -l /usr/share/man/man1/korvian.1.gz 2>/dev/null)
for text in /usr/share/korvian/demo /usr/share/doc/korvian kiss:tcp: kiss:DEVICE; do
  grep -qF -- "$text" <<<"$page" || fail "the manual page does not name $text"
done

DEBIAN_FRONTEND=noninteractive $sudo apt-get purge -y -qq korvian
trap - EXIT
! known_to_dpkg || fail "korvian is still known to dpkg"
for path in "${files[@]}" usr/share/doc/korvian usr/share/korvian; do
  [ ! -e "/$path" ] || fail "/$path is left after the purge"
done
echo "check-deb: $deb built, checked, installed, tried and purged"
