#!/usr/bin/env bash
# Installs every Debian package the project needs. Idempotent: does nothing when all are present.
# Must run as root (apt-get); CI and a fresh machine call it through `make`.
set -euo pipefail

packages=(
  build-essential cmake make git pkg-config ninja-build
  clang clang-format libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libepoxy-dev libglm-dev libfreetype-dev fonts-dejavu-core
  libstb-dev libtinygltf-dev nlohmann-json3-dev libspdlog-dev libfmt-dev
  xvfb xauth xdotool libgl1-mesa-dri mesa-utils imagemagick
  nodejs
)

bash "$(dirname "$0")/apt-install.sh" install-deps "${packages[@]}"

# The glTF validator that checks the generated models (npm, pinned by its lock file).
validator_dir="$(cd "$(dirname "$0")/.." && pwd)/tools/gltf-validate"
if [ ! -f "$validator_dir/node_modules/gltf-validator/package.json" ]; then
  if ! command -v npm >/dev/null 2>&1; then
    if [ "$(id -u)" -ne 0 ]; then
      echo "install-deps: npm is missing (run as root)" >&2
      exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends npm >/dev/null
  fi
  echo "install-deps: installing the glTF validator"
  (cd "$validator_dir" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi
