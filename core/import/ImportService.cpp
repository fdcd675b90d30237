// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/import/ImportService.h"

#include "core/data/Database.h"
#include "core/data/Workbook.h"
#include "core/data/WriteSeeingOthers.h"
#include "core/db/DbError.h"
#include "core/import/CellValues.h"
#include "core/import/Importers.h"
#include "core/import/MappedRow.h"
#include "core/import/NameIndex.h"
#include "core/papers/AnswerKey.h"
#include "core/papers/PaperStore.h"
#include "core/sheets/CellText.h"
#include "core/sheets/SheetFile.h"

namespace Import {

namespace {

// What a column that is not read is said to be in the report.
QString notReadReason(const MappedColumn& c, Kind kind)
{
    // A repeated column is explained first, whatever its field or heading. sameAs counts from 0
    // and is negative when there is no other column, while ColumnLetters counts from 1.
    if (c.sameAs >= 0)
        return QStringLiteral("已经从第 %1 列读取（同一%2出现了两次，或一个标题合并在几列上），这一列没有读取。")
            .arg(Report::ColumnLetters(c.sameAs + 1),
                 kind == Kind::Marks       ? QStringLiteral("科目")
                     : kind == Kind::Items ? QStringLiteral("题")
                                           : QStringLiteral("列"));
    // The tests go from the particular to the general, and the first that fits gives the reason.
    // The sentences by kind come last because they fit only a column with a heading that was not
    // recognised.
    if (c.heading.isEmpty())
        return QStringLiteral("这一列没有标题，没有读取。");
    if (c.field == Field::ExamNo)
        return QStringLiteral("考号没有当作学号读取。");
    if (c.field == Field::NotASubject)
        return QStringLiteral("不是科目，没有读取。");
    if (kind == Kind::Marks)
        return QStringLiteral("不是本校的科目，也不是认识的列，没有读取。");
    if (kind == Kind::Items)
        return QStringLiteral("不是题号，也不是认识的列，没有读取。");
    return QStringLiteral("不是认识的列，没有读取。");
}

// Why the mapping cannot be read at all; empty when it can.
QString mappingFailure(const SheetMapping& m, const Options& o)
{
    // The checks below rely on a heading row having been found, so this one comes first. The first
    // failure found is the only one reported.
    if (!m.ok())
        return m.rowsLookedAt() == 0
            ? QStringLiteral("表中没有内容。")
            : QStringLiteral("看过表的第 1 至 %1 行，找不到标题行（要有“学号”或“姓名”等列名）。").arg(m.rowsLookedAt());
    // The hint is added only where a missing 学号 is the trouble, since reading 考号 as 学号 would cure
    // it.
    const QString examNoHint = m.examNoOffered()
        ? QStringLiteral("表中有“考号”列；如果本校的考号就是学号，请把它当作学号读取。")
        : QString();
    if (o.kind == Kind::Students) {
        if (!m.has(Field::StudentNo))
            return QStringLiteral("表中没有“学号”列。") + examNoHint;
        return {};
    }
    if (!m.has(Field::StudentNo) && !m.has(Field::Name))
        return QStringLiteral("表中没有“学号”列，也没有“姓名”列。") + examNoHint;
    if (o.kind == Kind::Items) {
        if (o.exam.isEmpty() || o.subject.isEmpty())
            return QStringLiteral("请选择考试和科目。");
        if (!m.has(Field::Question))
            return QStringLiteral("表中没有一列是小题（列名是题号，如 1、第1题、T1、13(2)）。");
    }
    // Names are looked up within a class, so both parts must come from the same source: both
    // options, or both columns. A grade in the options with only a 班级 column is refused.
    if (!m.has(Field::StudentNo) && (o.grade.isEmpty() || o.className.isEmpty())
        && !(m.has(Field::Grade) && m.has(Field::Class)))
        return QStringLiteral("表中没有学号，要按姓名找学生，需要选择年级和班级，或在表中写明年级和班级。");
    // The checks from here on are for Marks alone; an Items import has already been asked for its
    // exam and subject in the options.
    if (o.kind == Kind::Items)
        return {};
    if (o.exam.isEmpty() && !m.has(Field::Exam))
        return QStringLiteral("请选择考试，或在表中加一列“考试”。");
    // The two columns make sense only as a pair: one names the subject and the other holds its
    // mark. Having neither is fine here, as the sheet may have a column per subject.
    if (m.has(Field::Subject) != m.has(Field::Mark))
        return m.has(Field::Subject) ? QStringLiteral("表中有“科目”列，却没有“成绩”列。")
                                     : QStringLiteral("表中有“成绩”列，却没有“科目”列。");
    if (!m.isLong() && !m.has(Field::SubjectMark))
        return QStringLiteral(
                   "看过表的第 1 至 %1 行，标题取第 %2 行：其中没有一列是本校的科目（也没有“科目”和“成绩”两列）。")
            .arg(m.rowsLookedAt())
            .arg(m.headingRow() + 1);
    return {};
}

// Shows a cell as the readers in CellValues understand it, so that the user sees the meaning and
// not just the text. What cannot be used as the column's field is put in full-width brackets with
// the cell's text.
QString previewText(const MappedColumn& c, const SheetCell& cell)
{
    switch (c.field) {
    case Field::None:
    case Field::NotASubject:
    case Field::ExamNo:
        return TextOf(cell);
    case Field::StudentNo:
    case Field::Age:
    case Field::Phone:
        return NumberTextOf(cell);
    case Field::BirthDate: {
        const std::optional<QDate> d = DateOf(cell);
        // DateOf gives nothing for a blank cell, which shows as blank; an invalid date shows the
        // cell's own text instead.
        if (!d)
            return {};
        return d->isValid() ? d->toString(Qt::ISODate) : QStringLiteral("（不是日期：%1）").arg(TextOf(cell));
    }
    case Field::Question: {
        const MarkValue m = MarkOf(cell);
        if (m.kind == MarkValue::Kind::Number)
            return CellText::FromNumber(m.value);
        // A question column may hold answers instead of marks, and MarkOf calls such a text Bad.
        // AnswerKey::Letters therefore gets to read it before it is shown as no mark.
        if (m.kind == MarkValue::Kind::Bad)
            return AnswerKey::Letters(m.text).value_or(QStringLiteral("（不是成绩：%1）").arg(m.text));
        // For a question, a state such as 缺考 ends here too and shows as no mark, unlike in the
        // subject and total columns below.
        return m.text.isEmpty() ? QString() : QStringLiteral("（%1：无成绩）").arg(m.text);
    }
    case Field::Total:
    case Field::Mark:
    case Field::SubjectMark: {
        const MarkValue m = MarkOf(cell);
        if (m.kind == MarkValue::Kind::Number)
            return CellText::FromNumber(m.value);
        if (m.kind == MarkValue::Kind::Bad)
            return QStringLiteral("（不是数字：%1）").arg(m.text);
        if (m.kind == MarkValue::Kind::State)
            return MarkStateText(m.state);
        if (m.kind == MarkValue::Kind::Uncomputed)
            return QStringLiteral("（公式，没有保存结果：%1）").arg(m.text);
        return m.text.isEmpty() ? QString() : QStringLiteral("（%1：无成绩）").arg(m.text);
    }
    default:
        return TextOf(cell);
    }
}

// Every column that is not read is listed: one with a heading, and one without that holds
// something below the heading row.
void listColumnsNotRead(const Sheet& sheet, const SheetMapping& mapping, Kind kind, Report& report)
{
    // Looks only below the heading row and stops at the first cell that is not empty. It runs to
    // the end of the sheet for an empty column, so the loop below asks it only when there is no
    // heading.
    const auto holdsSomething = [&](int column) {
        for (int r = mapping.headingRow() + 1; r < sheet.rowCount(); ++r) {
            if (!sheet.cell(r, column).isEmpty())
                return true;
        }
        return false;
    };
    for (const MappedColumn& c : mapping.columns()) {
        const bool read = c.field != Field::None && c.field != Field::NotASubject && c.field != Field::ExamNo;
        if (!read && (!c.heading.isEmpty() || holdsSomething(c.index)))
            report.notRead(c.index + 1, c.heading, notReadReason(c, kind));
    }
    // The sheet can be wider than the mapping's list. These columns have no MappedColumn and so no
    // heading to report; only their cells tell whether they matter.
    for (int c = int(mapping.columns().size()); c < sheet.columnCount(); ++c) {
        if (holdsSomething(c))
            report.notRead(c + 1, QString(), QStringLiteral("这一列没有标题，没有读取。"));
    }
}

} // namespace

// Either error or sheet is filled, never both. An empty sheetName takes the reader's first sheet.
ReadSheet ReadFile(const QString& path, const QString& sheetName)
{
    ReadSheet out;
    SheetFile::Opened opened = SheetFile::open(path);
    if (!opened.ok()) {
        out.error = opened.error;
        return out;
    }
    // The names are stored before the sheet is read, so a caller still has them when reading the
    // chosen sheet fails.
    out.sheetNames = opened.reader->sheetNames();
    SheetReader::Result r = sheetName.isEmpty() ? opened.reader->readFirst() : opened.reader->read(sheetName);
    if (!r.ok()) {
        out.error = r.error;
        return out;
    }
    out.sheet = std::move(r.sheet);
    return out;
}

// The order by ID carries through to the subject columns of a written template.
QStringList SchoolSubjects(Database& db)
{
    const auto rows
        = db.openRecordSet(QStringLiteral("SELECT 科目 FROM tblSubject ORDER BY ID"), {}, Database::Access::ReadOnly);
    QStringList names;
    for (int i = 0; i < rows->RecordCount(); ++i)
        names << rows->textAt(i, 0);
    return names;
}

SheetMapping Propose(Database& db, const Sheet& sheet, Kind kind)
{
    // Only a Marks sheet has subjects as headings; for other kinds the subject table is not read
    // and Detect gets an empty list.
    return SheetMapping::Detect(sheet, kind, kind == Kind::Marks ? SchoolSubjects(db) : QStringList());
}

// The question numbers of the paper play the part that subject names play for Marks: they are the
// names Detect is given. Without a paper the list is empty and Detect has the sheet alone to go
// by.
SheetMapping ProposeItems(const Sheet& sheet, const std::optional<Papers::Paper>& paper)
{
    QStringList numbers;
    if (paper) {
        for (const Papers::PaperItem& i : paper->items)
            numbers << i.number;
    }
    return SheetMapping::Detect(sheet, Kind::Items, numbers);
}

std::optional<Papers::Paper> StoredPaper(Database& db, const QString& exam, const QString& subject)
{
    const std::optional<qint64> examId = NameIndex(db, NameListService::List::ExamInfo).find(exam);
    const std::optional<qint64> subjectId = NameIndex(db, NameListService::List::Subject).find(subject);
    // Both names must be known before a paper can be looked up by their ids. An unknown name gives
    // the caller nothing, not an error.
    if (!examId || !subjectId)
        return std::nullopt;
    return PaperStore::Load(db, *examId, *subjectId);
}

QList<QStringList> Preview(const Sheet& sheet, const SheetMapping& mapping, int rows)
{
    QList<QStringList> out;
    if (!mapping.ok())
        return out;
    // Stops at the asked number of rows or at the sheet's end. Each row has one text per mapped
    // column, in the mapping's order, and blank rows count too.
    for (int r = mapping.headingRow() + 1; r < sheet.rowCount() && out.size() < rows; ++r) {
        QStringList texts;
        for (const MappedColumn& c : mapping.columns())
            texts << previewText(c, sheet.cell(r, c.index));
        out << texts;
    }
    return out;
}

Report Run(Database& db, const Sheet& sheet, const SheetMapping& mapping, const Options& options,
           const ChangeContext& context, Progress* progress)
{
    // Wraps the single sheet in a list of one, so both forms share the same checks and
    // transaction. The sheet and mapping are copied.
    return Run(db, QList<SheetToRead> { { sheet, mapping } }, options, context, progress);
}

// Notes common to every attempt are gathered first, then the sheets are read in one transaction
// and all add to one report. All of the sheets therefore share one kind, one exam and one set of
// options.
Report Run(Database& db, const QList<SheetToRead>& sheets, const Options& options, const ChangeContext& context,
           Progress* progress)
{
    Report notes;
    notes.dryRun = options.dryRun;
    notes.file = options.fileName;
    notes.sheetsLeft = options.otherSheets;
    for (const SheetToRead& s : sheets)
        notes.sheetsRead << s.sheet.name;
    // Every mapping is checked before any transaction starts, so a fault in the last sheet stops
    // the import before the first one is read.
    for (const SheetToRead& s : sheets) {
        notes.failure = mappingFailure(s.mapping, options);
        if (!notes.failure.isEmpty()) {
            if (sheets.size() > 1)
                notes.failure = QStringLiteral("工作表“%1”：").arg(s.sheet.name) + notes.failure;
            return notes;
        }
    }
    // notRead stamps its problems with currentSheet, so it is set for each sheet and cleared
    // afterwards. These problems do not change between attempts, so they are found once, outside
    // the transaction.
    for (const SheetToRead& s : sheets) {
        notes.currentSheet = s.sheet.name;
        listColumnsNotRead(s.sheet, s.mapping, options.kind, notes);
    }
    notes.currentSheet.clear();
    Report report;
    // The checks read inside the write transaction, so that nobody writes between them and the
    // writes; when the transaction runs again (a busy file, or another computer's marks written
    // meanwhile on a server), the report starts again with it.
    const auto run = [&](Engine::WriteKind kind) {
        WriteSeeingOthers(
            db,
            [&] {
                // Assigning notes drops the counts, problems and created names of an earlier
                // attempt; without this a second run would add its counts to those of the first.
                report = notes;
                for (const SheetToRead& s : sheets) {
                    report.currentSheet = s.sheet.name;
                    // The last argument of ImportMarks is false only on the attempt with
                    // WriteKind::Marks. In the other two kinds of transaction it is true, which
                    // covers names to create and states to write.
                    if (options.kind == Kind::Students)
                        ImportStudents(db, s.sheet, s.mapping, options, report, progress);
                    else if (options.kind == Kind::Items)
                        ImportItems(db, s.sheet, s.mapping, options, context, report, progress);
                    else
                        ImportMarks(db, s.sheet, s.mapping, options, context, report, progress,
                                    kind != Engine::WriteKind::Marks);
                }
                // Cleared so that a problem added later is not stamped with the last sheet's name.
                report.currentSheet.clear();
                // A name a dry run plans for the first sheet is planned again for the next.
                report.namesCreated.removeDuplicates();
                StopWhenAsked(progress); // the last look before the commit
            },
            kind);
    };
    // Inside a transaction that is already open, every kind of import runs once as Rules, marks
    // included, and the retry further down is not used.
    if (options.kind == Kind::Students || db.engine().inTransaction()) {
        run(Engine::WriteKind::Rules);
        return report;
    }
    // Marks per question come with their subject's marks; no other mark is written meanwhile.
    if (options.kind == Kind::Items) {
        run(Engine::WriteKind::RulesOverMarks);
        return report;
    }
    // Marks are written side by side with other computers' marks. Names to create (each stored
    // once) or states to write (a place holds a mark or a state) make it a transaction in which
    // no other computer writes marks.
    try {
        // The first try takes the kind of transaction that lets others go on writing marks. If it
        // throws NeedsRules, the whole body runs again from the notes under RulesOverMarks; any
        // other exception goes to the caller.
        run(Engine::WriteKind::Marks);
    } catch (const NeedsRules&) {
        run(Engine::WriteKind::RulesOverMarks);
    }
    return report;
}

// Finds the other sheets of the file that have the same columns, so that one mapping can serve
// them all. A file that does not open gives an empty list and no message, and a sheet that cannot
// be read is passed over.
QList<SheetToRead> SheetsAlike(Database& db, const QString& path, const Sheet& sheet, const SheetMapping& mapping)
{
    QList<SheetToRead> alike;
    SheetFile::Opened opened = SheetFile::open(path);
    if (!opened.ok())
        return alike;
    // The columns as their headings name them, wherever the heading row is.
    const auto shape = [](const SheetMapping& m) {
        QStringList columns;
        for (const MappedColumn& c : m.columns())
            columns << SheetMapping::NormaliseHeading(c.heading);
        // Empty headings at the right edge are dropped, so 学号, 姓名 and two empty columns match 学号,
        // 姓名. An empty heading between others still counts, because it shifts the columns after
        // it.
        while (!columns.isEmpty() && columns.last().isEmpty())
            columns.removeLast();
        return columns;
    };
    // The given sheet is proposed afresh, as the others are below, so that like is compared with
    // like. Choices made in the given mapping then cannot keep a sheet from matching.
    const QStringList own = shape(Propose(db, sheet, mapping.kind()));
    const QStringList names = opened.reader->sheetNames();
    for (int i = 0; i < names.size(); ++i) {
        if (names[i] == sheet.name)
            continue;
        SheetReader::Result r = opened.reader->read(i);
        if (!r.ok())
            continue;
        const SheetMapping proposed = Propose(db, r.sheet, mapping.kind());
        // The given mapping is used for the matching sheet, with only the heading row taken from
        // that sheet's own proposal: a heading in its third row is found even if the first sheet
        // has it in row one.
        if (proposed.ok() && shape(proposed) == own)
            alike << SheetToRead { std::move(r.sheet), mapping.withHeadingRow(proposed.headingRow()) };
    }
    return alike;
}

// The sheets' names are not compared. A row with extra empty cells at its end differs from the
// shorter row, since the sizes must agree.
bool SameCells(const Sheet& a, const Sheet& b)
{
    if (a.rowCount() != b.rowCount() || a.merges != b.merges)
        return false;
    // The equal row counts tested above make it safe to index b by a's rows, and the size test
    // below does the same for the cells.
    for (int r = 0; r < a.rowCount(); ++r) {
        if (a.rows[r].size() != b.rows[r].size())
            return false;
        for (int c = 0; c < a.rows[r].size(); ++c) {
            const SheetCell& x = a.rows[r][c];
            const SheetCell& y = b.rows[r][c];
            if (x.kind != y.kind || x.text != y.text || x.number != y.number)
                return false;
        }
    }
    return true;
}

// The headings for Students are fixed, while any other kind gets 学号, 姓名 and a column for each
// subject now in the database. A template written earlier does not follow later changes to the
// subjects.
QStringList TemplateHeadings(Database& db, Kind kind)
{
    if (kind == Kind::Students)
        return { QStringLiteral("学号"), QStringLiteral("姓名"),     QStringLiteral("性别"),
                 QStringLiteral("年龄"), QStringLiteral("联系电话"), QStringLiteral("家庭地址"),
                 QStringLiteral("民族"), QStringLiteral("籍贯"),     QStringLiteral("出生年月日"),
                 QStringLiteral("年级"), QStringLiteral("班级") };
    return QStringList { QStringLiteral("学号"), QStringLiteral("姓名") } + SchoolSubjects(db);
}

QString WriteTemplate(Database& db, Kind kind, const QString& path)
{
    const QStringList headings = TemplateHeadings(db, kind);
    QVector<ResultTable::Column> columns;
    for (const QString& h : headings)
        columns << ResultTable::Column { h, {}, {}, {} };
    // A table with columns but no rows goes through the ordinary workbook writer, which leaves a
    // sheet with headings only.
    const RecordSetPtr empty = RecordSet::ReadOnly(std::make_unique<ResultTable>(columns));
    const Workbook::Report written = Workbook::write(*empty, path, headings);
    // An empty string means the template was saved, so callers must test for emptiness and not for
    // a text of success.
    return written.ok() ? QString() : QStringLiteral("无法保存模板：%1").arg(written.error);
}

} // namespace Import
