#!/usr/bin/env bash
# Installs Kestrel into a temporary DESTDIR (prefix /usr) and checks that the
# files are where the freedesktop and AppStream conventions expect them and
# nothing else is installed, that desktop-file-validate and appstreamcli accept
# them, that the manual page formats without warnings, and that the installed
# program answers --version with the project's version, without a display.
#
#   install-test.sh BUILD_DIR VERSION APP_ID
set -euo pipefail
build=$1 version=$2 id=$3
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR=$dest cmake --install "$build" --prefix /usr >/dev/null
usr=$dest/usr

expected=(
  bin/kestrel
  share/applications/$id.desktop
  share/metainfo/$id.metainfo.xml
  share/icons/hicolor/scalable/apps/$id.svg
  share/man/man1/kestrel.1.gz
  share/doc/kestrel/changelog.gz
)
for side in 16 22 24 32 48 64 128 256; do
  expected+=("share/icons/hicolor/${side}x${side}/apps/$id.png")
done
installed=$(cd "$usr" && find . -type f -printf '%P\n' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
[[ $installed == "$wanted" ]] ||
  fail "installed files differ from the expected ones:"$'\n'"$(diff <(echo "$wanted") <(echo "$installed"))"
[[ -z $(cd "$dest" && find . -mindepth 1 -maxdepth 1 ! -name usr) ]] || fail "files outside /usr"

# Each PNG is the size its folder names, drawn (not empty).
for side in 16 22 24 32 48 64 128 256; do
  png=$usr/share/icons/hicolor/${side}x${side}/apps/$id.png
  [[ $(identify -format '%wx%h' "$png") == "${side}x${side}" ]] || fail "$png is not ${side}x${side}"
  opaque=$(convert "$png" -alpha extract -format '%[fx:mean]' info:)
  awk -v m="$opaque" 'BEGIN { exit !(m > 0.2) }' || fail "$png is nearly empty ($opaque)"
done

desktop=$usr/share/applications/$id.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate refused $desktop"
grep -qx "Icon=$id" "$desktop" || fail "the menu entry does not name the icon $id"
grep -qx "Exec=kestrel" "$desktop" || fail "the menu entry does not start kestrel"

metainfo=$usr/share/metainfo/$id.metainfo.xml
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli refused $metainfo"
# The tree as a software centre reads it: metainfo, menu entry and icon together.
appstreamcli validate-tree --no-net "$dest" || fail "appstreamcli refused the installed tree"
grep -q "<release version=\"$version\"" "$metainfo" || fail "no release entry for $version"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "the metainfo does not launch $id.desktop"
grep -q "<screenshot type=\"default\">" "$metainfo" || fail "no screenshot in the metainfo"

page=$(gzip -dc "$usr/share/man/man1/kestrel.1.gz")
warnings=$(LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z 2>&1 <<<"$page")
[[ -z $warnings ]] || fail "the manual page has warnings: $warnings"
[[ $page == *"\"Kestrel $version\""* ]] || fail "the manual page names another version"

# No display and a platform that needs one: a window would fail to start.
answer=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$usr/bin/kestrel" --version)
[[ $answer == "Kestrel $version" ]] || fail "--version answered '$answer'"
echo "installed and valid: ${#expected[@]} files"
