#!/usr/bin/env bash
# Installs what the Windows x86-64 build needs: Debian's MinGW-w64 (posix threads) and Wine, then
# cross-builds SDL2, FreeType, libepoxy and GoogleTest from Debian's own source packages (at the
# versions Debian ships for Linux) into a prefix outside the checkout. The header-only libraries
# come from the Debian packages' headers; stb and tinygltf are compiled there once, as Debian
# does for Linux. Idempotent: each part is stamped by its version and built once.
# Must run as root (apt-get); `make windows` and `make windows-test` call it.
# Prefix: BRIMLOW_WIN_PREFIX (default /opt/brimlow-win64). Parallel jobs: JOBS.
set -euo pipefail

prefix=${BRIMLOW_WIN_PREFIX:-/opt/brimlow-win64}
jobs=${JOBS:-$(nproc)}
target=x86_64-w64-mingw32
cc=$target-gcc-posix
cxx=$target-g++-posix

say() { echo "install-win-deps: $*"; }

# Debian packages: the cross toolchain, Wine, the tools the source builds need, and the packages
# whose headers and versions the Windows build takes from the Linux side.
packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  wine64 dpkg-dev meson ninja-build cmake pkg-config python3 zip
  xvfb xauth xdotool imagemagick
  libsdl2-dev libfreetype-dev libepoxy-dev googletest
  libglm-dev libstb-dev libtinygltf-dev nlohmann-json3-dev libspdlog-dev libfmt-dev
)
bash "$(dirname "$0")/apt-install.sh" install-win-deps "${packages[@]}"

version_of() { dpkg-query -W -f='${Version}' "$1"; }
toolchain=$($cxx -dumpfullversion)-$(version_of g++-mingw-w64-x86-64-posix)

mkdir -p "$prefix/stamps"
exec 9>"$prefix/.lock"
flock 9

# A part is current when its stamp names the same version and toolchain.
current() { [ -f "$prefix/stamps/$1" ] && [ "$(cat "$prefix/stamps/$1")" = "$2|$toolchain" ]; }
stamp() { echo "$2|$toolchain" >"$prefix/stamps/$1"; }

# Adds deb-src entries for the Debian suites this machine already installs from, once.
ensure_deb_src() {
  local list=/etc/apt/sources.list.d/brimlow-deb-src.list
  [ -f "$list" ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "install-win-deps: no deb-src entry (run as root)" >&2
    exit 1
  fi
  {
    echo "# Added by BrimlowGame's scripts/install-win-deps.sh: Debian sources for the Windows build."
    # One-line entries.
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [ -f "$f" ] && [ "$f" != "$list" ] || continue
      awk '$1 == "deb" && $0 ~ /debian/ { $1 = "deb-src"; print }' "$f"
    done
    # deb822 entries signed by Debian's archive key.
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] || continue
      awk 'BEGIN { RS = ""; FS = "\n" }
        {
          types = ""; uris = ""; suites = ""; comps = ""; signed = ""
          for (i = 1; i <= NF; i++) {
            split($i, kv, ": ")
            if (kv[1] == "Types") types = kv[2]
            if (kv[1] == "URIs") uris = kv[2]
            if (kv[1] == "Suites") suites = kv[2]
            if (kv[1] == "Components") comps = kv[2]
            if (kv[1] == "Signed-By") signed = kv[2]
          }
          if (types !~ /(^| )deb( |$)/ || signed !~ /debian-archive-keyring/) next
          n = split(uris, u, " "); m = split(suites, s, " ")
          for (a = 1; a <= n; a++)
            for (b = 1; b <= m; b++)
              printf "deb-src [signed-by=%s] %s %s %s\n", signed, u[a], s[b], comps
        }' "$f"
    done
  } >"$list"
  if ! grep -q '^deb-src' "$list"; then
    rm -f "$list"
    echo "install-win-deps: found no Debian entry to mirror as deb-src" >&2
    exit 1
  fi
  say "added $list"
  apt-get update -qq
}

