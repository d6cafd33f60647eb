#!/usr/bin/env bash
# Makes the Debian package from the build with CPack and checks it: it holds
# the same files as an install into a DESTDIR, its version is the project's,
# its Depends (from dpkg-shlibdeps) name the Qt and ODBC libraries, and its
# Recommends name Debian's ODBC drivers.
#
#   package-test.sh BUILD_DIR VERSION
set -euo pipefail
build=$1 version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
debs=("$work"/package/kestrel_"$version"_*.deb)
[[ -f ${debs[0]} ]] || fail "no kestrel_${version}_*.deb in $(ls "$work/package")"
deb=${debs[0]}

DESTDIR=$work/dest cmake --install "$build" --prefix /usr >/dev/null
installed=$(cd "$work/dest" && find . -type f -printf '/%P\n' | sort)
packaged=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' | sort)
[[ $installed == "$packaged" ]] ||
  fail "the package holds other files than the install:"$'\n'"$(diff <(echo "$installed") <(echo "$packaged"))"

[[ $(dpkg-deb -f "$deb" Package) == kestrel ]] || fail "the package is not named kestrel"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "the package's version is not $version"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 libqt6svg6 \
           libodbc2 libodbcinst2 qt6-qpa-plugins; do
  [[ ", $depends," == *", $lib "* || ", $depends," == *", $lib,"* ]] ||
    fail "Depends does not name $lib: $depends"
done
recommends=$(dpkg-deb -f "$deb" Recommends)
for driver in libsqliteodbc odbc-postgresql odbc-mariadb; do
  [[ $recommends == *"$driver"* ]] || fail "Recommends does not name $driver: $recommends"
done
# The packaged program is stripped of its debugging symbols.
dpkg-deb -x "$deb" "$work/x"
[[ $(readelf -S "$work/x/usr/bin/kestrel") != *.debug_info* ]] ||
  fail "the packaged program keeps its debugging symbols"
echo "package $(basename "$deb"): $(echo "$packaged" | wc -l) files; Depends: $depends"
