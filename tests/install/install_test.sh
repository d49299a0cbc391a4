#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What cmake --install and the Debian package put in place, checked as a
# user and Debian's tools see it.
#   install_test.sh CASE BUILD_DIR SOURCE_DIR VERSION WITH_DOS WEB_PAGE MAKER_PAGE
# CASE: prefix (the installed programs work without the build tree),
# metadata (desktop entry and AppStream metainfo), man-pages (lint, and
# every option of the programs' --help documented and completed), deb
# (the package's fields and files, and its programs run from it unpacked).
set -uo pipefail

case_name=$1 build=$2 source=$3 version=$4 with_dos=$5 web_page=${6:-} maker_page=${7:-}
entry=fi.punainenkaista.advert

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL ($case_name): $*" >&2
  exit 1
}

need() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup.sh installs it)"
  done
}

# The files every installation holds, below its prefix; advert's folder
# ($1: bin or games) and the manual pages' ending ($2: "" or .gz) vary.
expected_files() {
  local bin=$1 man=$2
  printf '%s\n' "$bin/advert" "$bin/advert-export" \
    "share/man/man6/advert.6$man" "share/man/man1/advert-export.1$man" \
    "share/applications/$entry.desktop" "share/metainfo/$entry.metainfo.xml" \
    libexec/xscreensaver/advert share/xscreensaver/config/advert.xml share/applications/screensavers/advert.desktop \
    share/bash-completion/completions/advert share/bash-completion/completions/advert-export \
    share/doc/advert/copyright
  for size in 16 22 24 32 48 64 128 256 512; do echo "share/icons/hicolor/${size}x$size/apps/advert.png"; done
  [[ $with_dos == 1 ]] && echo share/advert/ADVERT.COM
  [[ -f $web_page ]] && echo share/advert/advert.html
  [[ -f $maker_page ]] && echo share/advert/maker.html
  return 0
}

check_files() {
  local root=$1
  shift
  while read -r file; do
    [[ -f $root/$file ]] || fail "$file is not installed"
  done < <(expected_files "$@")
}

install_to() {
  cmake --install "$build" --prefix "$1" >"$work/install.log" 2>&1 || { cat "$work/install.log" >&2; fail "cmake --install failed"; }
}

# Each icon is a square PNG of its folder's size.
check_icons() {
  for icon in "$1"/share/icons/hicolor/*/apps/advert.png; do
    local size=${icon%/apps/advert.png}
    size=${size##*/}
    local width height
    width=$(od -An -tu1 -j16 -N4 "$icon" | awk '{print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4}')
    height=$(od -An -tu1 -j20 -N4 "$icon" | awk '{print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4}')
    [[ $(head -c 8 "$icon" | od -An -tx1 | tr -d ' ') == 89504e470d0a1a0a ]] || fail "$icon is not a PNG"
    [[ "${width}x$height" == "$size" ]] || fail "$icon is ${width}x$height, not $size"
  done
}

# The installed programs ($1, $2) tell their version and export a frame
# equal to the one the build's advert-export writes.
check_programs() {
  local advert=$1 export=$2
  "$advert" --version >"$work/version" || fail "$advert --version failed"
  head -n1 "$work/version" | grep -q "^advert $version\\b" || fail "advert --version says: $(head -n1 "$work/version")"
  "$export" --version | head -n1 | grep -q "^advert-export $version\\b" || fail "advert-export --version is wrong"
  "$build/advert-export" --frame 250 -o "$work/built.png" || fail "the build's advert-export failed"
  (cd "$work" && "$export" --frame 250 -o installed.png) || fail "$export failed"
  cmp -s "$work/built.png" "$work/installed.png" || fail "the installed advert-export writes another picture"
  # The DOS program and the web page, made from what is installed beside it.
  local data
  data=$(dirname "$export")/../share/advert
  if [[ $with_dos == 1 ]]; then
    (cd "$work" && "$export" -o installed.com) || fail "$export -o installed.com failed"
    cmp -s "$work/installed.com" "$data/ADVERT.COM" || fail "the installed advert-export's .com is not ADVERT.COM"
  fi
  if [[ -f $web_page ]]; then
    (cd "$work" && "$export" -o installed.html) || fail "$export -o installed.html failed"
    grep -qE 'id="message-bytes" type="application/octet-stream">[A-Za-z0-9+/]{3078}==<' "$work/installed.html" ||
      fail "the installed advert-export's page carries no message"
  fi
  if [[ -f $maker_page ]]; then
    cmp -s "$maker_page" "$data/maker.html" || fail "the installed maker.html is not the one built"
  fi
}

