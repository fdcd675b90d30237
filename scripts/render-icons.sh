#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders data/icons/veltrane.svg into the PNG sizes committed beside it (the sizes are
# VELTRANE_ICON_SIZES in CMakeLists.txt). Run it after changing the drawing; it needs rsvg-convert
# (Debian package librsvg2-bin), which neither the build nor the program needs.
set -euo pipefail
icons="$(cd "$(dirname "${BASH_SOURCE[0]}")/../data/icons" && pwd)"
for size in 16 24 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" "$icons/veltrane.svg" -o "$icons/veltrane-$size.png"
done
