// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

// A sheet of parents' codes for a class: a slip per student, to be cut apart and handed out,
// with the student's name, 学号 and class, the code in groups of four and how to use it. The
// codes exist only on this sheet: the database keeps their hashes.
class CodeSheetRenderer
{
public:
    struct Slip
    {
        QString name;
        QString number;
        QString klass;
        QString code; // as printed: ABCD-EFGH-JKLM
    };
    static constexpr int PerPage = 8;

    CodeSheetRenderer(QString title, QList<Slip> slips);
    int pageCount() const;
    // A new PDF file, written whole or not at all; returns an empty text, or what went wrong.
    QString writePdf(const QString& path) const;

private:
    QString m_title;
    QList<Slip> m_slips;
};
