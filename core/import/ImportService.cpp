#include "core/import/ImportService.h"

#include "core/data/Database.h"
#include "core/data/WriteSeeingOthers.h"
#include "core/db/DbError.h"
#include "core/import/CellValues.h"
#include "core/import/Importers.h"
#include "core/import/MappedRow.h"
#include "core/sheets/CellText.h"
#include "core/sheets/SheetFile.h"

namespace Import {

namespace {

// What a column that is not read is said to be in the report.
QString notReadReason(const MappedColumn& c, Kind kind)
{
    if (c.field == Field::ExamNo)
        return QStringLiteral("考号没有当作学号读取。");
    if (c.field == Field::NotASubject)
        return QStringLiteral("不是科目，没有读取。");
    if (kind == Kind::Marks)
        return QStringLiteral("不是本校的科目，也不是认识的列，没有读取。");
    return QStringLiteral("不是认识的列，没有读取。");
}

// Why the mapping cannot be read at all; empty when it can.
QString mappingFailure(const SheetMapping& m, const Options& o)
{
    if (!m.ok())
        return QStringLiteral("在表的前 %1 行里找不到标题行（要有“学号”或“姓名”等列名）。")
            .arg(SheetMapping::kHeadingSearchRows);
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
    if (!m.has(Field::StudentNo) && (o.grade.isEmpty() || o.className.isEmpty())
        && !(m.has(Field::Grade) && m.has(Field::Class)))
        return QStringLiteral("表中没有学号，要按姓名找学生，需要选择年级和班级，或在表中写明年级和班级。");
    if (o.exam.isEmpty() && !m.has(Field::Exam))
        return QStringLiteral("请选择考试，或在表中加一列“考试”。");
    if (m.has(Field::Subject) != m.has(Field::Mark))
        return m.has(Field::Subject) ? QStringLiteral("表中有“科目”列，却没有“成绩”列。")
                                     : QStringLiteral("表中有“成绩”列，却没有“科目”列。");
    if (!m.isLong() && !m.has(Field::SubjectMark))
        return QStringLiteral("表中没有一列是本校的科目（也没有“科目”和“成绩”两列）。");
    return {};
}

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
        if (!d)
            return {};
        return d->isValid() ? d->toString(Qt::ISODate) : QStringLiteral("（不是日期：%1）").arg(TextOf(cell));
    }
    case Field::Mark:
    case Field::SubjectMark: {
        const MarkValue m = MarkOf(cell);
        if (m.kind == MarkValue::Kind::Number)
            return CellText::FromNumber(m.value);
        if (m.kind == MarkValue::Kind::Bad)
            return QStringLiteral("（不是数字：%1）").arg(m.text);
        return m.text.isEmpty() ? QString() : QStringLiteral("（%1：无成绩）").arg(m.text);
    }
    default:
        return TextOf(cell);
    }
}

} // namespace

ReadSheet ReadFile(const QString& path, const QString& sheetName)
{
    ReadSheet out;
    SheetFile::Opened opened = SheetFile::open(path);
    if (!opened.ok()) {
        out.error = opened.error;
        return out;
    }
    out.sheetNames = opened.reader->sheetNames();
    SheetReader::Result r = sheetName.isEmpty() ? opened.reader->readFirst() : opened.reader->read(sheetName);
    if (!r.ok()) {
        out.error = r.error;
        return out;
    }
    out.sheet = std::move(r.sheet);
    return out;
}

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
    return SheetMapping::Detect(sheet, kind, kind == Kind::Marks ? SchoolSubjects(db) : QStringList());
}

QList<QStringList> Preview(const Sheet& sheet, const SheetMapping& mapping, int rows)
{
    QList<QStringList> out;
    if (!mapping.ok())
        return out;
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
    Report notes;
    notes.dryRun = options.dryRun;
    notes.failure = mappingFailure(mapping, options);
    if (!notes.failure.isEmpty())
        return notes;
    for (const MappedColumn& c : mapping.columns()) {
        const bool read = c.field != Field::None && c.field != Field::NotASubject && c.field != Field::ExamNo;
        if (!read && !c.heading.isEmpty())
            notes.notRead(c.index + 1, c.heading, notReadReason(c, options.kind));
    }
    Report report;
    // The checks read inside the write transaction, so that nobody writes between them and the
    // writes; when the transaction runs again (a busy file, or another computer's marks written
    // meanwhile on a server), the report starts again with it.
    const auto run = [&](Engine::WriteKind kind) {
        WriteSeeingOthers(
            db,
            [&] {
                report = notes;
                if (options.kind == Kind::Students)
                    ImportStudents(db, sheet, mapping, options, report, progress);
                else
                    ImportMarks(db, sheet, mapping, options, context, report, progress,
                                kind != Engine::WriteKind::Marks);
                StopWhenAsked(progress); // the last look before the commit
            },
            kind);
    };
    if (options.kind == Kind::Students || db.engine().inTransaction()) {
        run(Engine::WriteKind::Rules);
        return report;
    }
    // Marks are written side by side with other computers' marks; names to create make it a
    // transaction of rules, in which a name is stored once.
    try {
        run(Engine::WriteKind::Marks);
    } catch (const NamesToCreate&) {
        run(Engine::WriteKind::Rules);
    }
    return report;
}

} // namespace Import
