# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the seed corpus of each fuzz target from the reader tests' files: seeds.py REPO OUT.
OUT/seeds/TARGET/ gets the files the target reads; for xlsx_parts the XML parts of each .xlsx,
joined as that target splits them. Every crash case of a target is a seed too."""
import os
import shutil
import subprocess
import sys
import zipfile

repo, out = sys.argv[1], sys.argv[2]
data = os.path.join(repo, "tests", "data", "sheets")
generated = os.path.join(out, "generated")
subprocess.run([sys.executable, os.path.join(data, "generate.py"), generated], check=True)

seeds = {t: os.path.join(out, "seeds", t) for t in ("csv", "xlsx", "xlsx_parts", "xls", "http")}
for folder in seeds.values():
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)


def files(folder, suffix):
    if not os.path.isdir(folder):
        return []
    return sorted(os.path.join(folder, f) for f in os.listdir(folder) if f.endswith(suffix))


# The zip bomb takes a second per run: a fuzzer learns nothing from it that a test does not show.
workbooks = [f for f in files(os.path.join(data, "libreoffice"), ".xlsx") + files(generated, ".xlsx")
             + files(os.path.join(generated, "damaged"), ".xlsx") if not f.endswith("bomb.xlsx")]
for f in workbooks:
    shutil.copy(f, os.path.join(seeds["xlsx"], os.path.basename(f)))
for f in files(os.path.join(data, "libreoffice"), ".xls") + files(generated, ".xls") + files(
        os.path.join(generated, "damaged"), ".xls"):
    shutil.copy(f, os.path.join(seeds["xls"], os.path.basename(f)))
for f in files(os.path.join(data, "libreoffice"), ".csv"):
    shutil.copy(f, os.path.join(seeds["csv"], os.path.basename(f)))
text = "学号,名字,地址\r\n00123,张三,\"北京路\r\n1号\"\r\n"
with open(os.path.join(seeds["csv"], "gb18030.csv"), "wb") as f:
    f.write(text.encode("gb18030"))
with open(os.path.join(seeds["csv"], "utf16.csv"), "wb") as f:
    f.write(b"\xff\xfe" + text.replace(",", "\t").encode("utf-16-le"))
with open(os.path.join(seeds["csv"], "semicolons.csv"), "wb") as f:
    f.write("\ufeff学号;成绩\n001;85,5\n".encode("utf-8"))

order = ["xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/styles.xml", "xl/sharedStrings.xml"]
for f in workbooks:
    try:
        with zipfile.ZipFile(f) as z:
            names = z.namelist()
            parts = [z.read(n) if n in names else b"" for n in order]
            parts += [z.read(n) for n in sorted(names) if n.startswith("xl/worksheets/sheet")]
    except (zipfile.BadZipFile, KeyError, OSError, EOFError, zipfile.LargeZipFile):
        continue
    with open(os.path.join(seeds["xlsx_parts"], os.path.basename(f) + ".parts"), "wb") as out_file:
        out_file.write(b"\x06" + b"\0".join(parts))

# The web service's requests: the first byte says where each comes from.
http = os.path.join(repo, "tests", "data", "http")
for f in files(os.path.join(http, "requests"), ".http"):
    shutil.copy(f, os.path.join(seeds["http"], os.path.basename(f)))

for target, folder in seeds.items():
    crashes = os.path.join(http if target == "http" else data, "crashes", target if target != "http" else "")
    for f in files(crashes, ""):
        if not f.endswith(".md"):
            shutil.copy(f, os.path.join(folder, "crash-" + os.path.basename(f)))
