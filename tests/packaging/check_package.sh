#!/usr/bin/env bash
# Checks of the Debian package, run by ctest: check_package.sh STEP BUILD_DIR
#   build     makes the package once into BUILD_DIR/package-test (the later steps use it)
#   contents  the package's file list and dependencies
#   runs      unpacked into a temporary root, zirpenda-cli makes the user's database from the
#             shipped one and works on it
#   lintian   no error (warnings are printed)
set -euo pipefail
step=$1
build=$(cd "$2" && pwd)
out="$build/package-test"

fail() { echo "FAILED: $*" >&2; exit 1; }

the_deb() {
  local found=("$out"/zirpenda_*_amd64.deb)
  [ -f "${found[0]}" ] || fail "no package in $out (the build step makes it)"
  echo "${found[0]}"
}

case "$step" in
build)
  rm -rf "$out"
  # The same package as scripts/package makes, but gzip-compressed: xz takes minutes over the
  # reference database on a busy machine, and what is checked here is not the compression.
  cpack --config "$build/CPackConfig.cmake" -B "$out" -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip > "$out.log" 2>&1 \
    || { cat "$out.log"; fail "cpack"; }
  deb=$(the_deb)
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
  [ "$(basename "$deb")" = "zirpenda_${version}_amd64.deb" ] || fail "file name $(basename "$deb")"
  echo "built $deb"
  ;;
contents)
  deb=$(the_deb)
  list=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')
  for f in /usr/bin/zirpenda /usr/bin/zirpenda-cli /usr/libexec/zirpenda/zirpenda-cli-full /usr/share/zirpenda/rdb.zsd /usr/share/zirpenda/sayings.txt \
           /usr/share/applications/hu.zirpenda.Zirpenda.desktop \
           /usr/share/icons/hicolor/scalable/apps/hu.zirpenda.Zirpenda.svg \
           /usr/share/metainfo/hu.zirpenda.Zirpenda.metainfo.xml \
           /usr/share/man/man1/zirpenda-cli.1.gz /usr/share/man/man1/zirpenda.1.gz \
           /usr/share/doc/zirpenda/copyright /usr/share/doc/zirpenda/changelog.gz; do
    grep -qx "$f" <<<"$list" || fail "$f is not in the package"
  done
  # The shipped database is the whole reference database, not an empty or test one.
  size=$(dpkg-deb -c "$deb" | awk '$6 == "./usr/share/zirpenda/rdb.zsd" {print $3}')
  [ "${size:-0}" -gt 10000000 ] || fail "rdb.zsd is only ${size:-0} bytes"
  depends=$(dpkg-deb -f "$deb" Depends)
  echo "Depends: $depends"
  # Computed from the programs' libraries, plus what is loaded at run time.
  for d in libqt6core6 libqt6widgets6 libqt6sql6 libqt6printsupport6 libc6 libxlsxwriter libqt6sql6-sqlite \
           fonts-liberation2 qt6-translations-l10n; do
    grep -q "\b$d" <<<"$depends" || fail "$d is not among the dependencies"
  done
  ! grep -q -- '-dev\b' <<<"$depends" || fail "a -dev package among the dependencies"
  [ "$(dpkg-deb -f "$deb" Architecture)" = amd64 ] || fail "architecture"
  ;;
runs)
  deb=$(the_deb)
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  dpkg-deb -x "$deb" "$tmp/root"
  mkdir -p "$tmp/home"
  run_cli() {
    env -i PATH=/usr/bin:/bin HOME="$tmp/home" XDG_DATA_DIRS="$tmp/root/usr/share" QT_QPA_PLATFORM=offscreen \
      "$tmp/root/usr/bin/zirpenda-cli" "$@"
  }
  run_cli cars > "$tmp/out1" 2> "$tmp/err1" || { cat "$tmp/err1"; fail "first zirpenda-cli cars"; }
  db="$tmp/home/.local/share/Zirpenda/rdb.zsd"
  [ -f "$db" ] || fail "$db was not made"
  grep -q "elkészült a program alapadataiból" "$tmp/err1" || fail "the first start did not say it made the database"
  grep -q "rdb.zsd" "$tmp/err1" || fail "the message does not name the file"
  # Said once: the second start finds the database.
  run_cli cars > "$tmp/out2" 2> "$tmp/err2" || { cat "$tmp/err2"; fail "second zirpenda-cli cars"; }
  ! grep -q "elkészült" "$tmp/err2" || fail "the second start said it again"
  [ -f "$tmp/home/.local/share/Zirpenda/rdb.zsd.ZIRP.lock" ] && fail "the lock was left behind"
  # Printouts are made by zirpenda-cli-full, which the package keeps in its private folder: it is
  # found, works on the same database and names the car that database does not hold.
  code=0
  run_cli report triplog --car NINCS1 --period 2024 --pdf "$tmp/home/naplo.pdf" > "$tmp/out3" 2> "$tmp/err3" || code=$?
  [ "$code" -eq 1 ] || { cat "$tmp/err3"; fail "zirpenda-cli report exited with $code"; }
  grep -q "Nincs ilyen rendszámú gépjármű az adatbázisban: NINCS1" "$tmp/err3" || { cat "$tmp/err3"; fail "report"; }
  # The copy is the full reference database.
  towns=$(sqlite3 "$db" "SELECT COUNT(*) FROM varos")
  [ "$towns" -gt 2000 ] || fail "the made database holds $towns towns"
  # Nothing was written into the package's own folders.
  [ -z "$(find "$tmp/root" -newer "$deb" -type f)" ] || fail "files were written under the unpacked package"
  echo "zirpenda-cli made $db ($(stat -c %s "$db") bytes, $towns towns)"
  ;;
lintian)
  deb=$(the_deb)
  report=$(lintian --no-tag-display-limit "$deb" 2>&1) || true
  echo "$report"
  ! grep -q '^E:' <<<"$report" || fail "lintian reports errors"
  ;;
*)
  fail "unknown step $step"
  ;;
esac
