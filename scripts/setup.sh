#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the main job need.
# Idempotent and quick when everything is already present.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git clang lld clang-format libclang-rt-14-dev
  # Qt 6
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-multimedia-dev qt6-webengine-dev qt6-pdf-dev
  qt6-l10n-tools qt6-tools-dev qt6-tools-dev-tools qt6-qpa-plugins qt6-image-formats-plugins
  libgl-dev libvulkan-dev
  # app libraries
  libmosquitto-dev libssl-dev libplist-dev librlottie-dev libmpv-dev libzbar-dev libqrencode-dev
  qtkeychain-qt6-dev libjpeg-dev zlib1g-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # testbed
  mosquitto libcpp-httplib-dev libsqlite3-dev nlohmann-json3-dev nginx libnginx-mod-rtmp ffmpeg openssl
  # running the app
  fonts-noto-cjk fonts-noto-color-emoji xvfb x11-utils xauth dbus-x11 imagemagick
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup: installing ${#missing[@]} packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
# The packaged mosquitto and nginx services are not used: the testbed starts its own on loopback.
if command -v systemctl >/dev/null 2>&1; then
  $SUDO systemctl disable --now mosquitto nginx >/dev/null 2>&1 || true
fi
echo "setup: done"
