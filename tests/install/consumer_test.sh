#!/usr/bin/env bash
# Installs the build tree into a fresh prefix, then builds and runs the
# consumer project against it, once through the CMake package and once
# through pkg-config.
# Arguments: build dir, consumer source dir, C++ compiler, lib dir name, generator.
set -euo pipefail
build=$1 src=$2 cxx=$3 libdir=$4 generator=$5
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cmake --install "$build" --prefix "$tmp/prefix" >/dev/null

cmake -S "$src" -B "$tmp/cmake" -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_PREFIX_PATH="$tmp/prefix" >/dev/null
cmake --build "$tmp/cmake" >/dev/null
"$tmp/cmake/consumer"

export PKG_CONFIG_PATH="$tmp/prefix/$libdir/pkgconfig"
# shellcheck disable=SC2046  # the flags are meant to split
"$cxx" -std=c++17 -o "$tmp/pc-consumer" "$src/main.cpp" $(pkg-config --cflags --libs quib)
"$tmp/pc-consumer"
