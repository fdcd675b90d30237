// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>

// A PDF file read back with poppler-utils: its text as a reader would copy it, and its pages.
namespace PdfText {

inline QString text(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") });
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        qFatal("pdftotext failed on %s", qPrintable(pdf));
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline int pages(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), { pdf });
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        qFatal("pdfinfo failed on %s", qPrintable(pdf));
    const auto m
        = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The fonts the file embeds, as pdffonts lists them ("name type encoding emb …").
inline QString fonts(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdffonts"), { pdf });
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        qFatal("pdffonts failed on %s", qPrintable(pdf));
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace PdfText
