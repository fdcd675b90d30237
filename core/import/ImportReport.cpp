// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/import/ImportReport.h"

#include "core/base/AtomicFile.h"
#include "core/base/Format.h"

#include <QSet>

namespace Import {

namespace {

// Makes one CSV field. The text goes through SpreadsheetText first, and the need for quotes is
// judged on that result, not on the given text.
QString csvField(const QString& given)
{
    const QString text = SpreadsheetText(given);
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    // Inner quotes are doubled before the outer ones are added: a"b becomes "a""b". In the other
    // order the outer quotes would be doubled too.
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// Builds the place shown before a message. Row 3, column 3 and heading 语文 give "第 3 行，第 C 列（语文）";
// a part whose number is 0 is left out, and the heading shows only beside a column.
QString where(const Problem& p)
{
    QString at;
    if (p.row > 0)
        at = QStringLiteral("第 %1 行").arg(p.row);
    if (p.column > 0) {
        if (!at.isEmpty())
            at += QStringLiteral("，");
        at += QStringLiteral("第 %1 列").arg(Report::ColumnLetters(p.column));
        if (!p.heading.isEmpty())
            at += QStringLiteral("（%1）").arg(p.heading);
    }
    return at;
}

} // namespace

// refuse, warn and notRead differ only in severity and append in the order of the calls. Each
// copies currentSheet at that moment, so it must be set before a sheet's rows are checked.
void Report::refuse(int row, int column, const QString& heading, const QString& message)
{
    problems << Problem { Problem::Severity::Refused, row, column, heading, message, currentSheet };
}

void Report::warn(int row, int column, const QString& heading, const QString& message)
{
    problems << Problem { Problem::Severity::Warning, row, column, heading, message, currentSheet };
}

void Report::notRead(int column, const QString& heading, const QString& message)
{
    // Row 0 marks a problem about the column as a whole, so where() and csv() give no row for it.
    problems << Problem { Problem::Severity::NotRead, 0, column, heading, message, currentSheet };
}

bool Report::ok() const
{
    return failure.isEmpty() && count(Problem::Severity::Refused) == 0;
}

int Report::refusedRows() const
{
    // A set counts a row once however many refusals it has: two bad cells in row 5 make one
    // refused row here and two in count().
    QSet<int> rows;
    for (const Problem& p : problems) {
        if (p.severity == Problem::Severity::Refused)
            rows.insert(p.row);
    }
    return int(rows.size());
}

int Report::count(Problem::Severity severity) const
{
    int n = 0;
    for (const Problem& p : problems)
        n += p.severity == severity ? 1 : 0;
    return n;
}

QString Report::summary() const
{
    // The failure is tested first because ok() is false for it as well, and the text below about
    // refused rows would not fit it.
    if (!failure.isEmpty())
        return failure + QStringLiteral("\n没有导入任何数据，数据库没有改动。") + source();
    if (!ok())
        return QStringLiteral("有 %1 行不能导入（共 %2 个问题，见下面的报告）。没有导入任何数据，数据库没有改动。"
                              "请改正文件后重新导入。")
                   .arg(refusedRows())
                   .arg(count(Problem::Severity::Refused))
            + source();
    QStringList parts;
    if (studentsAdded || studentsChanged || studentsUnchanged)
        parts << QStringLiteral("新增学生 %1 名，更新学生 %2 名，没有变化的学生 %3 名")
                     .arg(studentsAdded)
                     .arg(studentsChanged)
                     .arg(studentsUnchanged);
    // The test for empty parts keeps the summary from having no counts at all: when every count is
    // 0, this line is still written with zeros.
    if (marksAdded || marksReplaced || marksKept || marksUnchanged || marksBlank || parts.isEmpty())
        parts << QStringLiteral("新增成绩 %1 条，替换成绩 %2 条，保留原有成绩 %3 条，与库中相同 %4 条，空白 %5 个")
                     .arg(marksAdded)
                     .arg(marksReplaced)
                     .arg(marksKept)
                     .arg(marksUnchanged)
                     .arg(marksBlank);
    if (questionMarks)
        parts << QStringLiteral("小题成绩 %1 个（科目成绩为各题之和）").arg(questionMarks);
    // These marks are already in the counts above, so they get a part of their own and must not be
    // added to the others.
    if (marksAbsent || marksExempt)
        parts << QStringLiteral("表中记为缺考的 %1 个、免考的 %2 个").arg(marksAbsent).arg(marksExempt);
    QString text = (dryRun ? QStringLiteral("检查完毕，可以导入（这次只是检查，没有写入数据库）。将会：")
                           : QStringLiteral("导入完成："))
        + parts.join(QStringLiteral("；")) + QStringLiteral("。");
    if (!paper.isEmpty())
        text += QStringLiteral("\n试卷：") + paper + QStringLiteral("。");
    if (!namesCreated.isEmpty())
        text += (dryRun ? QStringLiteral("\n将新建：") : QStringLiteral("\n新建了："))
            + namesCreated.join(QStringLiteral("、")) + QStringLiteral("。");
    // Warnings do not make ok() false, so they are mentioned in a summary of success.
    if (const int warnings = count(Problem::Severity::Warning))
        text += QStringLiteral("\n有 %1 个警告，请查看报告。").arg(warnings);
    return text + source();
}

QString Report::source() const
{
    // The line break at the start of the text belongs to the result, since summary() appends it
    // directly. With neither a file nor a read sheet there is no line, even if sheetsLeft has
    // names.
    if (file.isEmpty() && sheetsRead.isEmpty())
        return {};
    QString text = QStringLiteral("\n文件");
    if (!file.isEmpty())
        text += QStringLiteral("“%1”").arg(file);
    if (!sheetsRead.isEmpty())
        text += QStringLiteral("，读取的工作表：") + sheetsRead.join(QStringLiteral("、"));
    if (!sheetsLeft.isEmpty())
        text += QStringLiteral("；没有读取的工作表：") + sheetsLeft.join(QStringLiteral("、"));
    return text + QStringLiteral("。");
}

QStringList Report::problemLines() const
{
    QStringList lines;
    for (const Problem& p : problems) {
        QString at = where(p);
        if (sheetsRead.size() > 1 && !p.sheet.isEmpty())
            at = QStringLiteral("工作表“%1”").arg(p.sheet) + at;
        // One arg() call with all four texts fills the places in a single pass, so a "%1" inside a
        // message or heading stays as it is. Chained calls would replace it.
        lines << QStringLiteral("%1%2%3：%4")
                     .arg(SeverityName(p.severity), at.isEmpty() ? QString() : QStringLiteral(" "), at, p.message);
    }
    return lines;
}

QByteArray Report::csv() const
{
    // The same test picks the heading line and the extra field in each row; the two must agree or
    // the columns shift.
    const bool sheets = sheetsRead.size() > 1;
    QString text
        = sheets ? QStringLiteral("工作表,行,列,列名,类别,说明\r\n") : QStringLiteral("行,列,列名,类别,说明\r\n");
    for (const Problem& p : problems) {
        // The order follows 行, 列, 列名, 类别, 说明 in the heading line, and a 0 becomes an empty field.
        QStringList fields { p.row > 0 ? QString::number(p.row) : QString(),
                             p.column > 0 ? ColumnLetters(p.column) : QString(), p.heading, SeverityName(p.severity),
                             p.message };
        if (sheets)
            fields.prepend(p.sheet);
        QStringList quoted;
        for (const QString& f : fields)
            quoted << csvField(f);
        text += quoted.join(u',') + QStringLiteral("\r\n");
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QString Report::saveCsv(const QString& path) const
{
    // Passes on the answer of writeWhole, so the whole CSV is built in memory before anything is
    // written.
    return AtomicFile::writeWhole(path, csv());
}

QString Report::ColumnLetters(int column)
{
    QString letters;
    // Letters run from A = 1 to Z = 26 with no zero, hence the c - 1 in both places. For 28, 27 %
    // 26 gives B and 27 / 26 leaves 1, which gives A in front: "AB". For 26 the result is "Z", and
    // for 0 or less it is empty.
    for (int c = column; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters;
}

QString Report::SeverityName(Problem::Severity severity)
{
    switch (severity) {
    case Problem::Severity::Refused:
        return QStringLiteral("不能导入");
    case Problem::Severity::Warning:
        return QStringLiteral("警告");
    case Problem::Severity::NotRead:
        return QStringLiteral("未读取");
    }
    return {};
}

} // namespace Import
