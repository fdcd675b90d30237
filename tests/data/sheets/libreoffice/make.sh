#!/usr/bin/env bash
# Made once with LibreOffice Calc 7.4 (Debian's libreoffice-calc-nogui) and committed, so that
# the tests read files as a spreadsheet program saves them; the test run needs no office suite.
# Run again only to change them: ./make.sh (needs soffice and /usr/bin/python3 with openpyxl).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
mkdir -p "$HOME"

/usr/bin/python3 source.py "$work/school.xlsx"
soffice --headless --calc --convert-to xlsx --outdir "$work/xlsx" "$work/school.xlsx"
soffice --headless --calc --convert-to xls --outdir "$work/xls" "$work/school.xlsx"
cp "$work/xlsx/school.xlsx" school.xlsx
cp "$work/xls/school.xls" school.xls

# The student list from a CSV, its 学号 column (the first) read as text, as a user imports it.
csvfilter='CSV:44,34,76,1,1/2'
soffice --headless --infilter="$csvfilter" --convert-to xlsx --outdir "$work/xlsx" students.csv
soffice --headless --infilter="$csvfilter" --convert-to xls --outdir "$work/xls" students.csv
cp "$work/xlsx/students.xlsx" students.xlsx
cp "$work/xls/students.xls" students.xls
