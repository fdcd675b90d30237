// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/import/SheetMapping.h"

#include "core/papers/QuestionNumber.h"
#include "core/sheets/CellText.h"

#include <QHash>

#include <algorithm>
#include <utility>

namespace Import {

namespace {

// The headings each field is known by, normalised (SheetMapping::NormaliseHeading).
const QHash<QString, Field>& knownHeadings()
{
    // Built on first use and shared afterwards. Recognise looks headings up in normalised form, so
    // an entry has to be written that way: no blanks, no brackets, no closing colon, and Latin
    // letters in lower case. An entry in another form would not be found.
    static const QHash<QString, Field> headings = [] {
        QHash<QString, Field> h;
        const auto add = [&h](Field f, std::initializer_list<const char16_t*> names) {
            for (const char16_t* n : names)
                h.insert(QString::fromUtf16(n), f);
        };
        add(Field::StudentNo, { u"学号", u"学生学号", u"学生编号" });
        add(Field::ExamNo, { u"考号", u"准考证号", u"考试号", u"考生号" });
        add(Field::Name, { u"姓名", u"名字", u"学生姓名", u"学生" });
        add(Field::Sex, { u"性别" });
        add(Field::Age, { u"年龄" });
        add(Field::Phone, { u"联系电话", u"电话", u"手机", u"手机号", u"手机号码", u"联系方式", u"家长电话" });
        add(Field::Address, { u"家庭地址", u"地址", u"家庭住址", u"住址" });
        add(Field::Nation, { u"民族" });
        add(Field::NativePlace, { u"籍贯" });
        add(Field::BirthDate, { u"出生年月日", u"出生日期", u"出生年月", u"生日" });
        add(Field::Grade, { u"年级", u"年级名称" });
        add(Field::Class, { u"班级", u"班", u"班级名称", u"班别" });
        add(Field::Exam, { u"考试", u"考试名称" });
        add(Field::Subject, { u"科目", u"学科", u"科目名称" });
        add(Field::Mark, { u"成绩", u"分数", u"得分", u"考试成绩" });
        add(Field::NotASubject,
            { u"序号", u"编号", u"总分", u"总成绩", u"平均分", u"平均", u"名次", u"排名", u"班名", u"级名", u"校名",
              u"班次", u"级次", u"备注", u"座号", u"等级", u"说明" });
        return h;
    }();
    return headings;
}

// Headings that end so are ranks and the like of some subject ("语文排名", "年级名次"): no subject.
const QStringList& notASubjectEndings()
{
    static const QStringList endings { QStringLiteral("排名"), QStringLiteral("名次"), QStringLiteral("排序"),
                                       QStringLiteral("等级"), QStringLiteral("备注") };
    return endings;
}

// A heading that names a subject's marks: the subject itself, or it with 成绩, 分数 or 得分.
QString subjectOf(const QString& heading, const QStringList& subjects)
{
    // The empty suffix lets the bare name match. For the subject 语文, both "语文" and "语文成绩" match,
    // while "语文期中" does not. The subject is returned as the caller spelled it, not normalised, so
    // that it can be compared with the caller's list.
    static const QStringList suffixes { QString(), QStringLiteral("成绩"), QStringLiteral("分数"),
                                        QStringLiteral("得分") };
    for (const QString& subject : subjects) {
        const QString name = SheetMapping::NormaliseHeading(subject);
        if (name.isEmpty())
            continue;
        for (const QString& suffix : suffixes) {
            if (heading == name + suffix)
                return subject;
        }
    }
    return {};
}

// Subject marks and questions may fill many columns and are unique only per subject or number, so
// Detect compares those separately. Unrecognised columns and those that are no subject may repeat
// freely.
bool readOnce(Field f)
{
    return f != Field::None && f != Field::NotASubject && f != Field::SubjectMark && f != Field::Question;
}

// The headings of a total beside the questions.
bool namesTotal(const QString& normalised)
{
    // 成绩, 得分 and 分数 are also known as Field::Mark; beside questions they mean the total.
    static const QStringList totals { QStringLiteral("总分"),   QStringLiteral("总成绩"),   QStringLiteral("合计"),
                                      QStringLiteral("卷面分"), QStringLiteral("卷面总分"), QStringLiteral("得分"),
                                      QStringLiteral("成绩"),   QStringLiteral("分数") };
    return totals.contains(normalised);
}

// Detect accepts a row as the heading only if one of its columns is one of these.
bool identifies(Field f)
{
    return f == Field::StudentNo || f == Field::ExamNo || f == Field::Name;
}

// Whether `field` is read in a sheet of this kind.
bool belongsTo(Field field, Kind kind)
{
    switch (field) {
    case Field::Sex:
    case Field::Age:
    case Field::Phone:
    case Field::Address:
    case Field::Nation:
    case Field::NativePlace:
    case Field::BirthDate:
        return kind == Kind::Students;
    case Field::Exam:
    case Field::Subject:
    case Field::Mark:
    case Field::SubjectMark:
        return kind == Kind::Marks;
    // On a student sheet these headings have no use and end up as Field::None.
    case Field::NotASubject:
        return kind != Kind::Students;
    case Field::Question:
    case Field::Total:
        return kind == Kind::Items;
    default:
        return true;
    }
}

} // namespace

// Changes only A to Z; accented and full-width letters stay as they are. Stored and looked-up
// names both pass through here, so a change alters which names count as equal in NameIndex and
// RowStudents, and which headings are recognised.
QString FoldName(const QString& name)
{
    QString out = name;
    for (QChar& c : out) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return out;
}

// Reduces a heading to the form the tables use. "＊ 语文 (100分)：" loses the blanks and the bracketed
// part, then the closing colon, then the leading star, and becomes "语文".
QString SheetMapping::NormaliseHeading(const QString& heading)
{
    QString out;
    int depth = 0;
    for (const QChar c : heading) {
        if (c == u'(' || c == u'（' || c == u'[' || c == u'【') {
            ++depth;
            continue;
        }
        if (c == u')' || c == u'）' || c == u']' || c == u'】') {
            // A closing bracket without an opening one is dropped and the text after it kept:
            // "语文)成绩" gives "语文成绩". An opening bracket that is never closed drops everything after
            // it. The kinds of bracket are not told apart.
            depth = qMax(0, depth - 1);
            continue;
        }
        if (depth > 0 || CellText::IsBlank(c))
            continue;
        out += c;
    }
    while (!out.isEmpty() && (out.endsWith(u':') || out.endsWith(u'：') || out.endsWith(u'*') || out.endsWith(u'＊')))
        out.chop(1);
    while (!out.isEmpty() && (out.startsWith(u'*') || out.startsWith(u'＊')))
        out.remove(0, 1);
    return FoldName(out);
}

// The order of the tests decides where a heading could mean several things. `subject` may be null;
// it is written only for SubjectMark, with the subject, and for Question, with the trimmed
// heading.
Field SheetMapping::Recognise(const QString& heading, Kind kind, const QStringList& subjects, QString* subject)
{
    const QString h = NormaliseHeading(heading);
    if (h.isEmpty())
        return Field::None;
    const auto known = knownHeadings().constFind(h);
    if (kind == Kind::Items) {
        // Has to come before the known headings: 得分 is listed there as a mark, which does not
        // belong to this kind of sheet, so the total would otherwise be missed.
        if (namesTotal(h))
            return Field::Total;
        if (known != knownHeadings().cend() && belongsTo(*known, kind))
            return *known;
        // The raw heading is used, because normalising drops brackets and would turn "12(1)" into
        // "12". For this kind of sheet `subjects` holds the paper's question numbers, and a
        // heading that matches one is accepted even if IsQuestion would not take it.
        const QString key = QuestionNumber::MatchKey(heading);
        const bool onPaper = std::any_of(subjects.begin(), subjects.end(),
                                         [&](const QString& n) { return QuestionNumber::MatchKey(n) == key; });
        if (onPaper || QuestionNumber::IsQuestion(heading)) {
            if (subject)
                *subject = heading.trimmed();
            return Field::Question;
        }
        return Field::None;
    }
    if (kind == Kind::Marks) {
        // Ruled out before the subjects are tried, so a heading 总分 stays out even if a subject has
        // that name.
        if (known != knownHeadings().cend() && *known == Field::NotASubject)
            return Field::NotASubject;
        for (const QString& ending : notASubjectEndings()) {
            if (h.endsWith(ending))
                return Field::NotASubject;
        }
        if (const QString s = subjectOf(h, subjects); !s.isEmpty()) {
            if (subject)
                *subject = s;
            return Field::SubjectMark;
        }
    }
    // A heading known only for another kind of sheet counts as unrecognised, for example 性别 on a
    // sheet of marks.
    if (known == knownHeadings().cend() || !belongsTo(*known, kind))
        return Field::None;
    return *known;
}

// Tries each of the first kHeadingSearchRows rows as the heading, maps its columns and keeps the
// row with the most recognised ones. If no row qualifies, the result has the kind and the number
// of rows looked at but no columns.
SheetMapping SheetMapping::Detect(const Sheet& sheet, Kind kind, const QStringList& subjects)
{
    SheetMapping best;
    best.m_kind = kind;
    int bestScore = 0;
    const int rows = qMin(sheet.rowCount(), kHeadingSearchRows);
    best.m_rowsLookedAt = rows;
    for (int r = 0; r < rows; ++r) {
        SheetMapping candidate;
        candidate.m_kind = kind;
        candidate.m_headingRow = r;
        int score = 0;
        bool identified = false;
        const int columns = int(sheet.rows[r].size());
        // Goes on past the row's own cells while a merged cell still supplies text, so that a
        // heading merged across the end of a short row is not lost.
        for (int c = 0; c < columns || (c < sheet.columnCount() && !sheet.mergedCell(r, c).isEmpty()); ++c) {
            MappedColumn column;
            column.index = c;
            column.heading = sheet.mergedCell(r, c).text.trimmed();
            column.field = Recognise(column.heading, kind, subjects, &column.subject);
            // Recognise hands back subjects and question numbers through the same parameter; a
            // question's number is moved to its own field and the subject left empty.
            if (column.field == Field::Question)
                column.question = std::exchange(column.subject, QString());
            // Under a subject's heading in the row above: its marks, or its rank.
            const QString above = r > 0 ? sheet.mergedCell(r - 1, c).text.trimmed() : QString();
            QString group;
            // Handles headings of two rows. Under a merged 语文, a cell 成绩 becomes the subject's
            // mark with the heading "语文 成绩", while 排名 stays no subject and is only renamed "语文
            // 排名". A cell merged downwards shows the same text in both rows, which the comparison
            // with the column's own heading leaves out.
            if (kind == Kind::Marks && !above.isEmpty() && above != column.heading
                && Recognise(above, kind, subjects, &group) == Field::SubjectMark) {
                if (column.field == Field::Mark || column.heading.isEmpty()) {
                    column.field = Field::SubjectMark;
                    column.subject = group;
                    column.heading = column.heading.isEmpty() ? above : above + QLatin1Char(' ') + column.heading;
                } else if (column.field == Field::NotASubject) {
                    column.heading = above + QLatin1Char(' ') + column.heading;
                }
            }
            // A field, a subject or a question named twice is read from its first column only.
            const int first = column.field == Field::SubjectMark ? candidate.columnOfSubject(column.subject)
                : column.field == Field::Question                ? candidate.columnOfQuestion(column.question)
                : readOnce(column.field)                         ? candidate.columnOf(column.field)
                                                                 : -1;
            // The column is not yet in the candidate, so a hit is an earlier one. The repeat stays
            // in the list, with sameAs naming the column that is read in its place.
            if (first >= 0) {
                column.sameAs = first;
                column.field = Field::None;
                column.subject.clear();
                column.question.clear();
            }
            // Counted after repeats are cleared, so they do not raise the score.
            if (column.field != Field::None)
                ++score;
            identified = identified || identifies(column.field);
            candidate.m_columns << column;
        }
        // A title row with one recognised cell falls short of 2, and on equal scores the upper row
        // stays. With 学号, 姓名 and 语文 merged over two columns, the upper row scores 3 because the
        // second 语文 is a repeat; the lower row with 成绩 and 排名 scores 4 and wins.
        if (identified && score >= 2 && score > bestScore) {
            best = candidate;
            best.m_rowsLookedAt = rows;
            bestScore = score;
        }
    }
    return best;
}

// Moves only the row from which data is read; the columns keep their fields and are not recognised
// again.
SheetMapping SheetMapping::withHeadingRow(int row) const
{
    SheetMapping m = *this;
    m.m_headingRow = row;
    return m;
}

// Gives the first match or -1. For fields that may fill several columns, such as Question, use the
// lookups by subject or number, or questionColumns().
int SheetMapping::columnOf(Field field) const
{
    for (const MappedColumn& c : m_columns) {
        if (c.field == field)
            return c.index;
    }
    return -1;
}

bool SheetMapping::hasSubject(const QString& subject) const
{
    return columnOfSubject(subject) >= 0;
}

int SheetMapping::columnOfSubject(const QString& subject) const
{
    for (const MappedColumn& c : m_columns) {
        if (c.field == Field::SubjectMark && c.subject == subject)
            return c.index;
    }
    return -1;
}

// Both sides are compared by match key, so two spellings of a number with the same key count as
// one question.
int SheetMapping::columnOfQuestion(const QString& number) const
{
    const QString key = QuestionNumber::MatchKey(number);
    for (const MappedColumn& c : m_columns) {
        if (c.field == Field::Question && QuestionNumber::MatchKey(c.question) == key)
            return c.index;
    }
    return -1;
}

QList<MappedColumn> SheetMapping::questionColumns() const
{
    QList<MappedColumn> out;
    for (const MappedColumn& c : m_columns) {
        if (c.field == Field::Question)
            out << c;
    }
    return out;
}

// Does nothing when a 学号 column is already mapped or there is no 考号. Otherwise the column changes
// its field, and ExamNo is no longer mapped afterwards.
void SheetMapping::useExamNoAsStudentNo()
{
    const int c = columnOf(Field::ExamNo);
    if (c >= 0 && !has(Field::StudentNo))
        set(c, Field::StudentNo);
}

// Assigns a field by hand and keeps the mapping unique: giving 姓名 to column 2 takes it away from
// column 1. `subject` carries the subject for SubjectMark and the number for Question, and is
// ignored for other fields.
void SheetMapping::set(int index, Field field, const QString& subject)
{
    for (MappedColumn& c : m_columns) {
        if (c.index == index) {
            c.field = field;
            c.subject = field == Field::SubjectMark ? subject : QString();
            // Without a number the question takes the column's own heading as its number.
            c.question = field != Field::Question ? QString() : subject.isEmpty() ? c.heading : subject;
            // The column is now read itself, so it no longer counts as a repeat of another.
            c.sameAs = -1;
        } else if (readOnce(field) && c.field == field) {
            c.field = Field::None;
        } else if (field == Field::SubjectMark && c.field == Field::SubjectMark && c.subject == subject) {
            c.field = Field::None; // one column per subject
            c.subject.clear();
        }
    }
}

} // namespace Import
