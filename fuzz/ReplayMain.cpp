// SPDX-License-Identifier: GPL-3.0-or-later
// A fuzz target's harness without the fuzzer: runs LLVMFuzzerTestOneInput once on every file
// under the folders and files given (a folder that does not exist holds none; README.md files
// are no inputs), so that the normal build (and ctest) replays every crash case and seed with
// the same code the fuzzer runs.
#include "fuzz/FuzzReading.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char** argv)
{
    int files = 0;
    for (int i = 1; i < argc; ++i) {
        const QString place = QString::fromLocal8Bit(argv[i]);
        QStringList paths;
        if (QFileInfo(place).isDir()) {
            QDirIterator it(place, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                if (!path.endsWith(QLatin1String("README.md")))
                    paths << path;
            }
        } else if (QFileInfo::exists(place)) {
            paths << place;
        }
        paths.sort();
        for (const QString& path : std::as_const(paths)) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
                return 1;
            }
            const QByteArray bytes = f.readAll();
            std::printf("%s\n", qPrintable(path));
            std::fflush(stdout);
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
            ++files;
        }
    }
    std::printf("%d inputs ran\n", files);
    return 0;
}
