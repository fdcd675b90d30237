#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Shared first half of ./run and ./test: install what is missing, then configure and build.
# Sourced, not executed; expects $VELTRANE_ROOT to be the checkout.

set -euo pipefail

VELTRANE_BUILD="${VELTRANE_BUILD:-$VELTRANE_ROOT/build}"
# More options for a build folder's first configuration, e.g. -DVELTRANE_SANITIZE=ON.
VELTRANE_CMAKE_OPTIONS="${VELTRANE_CMAKE_OPTIONS:-}"

# One line per concern, each package with what uses it.
veltrane_packages=(
    cmake ninja-build g++ pkg-config       # the build
    qt6-base-dev                           # Qt Core, Gui, Widgets, Test
    qt6-translations-l10n                  # Qt's own buttons in Chinese (确定, 取消)
    libsqlite3-dev                         # the database engine
    libpq-dev                              # the client library of the database server
    postgresql-15 postgresql-client-15     # tests: a throwaway server; backups: pg_dump, pg_restore
    pgbouncer                              # tests: the connection pooler in front of the throwaway server
    libsodium-dev                          # password hashes
    libxlsxwriter-dev                      # exported workbooks
    fonts-noto-cjk                         # Chinese text on screen
    xdg-utils                              # opens an exported workbook in the spreadsheet program
    xvfb xauth                             # xvfb-run: the program without a display
    qt6-charts-dev libqt6opengl6-dev libxkbcommon-dev  # the trend charts (Qt Charts needs the other two)
    poppler-utils                          # tests: PDF score slips read back (pdftotext, pdfinfo)
    python3-openpyxl                       # tests: report workbooks read back, workbooks for the readers
    python3                                # the package's changelog from CHANGELOG.md; tests and scripts
    python3-xlwt                           # tests: .xls workbooks written by another program's library
    libminizip-dev                         # reading .xlsx workbooks (zip archives)
    libboost1.81-dev                       # veltrane-web: the HTTP layer (Boost.Beast and Asio, headers)
    libssl-dev                             # veltrane-web: TLS of its own, with the school's certificate
    chromium chromium-driver python3-selenium  # tests: veltrane-web's pages in a headless browser
    clang libclang-rt-14-dev               # fuzz/run: the readers' fuzz targets
    sqlite3                                # bench/run: the sqlite3 shell is the rebuilds' floor
    clang-format                           # the format check among the tests
    dpkg-dev file                          # cpack -G DEB: dependencies from the shared libraries
    lintian                                # tests: the built package checked against Debian's policy
    appstream                              # tests: the software centres' entry checked (appstreamcli)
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

    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        # Never a password prompt: ./test also runs where nobody types (CI, no terminal).
        if ! command -v sudo >/dev/null 2>&1; then
            echo "These packages are missing and this user cannot install them: ${missing[*]}" >&2
            echo "Ask an administrator to run: apt-get install ${missing[*]}" >&2
            exit 1
        fi
        if ! sudo -n true 2>/dev/null; then
            echo "These packages are missing: ${missing[*]}" >&2
            echo "sudo would ask for a password here. Install them first, then run this again:" >&2
            echo "  sudo apt-get install --no-install-recommends ${missing[*]}" >&2
            exit 1
        fi
        sudo=(sudo -n)
    fi
    echo "Installing missing packages: ${missing[*]}"
    # sudo drops the environment, so DEBIAN_FRONTEND goes on the command line.
    local apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -q)
    # The package lists may be stale or absent on a fresh machine; refresh them only once.
    if ! "${apt[@]}" install -y --no-install-recommends "${missing[@]}" </dev/null; then
        "${apt[@]}" update </dev/null
        "${apt[@]}" install -y --no-install-recommends "${missing[@]}" </dev/null
    fi
}

veltrane_build() {
    if [ ! -f "$VELTRANE_BUILD/build.ninja" ]; then
        # shellcheck disable=SC2086 # the options are words
        cmake -S "$VELTRANE_ROOT" -B "$VELTRANE_BUILD" -G Ninja \
            -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRANE_WERROR=ON $VELTRANE_CMAKE_OPTIONS
    fi
    cmake --build "$VELTRANE_BUILD" -- -j"$(nproc)"
}

veltrane_install_missing
# VELTRANE_INSTALL_ONLY=1: the packages alone (fuzz/run builds a folder of its own).
[ "${VELTRANE_INSTALL_ONLY:-0}" = 1 ] || veltrane_build
