#!/usr/bin/env bash
# Shared first half of ./run and ./test: install what is missing, then configure and build.
# Sourced, not executed; expects $VELTRANE_ROOT to be the checkout.

set -euo pipefail

VELTRANE_BUILD="${VELTRANE_BUILD:-$VELTRANE_ROOT/build}"

veltrane_packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev libqt6sql6-sqlite qt6-charts-dev libqt6opengl6-dev libxkbcommon-dev qt6-translations-l10n
    libsqlite3-dev sqlite3 libsodium-dev libxlsxwriter-dev
    xvfb xauth fonts-noto-cjk xdg-utils
    poppler-utils python3-openpyxl
)

veltrane_install_missing() {
    local missing=()
    local p
    for p in "${veltrane_packages[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    echo "Installing missing packages: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            sudo=(sudo)
        else
            echo "These packages are missing and this user cannot install them: ${missing[*]}" >&2
            echo "Ask an administrator to run: apt-get install ${missing[*]}" >&2
            exit 1
        fi
    fi
    export DEBIAN_FRONTEND=noninteractive
    # The package lists may be stale or absent on a fresh machine; refresh them only once.
    if ! "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null; then
        "${sudo[@]}" apt-get update -q </dev/null
        "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
    fi
}

veltrane_build() {
    if [ ! -f "$VELTRANE_BUILD/build.ninja" ]; then
        cmake -S "$VELTRANE_ROOT" -B "$VELTRANE_BUILD" -G Ninja \
            -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRANE_WERROR=ON
    fi
    cmake --build "$VELTRANE_BUILD" -- -j"$(nproc)"
}

veltrane_install_missing
veltrane_build
