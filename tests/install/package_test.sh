#!/usr/bin/env bash
# Makes the .tar.gz and the .deb with cpack and checks that the .deb holds the
# program, the headers, the CMake package, the pkg-config file, the manual page
# and the bash, zsh and fish completions.
# Arguments: build dir, lib dir name.
set -euo pipefail
build=$1 libdir=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cpack --config "$build/CPackConfig.cmake" -B "$tmp" >/dev/null
ls "$tmp"/quib-*.tar.gz >/dev/null
deb=$(ls "$tmp"/quib_*.deb)
contents=$(dpkg-deb --contents "$deb" | awk '{print $NF}')
missing=0
for path in ./usr/bin/quib ./usr/include/quib/hash.h ./usr/include/quib/hash_methods.h \
  ./usr/$libdir/libquib_hash.a ./usr/$libdir/cmake/quib/quibConfig.cmake \
  ./usr/$libdir/cmake/quib/quibConfigVersion.cmake ./usr/$libdir/cmake/quib/quibTargets.cmake \
  ./usr/$libdir/pkgconfig/quib.pc ./usr/share/man/man1/quib.1 \
  ./usr/share/bash-completion/completions/quib ./usr/share/zsh/site-functions/_quib \
  ./usr/share/fish/vendor_completions.d/quib.fish; do
  grep -qxF "$path" <<<"$contents" || { echo "not in the .deb: $path"; missing=1; }
done
[ $missing = 0 ] || { echo "$contents"; exit 1; }
dpkg-deb --field "$deb" Package Version Depends
