// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/import/ImportField.h"
#include "core/sheets/Sheet.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace Import {

// One column of the sheet and what it is read as.
struct MappedColumn
{
    int index = 0; // 0-based column of the sheet
    QString heading; // as the heading row shows it
    Field field = Field::None;
    QString subject; // for Field::SubjectMark: the school's name of the subject
    QString question; // for Field::Question: the question's number as the heading gives it
    // Not read because the column `sameAs` (0-based) is read as the same field or subject: a
    // subject named twice ("语文" and "语文成绩", or one heading merged over two columns).
    int sameAs = -1;
};

// How the rows of a sheet are read: which row holds the headings (the rows above it, titles
// and blank lines, are skipped) and what each column means. Detect() proposes it from the
// headings; the user may change any column before the import reads the rows.
class SheetMapping
{
public:
    // The first rows looked at for the heading row.
    static constexpr int kHeadingSearchRows = 30;

    // The heading row is the one of the first rows whose cells name the most known columns,
    // among them one that identifies a student (学号, 考号 or 姓名). `subjects` are the school's
    // subject names: in a sheet of marks a column headed by one of them (or "语文成绩") is that
    // subject's marks; a heading merged over several columns heads each of them, and under a
    // subject's heading in the row above, 分数 (成绩, 得分) is that subject's marks and 名次 its
    // rank ("语文" over "分数" and "名次"). In a sheet of marks per question they are the numbers of
    // the paper's questions, where a paper is known: a column headed by a question number in one
    // of its spellings (1, 第1题, T1, 一(1), 13(2), 选择1…) or by one of these is that question's.
    // No such row: ok() is false.
    static SheetMapping Detect(const Sheet& sheet, Kind kind, const QStringList& subjects);
    // What a heading means in a sheet of this kind; `subject` gets the subject's name for
    // Field::SubjectMark.
    static Field Recognise(const QString& heading, Kind kind, const QStringList& subjects, QString* subject = nullptr);
    // A heading without the blanks inside it ("姓  名"), a colon or star after it, or a part in
    // brackets ("语文（150分）"), A-Z in lower case.
    static QString NormaliseHeading(const QString& heading);

    Kind kind() const { return m_kind; }
    bool ok() const { return m_headingRow >= 0; }
    // 0-based; -1 when none was found.
    int headingRow() const { return m_headingRow; }
    // How many rows from the top were looked at for it (1-based: rows 1 … this).
    int rowsLookedAt() const { return m_rowsLookedAt; }
    // The same columns read from another sheet whose heading row is `row` (a sheet of the same
    // shape).
    SheetMapping withHeadingRow(int row) const;
    const QList<MappedColumn>& columns() const { return m_columns; }

    // The first column read as `field`; -1 when none is.
    int columnOf(Field field) const;
    bool has(Field field) const { return columnOf(field) >= 0; }
    // A column is read as this subject's marks; the first such column, -1 when none is.
    bool hasSubject(const QString& subject) const;
    // A column is read as this question's (by its number's key); the first such column, -1 when
    // none is.
    bool hasQuestion(const QString& number) const { return columnOfQuestion(number) >= 0; }
    int columnOfQuestion(const QString& number) const;
    int columnOfSubject(const QString& subject) const;
    // Marks one per row (a 科目 and a 成绩 column) rather than one column per subject.
    bool isLong() const { return has(Field::Subject) && has(Field::Mark); }
    // There is a 考号 column and no 学号 column: the 考号 may be read as the 学号 if the user
    // confirms that in this school they are the same.
    bool examNoOffered() const { return has(Field::ExamNo) && !has(Field::StudentNo); }
    void useExamNoAsStudentNo();

    // Reads column `index` as `field` (and `subject`, or for a question its number, by default
    // the heading); a field that is read once only (all but None, NotASubject, SubjectMark and
    // Question) is taken from the column that had it.
    void set(int index, Field field, const QString& subject = {});
    // The question columns, in the sheet's order.
    QList<MappedColumn> questionColumns() const;

private:
    Kind m_kind = Kind::Students;
    int m_headingRow = -1;
    int m_rowsLookedAt = 0;
    QList<MappedColumn> m_columns;
};

// Names as the database compares them: letters A-Z without regard to case, nothing else folded.
QString FoldName(const QString& name);

} // namespace Import