case $case_name in
  prefix)
    need cmake readelf
    prefix=$work/prefix
    install_to "$prefix"
    check_files "$prefix" bin ""
    check_icons "$prefix"
    for program in advert advert-export; do
      readelf -d "$prefix/bin/$program" | grep -qE 'R(UN)?PATH' && fail "$program keeps a library search path"
    done
    check_programs "$prefix/bin/advert" "$prefix/bin/advert-export"
    # No library is loaded from the build tree.
    LD_DEBUG=files "$prefix/bin/advert-export" --frame 1 -o "$work/traced.png" 2>"$work/loaded.log" ||
      fail "advert-export failed under LD_DEBUG"
    grep -F "$build" "$work/loaded.log" && fail "a file of the build tree was loaded"
    # The build and source trees hidden under empty folders, where the
    # system allows a mount namespace of our own.
    hide=()
    if unshare --mount true 2>/dev/null; then
      hide=(unshare --mount)
    elif unshare --user --map-root-user --mount true 2>/dev/null; then
      hide=(unshare --user --map-root-user --mount)
    fi
    if ((${#hide[@]})); then
      "${hide[@]}" sh -c 'for dir in "$1" "$2"; do mount -t tmpfs none "$dir" || exit 3; done
        cd "$3" && "$4/bin/advert-export" --frame 250 -o hidden.png && "$4/bin/advert" --version >/dev/null' \
        sh "$build" "$source" "$work" "$prefix" || fail "the installed programs fail with the build tree hidden"
      cmp -s "$work/built.png" "$work/hidden.png" || fail "with the build tree hidden it writes another picture"
      echo "ran with the build and source trees hidden"
    else
      echo "no mount namespace here: the build tree stayed in sight"
    fi
    ;;
  metadata)
    need cmake desktop-file-validate appstreamcli python3
    prefix=$work/prefix
    install_to "$prefix"
    # The screen saver's: the entry that MATE and Xfce list (a reserved
    # category, without a main one, as screen savers' entries are), and the
    # settings that xscreensaver-settings reads.
    saver=$prefix/share/applications/screensavers/advert.desktop
    desktop-file-validate "$saver" >"$work/saver.log" || fail "desktop-file-validate rejects $saver"
    grep -v 'does not contain a registered main category' "$work/saver.log" && fail "desktop-file-validate has hints for $saver"
    grep -qxF "Exec=$prefix/bin/advert --root" "$saver" || fail "the screen saver's Exec line is not the installed advert's"
    python3 - "$prefix/share/xscreensaver/config/advert.xml" <<'CHECK' || fail "advert.xml is not what xscreensaver-settings reads"
import sys, xml.etree.ElementTree as tree
saver = tree.parse(sys.argv[1]).getroot()
assert saver.tag == "screensaver" and saver.get("name") == "advert", "no <screensaver name=\"advert\">"
assert [c.get("arg") for c in saver.findall("command")] == ["--root"], "the command is not --root"
description = " ".join(saver.findtext("_description", "").split())
assert description and len(description) < 200, "no one-line description"
CHECK
    [[ $(readlink "$prefix/libexec/xscreensaver/advert") == ../../bin/advert ]] ||
      fail "libexec/xscreensaver/advert is not a link to ../../bin/advert"
    desktop=$prefix/share/applications/$entry.desktop
    desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
    [[ -z $(desktop-file-validate "$desktop") ]] || fail "desktop-file-validate has hints"
    grep -qxF "Exec=sh -c \"exec '$prefix/bin/advert' >/dev/null\"" "$desktop" || fail "the Exec line is not the installed advert's"
    grep -qxF "Icon=advert" "$desktop" || fail "the icon is not advert"
    appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/$entry.metainfo.xml" ||
      fail "appstreamcli rejects the metainfo"
    grep -qF "<release version=\"$version\"" "$prefix/share/metainfo/$entry.metainfo.xml" ||
      fail "the metainfo does not name release $version"
    ;;
  man-pages)
    need cmake groff mandoc
    prefix=$work/prefix
    install_to "$prefix"
    for page in share/man/man6/advert.6 share/man/man1/advert-export.1; do
      groff -ww -man -z "$prefix/$page" 2>"$work/groff.log" || fail "groff fails on $page"
      [[ -s $work/groff.log ]] && fail "groff warns on $page: $(cat "$work/groff.log")"
      mandoc -T lint "$prefix/$page" >"$work/mandoc.log" 2>&1 || fail "mandoc lint: $(cat "$work/mandoc.log")"
      [[ -s $work/mandoc.log ]] && fail "mandoc lint: $(cat "$work/mandoc.log")"
      grep -qF "\"advert $version\"" "$prefix/$page" || fail "$page does not name version $version"
    done
    # Every option that a program's --help names heads an entry of its
    # manual page's OPTIONS, and each program's are offered by its completion.
    options() { "$1" --help | grep -oE -- '(^|[[:space:]([|,])--?[a-z][a-z0-9-]*' | tr -d ' \t([|,' | sort -u; }
    for page in advert.6 advert-export.1; do
      name=${page%.*}
      MANWIDTH=200 mandoc -T ascii "$prefix/share/man/man${page##*.}/$page" | sed $'s/.\b//g' |
        sed -n '/^OPTIONS$/,/^[A-Z]/p' >"$work/$name.txt"
      for option in $(options "$prefix/bin/$name"); do
        grep -qE -- "^ {7}(-[^ ,]+( [A-Za-z-]+)?, )*$option( |,|\$)" "$work/$name.txt" ||
          fail "$page has no entry for $option under OPTIONS"
      done
      # And the other way round: the page documents no option the program lacks.
      for option in $(grep -E '^ {7}-' "$work/$name.txt" | grep -oE -- '(^ {7}|, )--?[a-z][a-z0-9-]*' | tr -d ' ,'); do
        options "$prefix/bin/$name" | grep -qxF -- "$option" || fail "$page documents $option, which --help does not name"
      done
    done
    # The loop's frames and length as advert-export's --help states them.
    loop='rames [0-9]+ to [0-9]+: one period of the animation, [0-9.]+ s'
    from_help=$("$prefix/bin/advert-export" --help | tr '\n' ' ' | tr -s ' ' | grep -oE "$loop")
    from_page=$(MANWIDTH=200 mandoc -T ascii "$prefix/share/man/man1/advert-export.1" | sed $'s/.\b//g' |
      tr '\n' ' ' | tr -s ' ' | grep -oE "$loop")
    [[ -n $from_help && $from_help == "$from_page" ]] ||
      fail "the manual page says '$from_page' of the loop, --help '$from_help'"
    for name in advert advert-export; do
      offered=$(PATH=$prefix/bin:$PATH bash -c 'source "$1"; COMP_WORDS=("$2" -); COMP_CWORD=1
        "_${2//-/_}"; printf "%s\n" "${COMPREPLY[@]}"' sh "$prefix/share/bash-completion/completions/$name" "$name")
      for option in $(options "$prefix/bin/$name"); do
        grep -qxF -- "$option" <<<"$offered" || fail "$name's completion does not offer $option"
      done
    done
    # --message completes to the text files and folders.
    touch "$work/board.txt" "$work/board.png"
    for name in advert advert-export; do
      texts=$(cd "$work" && PATH=$prefix/bin:$PATH bash -c 'source "$1"; COMP_WORDS=("$2" --message bo); COMP_CWORD=2
        "_${2//-/_}"; echo "${COMPREPLY[*]}"' sh "$prefix/share/bash-completion/completions/$name" "$name")
      [[ $texts == board.txt ]] || fail "$name --message bo completes to '$texts'"
    done
    scales=$(PATH=$prefix/bin:$PATH bash -c 'source "$1"; COMP_WORDS=(advert-export --scale ""); COMP_CWORD=2
      _advert_export; echo "${COMPREPLY[*]}"' sh "$prefix/share/bash-completion/completions/advert-export")
    [[ $scales == "1 2 3 4 5 6 7 8" ]] || fail "--scale completes to '$scales'"
    ;;
  deb)
    need cpack dpkg-deb dpkg-shlibdeps dpkg-parsechangelog dpkg-architecture dpkg-query
    cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
      { cat "$work/cpack.log" >&2; fail "cpack failed"; }
    deb=$work/out/advert_${version}_$(dpkg --print-architecture).deb
    [[ -f $deb ]] || fail "no $deb: $(ls "$work/out")"
    field() { dpkg-deb -f "$deb" "$1"; }
    [[ $(field Package) == advert ]] || fail "the package is $(field Package)"
    [[ $(field Version) == "$version" ]] || fail "the package's version is $(field Version)"
    [[ $(field Section) == games ]] || fail "the section is $(field Section)"
    homepage=$(field Homepage)
    [[ $homepage == https://* ]] || fail "the package's homepage is '$homepage'"
    # The packages that hold the libraries the programs link, as this
    # release names them (libpng16-16 on Debian 12, libpng16-16t64 on 13).
    multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
    for soname in libSDL2-2.0.so.0 libpng16.so.16 libgif.so.7 libc.so.6; do
      owner=$(dpkg-query -S "*/$multiarch/$soname") || fail "no package holds $soname"
      library=${owner%%:*}
      field Depends | grep -qE "(^|, )$library( |,|\$)" || fail "Depends lacks $library ($soname): $(field Depends)"
    done
    [[ $(dpkg-parsechangelog -l "$source/packaging/changelog" -S Version) == "$version" ]] ||
      fail "packaging/changelog has no entry for $version at the top"
    dpkg-deb -x "$deb" "$work/root" || fail "dpkg-deb -x failed"
    check_files "$work/root/usr" games .gz
    grep -qF "<url type=\"homepage\">$homepage</url>" "$work/root/usr/share/metainfo/$entry.metainfo.xml" ||
      fail "the metainfo's homepage is not the package's, $homepage"
    check_icons "$work/root/usr"
    [[ -e $work/root/usr/bin ]] && fail "the package has /usr/bin: a game's programs are in /usr/games"
    zcat "$work/root/usr/share/doc/advert/changelog.gz" | cmp -s - "$source/packaging/changelog" ||
      fail "the package's changelog is not packaging/changelog"
    grep -qF 'License: Expat' "$work/root/usr/share/doc/advert/copyright" || fail "the copyright file names no licence"
    grep -qF 'MIT License' "$work/root/usr/share/doc/advert/copyright" || fail "the copyright file does not name MIT"
    zgrep -qF '/usr/share/advert/ADVERT.COM' "$work/root/usr/share/man/man6/advert.6.gz" ||
      fail "advert.6 does not name /usr/share/advert/ADVERT.COM"
    grep -qxF "Exec=sh -c \"exec '/usr/games/advert' >/dev/null\"" \
      "$work/root/usr/share/applications/$entry.desktop" || fail "the package's Exec line is not /usr/games/advert"
    check_programs "$work/root/usr/games/advert" "$work/root/usr/games/advert-export"
    [[ $(readlink "$work/root/usr/libexec/xscreensaver/advert") == ../../games/advert ]] ||
      fail "/usr/libexec/xscreensaver/advert is not a link to ../../games/advert"
    grep -qxF "Exec=/usr/games/advert --root" "$work/root/usr/share/applications/screensavers/advert.desktop" ||
      fail "the package's screen saver entry does not start /usr/games/advert --root"
    ;;
  *)
    fail "no such case"
    ;;
esac
echo "PASS ($case_name)"