work=
cleanup() { [ -n "$work" ] && rm -rf "$work"; return 0; }
trap cleanup EXIT

# Fetches and unpacks Debian source package $1 at version $2 into the work folder; prints the
# unpacked folder. When the mirror lacks the Debian packaging part but has the original tarball
# (which apt has checked against the signed index), that tarball is unpacked instead.
fetch_source() {
  local src=$1 ver=$2 upstream dir
  upstream=${ver#*:}
  upstream=${upstream%-*}
  dir="$work/$src-$upstream"
  (cd "$work" && apt-get source -qq "$src=$ver" >/dev/null 2>"$work/$src.log") || {
    local orig
    orig=$(ls "$work/${src}_${upstream}".orig.tar.* 2>/dev/null | grep -v '\.asc$' | head -n1 || true)
    if [ -z "$orig" ]; then
      cat "$work/$src.log" >&2
      echo "install-win-deps: apt-get source $src=$ver failed" >&2
      exit 1
    fi
    say "$src: Debian packaging part unavailable, building the original tarball $(basename "$orig")" >&2
    mkdir -p "$dir"
    tar -xf "$orig" -C "$dir" --strip-components=1
  }
  echo "$dir"
}

cmake_cross() {
  local srcdir=$1 builddir=$2
  shift 2
  cmake -S "$srcdir" -B "$builddir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=x86_64 \
    -DCMAKE_C_COMPILER=$cc -DCMAKE_CXX_COMPILER=$cxx -DCMAKE_RC_COMPILER=$target-windres \
    -DCMAKE_FIND_ROOT_PATH="/usr/$target;$prefix" -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER \
    -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY \
    -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_INSTALL_LIBDIR=lib -DBUILD_SHARED_LIBS=OFF "$@" >"$builddir.log" 2>&1 ||
    { cat "$builddir.log" >&2; exit 1; }
  cmake --build "$builddir" -j"$jobs" >>"$builddir.log" 2>&1 || { tail -n 40 "$builddir.log" >&2; exit 1; }
  cmake --install "$builddir" >>"$builddir.log" 2>&1 || { tail -n 40 "$builddir.log" >&2; exit 1; }
}

build_sdl2() {
  local dir
  dir=$(fetch_source libsdl2 "$1")
  cmake_cross "$dir" "$work/sdl2-build" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
}

build_freetype() {
  local dir
  dir=$(fetch_source freetype "$1")
  cmake_cross "$dir" "$work/freetype-build" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

build_googletest() {
  local dir
  dir=$(fetch_source googletest "$1")
  cmake_cross "$dir" "$work/googletest-build" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
}

build_epoxy() {
  local dir cross="$work/meson-cross.txt"
  dir=$(fetch_source libepoxy "$1")
  cat >"$cross" <<EOF
[binaries]
c = '$cc'
cpp = '$cxx'
ar = '$target-ar'
strip = '$target-strip'
windres = '$target-windres'
pkg-config = 'false'

[host_machine]
system = 'windows'
cpu_family = 'x86_64'
cpu = 'x86_64'
endian = 'little'
EOF
  local b="$work/epoxy-build"
  { meson setup "$b" "$dir" --cross-file "$cross" --prefix "$prefix" --libdir lib \
      --buildtype release -Ddefault_library=static -Dtests=false -Ddocs=false \
      -Dglx=no -Degl=no -Dx11=false &&
    ninja -C "$b" -j"$jobs" && ninja -C "$b" install; } >"$b.log" 2>&1 ||
    { tail -n 40 "$b.log" >&2; exit 1; }
}

# Header-only libraries: Debian's headers, linked into the prefix so the cross compiler sees them
# and nothing else of /usr/include. stb and tinygltf get their implementations compiled once.
build_headers() {
  local inc="$prefix/include" lib="$prefix/lib"
  mkdir -p "$inc" "$lib/pkgconfig" "$lib/cmake/TinyGLTF"
  ln -sfn /usr/include/glm "$inc/glm"
  ln -sfn /usr/include/nlohmann "$inc/nlohmann"
  ln -sfn /usr/include/stb "$inc/stb"
  ln -sfn /usr/include/tiny_gltf.h "$inc/tiny_gltf.h"
  # spdlog and fmt are used header-only (FMT_HEADER_ONLY), as on Linux.
  ln -sfn /usr/include/spdlog "$inc/spdlog"
  ln -sfn /usr/include/fmt "$inc/fmt"
  # nlohmann-json's CMake package is architecture-free; take Debian's own.
  ln -sfn /usr/share/cmake/nlohmann_json "$lib/cmake/nlohmann_json"

  local b="$work/headers-build"
  mkdir -p "$b"
  cat >"$b/stb.c" <<'EOF'
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
EOF
  cat >"$b/tinygltf.cpp" <<'EOF'
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_INCLUDE_STB_IMAGE
#define TINYGLTF_NO_INCLUDE_STB_IMAGE_WRITE
#include <stb_image.h>
#include <stb_image_write.h>
#include <tiny_gltf.h>
EOF
  $cc -O2 -c "$b/stb.c" -I"$inc/stb" -o "$b/stb.o"
  $cxx -O2 -std=c++17 -c "$b/tinygltf.cpp" -I"$inc" -I"$inc/stb" -o "$b/tinygltf.o"
  $target-ar rcs "$lib/libstb.a" "$b/stb.o"
  $target-ar rcs "$lib/libtinygltf.a" "$b/tinygltf.o"
  cat >"$lib/pkgconfig/stb.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include/stb

Name: stb
Description: single-file image libraries (Debian's headers, cross-built)
Version: 0.0
Libs: -L\${libdir} -lstb
Cflags: -I\${includedir}
EOF
  cat >"$lib/cmake/TinyGLTF/TinyGLTFConfig.cmake" <<EOF
# Debian's tinygltf header, compiled for Windows by scripts/install-win-deps.sh.
if(NOT TARGET TinyGLTF::TinyGLTF)
  add_library(TinyGLTF::TinyGLTF STATIC IMPORTED)
  set_target_properties(TinyGLTF::TinyGLTF PROPERTIES
    IMPORTED_LOCATION "$lib/libtinygltf.a"
    INTERFACE_INCLUDE_DIRECTORIES "$inc;$inc/stb"
    INTERFACE_LINK_LIBRARIES "$lib/libstb.a")
endif()
set(TinyGLTF_FOUND TRUE)
EOF
}

parts=(
  "sdl2 libsdl2-dev build_sdl2"
  "freetype libfreetype-dev build_freetype"
  "epoxy libepoxy-dev build_epoxy"
  "googletest googletest build_googletest"
)
headers_version="glm $(version_of libglm-dev) stb $(version_of libstb-dev) tinygltf $(version_of libtinygltf-dev) json $(version_of nlohmann-json3-dev) spdlog $(version_of libspdlog-dev) fmt $(version_of libfmt-dev)"

todo=0
for part in "${parts[@]}"; do
  read -r name pkg _ <<<"$part"
  current "$name" "$(version_of "$pkg")" || todo=1
done
current headers "$headers_version" || todo=1
if ((todo == 0)); then
  say "up to date in $prefix"
  exit 0
fi

ensure_deb_src
work=$(mktemp -d "${TMPDIR:-/var/tmp}/brimlow-win-deps.XXXXXX")
for part in "${parts[@]}"; do
  read -r name pkg fn <<<"$part"
  ver=$(version_of "$pkg")
  current "$name" "$ver" && continue
  say "cross-building $name $ver"
  "$fn" "$ver"
  stamp "$name" "$ver"
done
if ! current headers "$headers_version"; then
  say "header-only libraries: $headers_version"
  build_headers
  stamp headers "$headers_version"
fi
say "done: $prefix"
