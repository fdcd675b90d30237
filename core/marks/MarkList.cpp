// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/marks/MarkList.h"

#include "core/data/Database.h"

#include <tuple>

namespace MarkList {

namespace {

// A row's place in qryExam's order: Mark DESC (an empty mark, the smallest value, last), then
// the student, exam and subject keys ascending.
struct Key
{
    bool empty = false;
    double mark = 0;
    qint64 student = 0;
    qint64 exam = 0;
    qint64 subject = 0;

    bool operator<(const Key& o) const
    {
        if (empty != o.empty)
            return o.empty;
        if (!empty && mark != o.mark)
            return mark > o.mark;
        return std::tie(student, exam, subject) < std::tie(o.student, o.exam, o.subject);
    }
    bool sameRow(const Key& o) const
    {
        return std::tie(student, exam, subject) == std::tie(o.student, o.exam, o.subject);
    }
};

struct Columns
{
    int mark = -1;
    int student = -1;
    int exam = -1;
    int subject = -1;

    bool complete() const { return mark >= 0 && student >= 0 && exam >= 0 && subject >= 0; }
};

Columns columnsOf(const ResultTable& t)
{
    return { t.indexOf(QStringLiteral("Mark")), t.indexOf(QStringLiteral("ID")), t.indexOf(QStringLiteral("ExamID")),
             t.indexOf(QStringLiteral("SubjectID")) };
}

// The key of a row; nothing for a row that qryExam's order cannot place here (a mark stored as
// text, a key that is not a whole number).
std::optional<Key> keyOf(ResultTable::Kind markKind, double mark, ResultTable::Kind studentKind, qint64 student,
                         ResultTable::Kind examKind, qint64 exam, ResultTable::Kind subjectKind, qint64 subject)
{
    using K = ResultTable::Kind;
    if (markKind != K::Null && markKind != K::Int && markKind != K::Real)
        return std::nullopt;
    if (studentKind != K::Int || examKind != K::Int || subjectKind != K::Int)
        return std::nullopt;
    return Key { markKind == K::Null, markKind == K::Null ? 0 : mark, student, exam, subject };
}

std::optional<Key> keyAt(const RecordSet& rs, const Columns& c, int position)
{
    const auto number = [&](int col) { return rs.valueAt(position, col).toDouble(); };
    const auto whole = [&](int col) { return rs.valueAt(position, col).toLongLong(); };
    return keyOf(rs.kindAt(position, c.mark), number(c.mark), rs.kindAt(position, c.student), whole(c.student),
                 rs.kindAt(position, c.exam), whole(c.exam), rs.kindAt(position, c.subject), whole(c.subject));
}

std::optional<Key> keyAt(const ResultTable& t, const Columns& c, int row)
{
    return keyOf(t.kind(row, c.mark), t.isNull(row, c.mark) ? 0 : t.numberAt(row, c.mark), t.kind(row, c.student),
                 t.kind(row, c.student) == ResultTable::Kind::Int ? t.intAt(row, c.student) : 0, t.kind(row, c.exam),
                 t.kind(row, c.exam) == ResultTable::Kind::Int ? t.intAt(row, c.exam) : 0, t.kind(row, c.subject),
                 t.kind(row, c.subject) == ResultTable::Kind::Int ? t.intAt(row, c.subject) : 0);
}

// The first position whose row does not come before `key`; nothing when a row on the way
// cannot be placed.
std::optional<int> lowerBound(const RecordSet& rs, const Columns& c, const Key& key)
{
    int lo = 0;
    int hi = rs.RecordCount();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        const std::optional<Key> k = keyAt(rs, c, mid);
        if (!k)
            return std::nullopt;
        if (*k < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// Whether qryExam would list a mark at the place: its student, grade, class, exam and subject
// exist.
bool listed(Database& db, const Change& change)
{
    return !db.queryValue(QStringLiteral("SELECT s.ID FROM tblStudent AS s JOIN tblYear AS y ON y.ID = s.YearID "
                                         "JOIN tblClass AS c ON c.ID = s.ClassID, tblExamInfo AS i, tblSubject AS j "
                                         "WHERE s.ID = ? AND i.ID = ? AND j.ID = ?"),
                          { change.student, change.exam, change.subject })
                .isNull();
}

} // namespace

bool Place(Database& db, RecordSet& shown, const Change& change)
{
    if (!shown.filter().isEmpty())
        return false;
    const Columns c = columnsOf(shown.table());
    if (!c.complete())
        return false;
    // Positions in qryExam's order, also while the window narrows or sorts the rows it shows.
    const RecordSetPtr ordered = shown.Clone();

    const RecordSetPtr read
        = db.openRecordSet(QStringLiteral("SELECT * FROM qryExam WHERE ID = ? AND ExamID = ? AND SubjectID = ?"),
                           { change.student, change.exam, change.subject }, Database::Access::ReadOnly);
    const ResultTable& fresh = read->table();
    if (fresh.rowCount() > 1 || fresh.columnCount() != shown.FieldCount())
        return false;
    // A mark whose student, class, grade, exam or subject is gone is not listed, and was not
    // before the write either (which changed the mark alone): nothing to take out or put in. A
    // place that holds no mark now (缺考 took its place) leaves only its old row to take out.
    if (fresh.rowCount() == 0 && (!change.previousMark || !listed(db, change)))
        return true;
    std::optional<Key> key;
    if (fresh.rowCount() == 1) {
        key = keyAt(fresh, columnsOf(fresh), 0);
        if (!key)
            return false;
    }

    // The old row: where its key puts it, and nowhere else.
    std::optional<int> oldPosition;
    if (change.previousMark) {
        const QVariant& m = *change.previousMark;
        bool number = true;
        const double value = m.isNull() ? 0 : m.toDouble(&number);
        if (!number)
            return false;
        const Key old { m.isNull(), value, change.student, change.exam, change.subject };
        oldPosition = lowerBound(*ordered, c, old);
        if (!oldPosition || *oldPosition >= ordered->RecordCount())
            return false;
        const std::optional<Key> there = keyAt(*ordered, c, *oldPosition);
        if (!there || !there->sameRow(old))
            return false;
    }
    if (!key) {
        shown.TakeRow(*oldPosition);
        return true;
    }
    std::optional<int> newPosition = lowerBound(*ordered, c, *key);
    if (!newPosition)
        return false;
    if (oldPosition) {
        if (*oldPosition < *newPosition)
            --*newPosition;
        shown.TakeRow(*oldPosition);
    }
    shown.PlaceRow(*newPosition, fresh, 0);
    return true;
}

} // namespace MarkList
