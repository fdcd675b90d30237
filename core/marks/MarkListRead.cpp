// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/db/Engine.h"
#include "core/marks/MarkList.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

// Every mark is read as its four values alone (student, exam, subject, mark) with the short
// lists of students, grades, classes, exams and subjects; the names are joined to the marks and
// the rows ordered here. A server then sends a third of the bytes of the joined rows and joins
// nothing: making and sending the million joined rows took it two seconds, more than the
// reading of them.
namespace MarkList {

namespace {

// qryExam's columns, by name.
enum Col { cId, cName, cGrade, cClass, cClassId, cGradeId, cExam, cSubject, cMark, cExamId, cSubjectId, kColumns };
const std::array<const char*, kColumns> kNames { "ID",       "名字", "年级名称", "班级名称", "ClassID",  "YearID",
                                                 "考试名称", "科目", "Mark",     "ExamID",   "SubjectID" };

// The rows of one short list (a table's ID and the columns the marks take from it), and each
// key's rank among its keys: ordering by rank is ordering by key. Only whole-number keys find a
// row, as only they are equal to a table's key in the engine's join.
class KeyedRows
{
public:
    explicit KeyedRows(std::unique_ptr<ResultTable> rows)
        : m_rows(std::move(rows))
    {
        for (int r = 0; r < m_rows->rowCount(); ++r) {
            if (m_rows->kind(r, 0) == ResultTable::Kind::Int)
                m_byKey.push_back({ m_rows->intAt(r, 0), r });
        }
        std::sort(m_byKey.begin(), m_byKey.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
        // Keys given by the database lie close together: a look-up is then one step.
        if (!m_byKey.empty())
            m_first = m_byKey.front().key;
        if (!m_byKey.empty() && offset(m_byKey.back().key) < 4 * m_byKey.size() + 1024) {
            m_dense.assign(offset(m_byKey.back().key) + 1, -1);
            for (size_t i = 0; i < m_byKey.size(); ++i)
                m_dense[offset(m_byKey[i].key)] = int(i);
        }
    }

    const ResultTable& table() const { return *m_rows; }
    int count() const { return int(m_byKey.size()); }
    int rowOfRank(int rank) const { return m_byKey[size_t(rank)].row; }
    qint64 keyOfRank(int rank) const { return m_byKey[size_t(rank)].key; }

    // The rank of the row whose key is the cell's value; -1 when none is.
    int rankOf(const ResultTable& t, int row, int col) const
    {
        if (t.kind(row, col) != ResultTable::Kind::Int)
            return -1;
        const qint64 key = t.intAt(row, col);
        if (!m_dense.empty()) {
            if (key < m_first || offset(key) >= m_dense.size())
                return -1;
            return m_dense[offset(key)];
        }
        const auto it
            = std::lower_bound(m_byKey.begin(), m_byKey.end(), key, [](const Entry& e, qint64 k) { return e.key < k; });
        return it != m_byKey.end() && it->key == key ? int(it - m_byKey.begin()) : -1;
    }

private:
    struct Entry
    {
        qint64 key;
        int row;
    };
    // How far a key at or above the first lies from it (without overflow at the extremes).
    size_t offset(qint64 key) const { return size_t(quint64(key) - quint64(m_first)); }

    std::unique_ptr<ResultTable> m_rows;
    std::vector<Entry> m_byKey;
    qint64 m_first = 0; // the smallest key
    std::vector<int> m_dense; // rank by offset, when the keys are close together
};

// Copies cells of a short list into one column of the result; each source row's value is
// stored once and given to every row that shows it.
class CellCopy
{
public:
    CellCopy(const ResultTable& from, int fromCol, ResultTable& to, int toCol)
        : m_from(from)
        , m_fromCol(fromCol)
        , m_to(to)
        , m_toCol(toCol)
        , m_stored(size_t(from.rowCount()))
        , m_known(size_t(from.rowCount()), 0)
    {
    }

    void put(int toRow, int fromRow)
    {
        if (m_known[size_t(fromRow)])
            return m_to.setStoredCell(toRow, m_toCol, m_stored[size_t(fromRow)]);
        m_to.setValue(toRow, m_toCol, m_from.value(fromRow, m_fromCol));
        m_stored[size_t(fromRow)] = m_to.storedCell(toRow, m_toCol);
        m_known[size_t(fromRow)] = 1;
    }

private:
    const ResultTable& m_from;
    int m_fromCol;
    ResultTable& m_to;
    int m_toCol;
    std::vector<ResultTable::StoredCell> m_stored;
    std::vector<char> m_known;
};

// A mark's place in qryExam's order as two plain numbers: the mark (best first, an empty mark
// after every number), then the ranks of its student, exam and subject keys side by side in the
// bits of one number. Both hold all that the rows need of the mark, so the marks read can go
// before the rows are made.
struct Place
{
    quint64 mark;
    quint64 keys;
};

// Orders the places by mark, then keys: one stable pass a byte, the least significant first,
// and none for a byte that every place has alike (most of them: marks are few and keys small).
void sortPlaces(std::vector<Place>& places)
{
    constexpr int kBytes = 16;
    const auto byteOf
        = [](const Place& p, int b) { return size_t(((b < 8 ? p.keys : p.mark) >> (8 * (b % 8))) & 0xFF); };
    std::vector<std::array<size_t, 256>> counts(kBytes);
    for (const Place& p : places) {
        for (int b = 0; b < kBytes; ++b)
            ++counts[size_t(b)][byteOf(p, b)];
    }
    std::vector<Place> sorted;
    for (int b = 0; b < kBytes; ++b) {
        std::array<size_t, 256>& count = counts[size_t(b)];
        if (std::find(count.begin(), count.end(), places.size()) != count.end())
            continue;
        size_t next = 0;
        for (size_t& c : count)
            next += std::exchange(c, next);
        sorted.resize(places.size());
        for (const Place& p : places)
            sorted[count[byteOf(p, b)]++] = p;
        places.swap(sorted);
    }
}

// How many bits hold the ranks below `count`.
int bitsFor(int count)
{
    int bits = 0;
    while (bits < 31 && (qint64(1) << bits) < count)
        ++bits;
    return bits;
}

constexpr quint64 kTopBit = quint64(1) << 63;
constexpr quint64 kEmptyMark = ~quint64(0);

// Larger marks give smaller words; both engines hold 0 and -0 equal.
quint64 descendingWord(double mark)
{
    const double negated = mark == 0 ? 0.0 : -mark;
    quint64 bits;
    std::memcpy(&bits, &negated, sizeof bits);
    return (bits & kTopBit) ? ~bits : bits | kTopBit;
}

double markOf(quint64 word)
{
    const quint64 bits = (word & kTopBit) ? word & ~kTopBit : ~word;
    double negated;
    std::memcpy(&negated, &bits, sizeof negated);
    return negated == 0 ? 0.0 : -negated;
}

// What the rows are made of, read in one transaction; no marks when the view's columns are
// not those the rows are made for.
struct Read
{
    std::unique_ptr<ResultTable> heading;
    std::optional<KeyedRows> students, grades, classes, exams, subjects;
    std::unique_ptr<ResultTable> marks;
};

Read readLists(Engine& engine)
{
    Read r;
    // The view's own columns (names, the tables they come from, declared types), no rows.
    r.heading = engine.query(QStringLiteral("SELECT * FROM qryExam LIMIT 0"), {});
    if (r.heading->columnCount() != kColumns)
        return r;
    for (const char* name : kNames) {
        if (r.heading->indexOf(QString::fromUtf8(name)) < 0)
            return r;
    }
    const auto list = [&engine](const char* sql) { return KeyedRows(engine.query(QString::fromUtf8(sql), {})); };
    r.students = list("SELECT ID, 名字, ClassID, YearID FROM tblStudent");
    r.grades = list("SELECT ID, 年级名称 FROM tblYear");
    r.classes = list("SELECT ID, 班级名称 FROM tblClass");
    r.exams = list("SELECT ID, 考试名称 FROM tblExamInfo");
    r.subjects = list("SELECT ID, 科目 FROM tblSubject");
    r.marks = engine.query(QStringLiteral("SELECT StudentID, ExamID, SubjectID, Mark FROM tblExam"), {});
    return r;
}

// The rows of the view made of what was read; nothing when the view itself must order them.
std::unique_ptr<ResultTable> joined(Read& read)
{
    const KeyedRows& students = *read.students;
    const KeyedRows& grades = *read.grades;
    const KeyedRows& classes = *read.classes;
    const KeyedRows& exams = *read.exams;
    const KeyedRows& subjects = *read.subjects;
    const int subjectBits = bitsFor(subjects.count());
    const int examBits = bitsFor(exams.count());
    if (bitsFor(students.count()) + examBits + subjectBits > 64)
        return nullptr;

    // A student is listed with a grade and a class that exist.
    struct Student
    {
        int grade = -1;
        int klass = -1;
    };
    std::vector<Student> ofStudent(size_t(students.count()));
    for (int s = 0; s < students.count(); ++s) {
        const int row = students.rowOfRank(s);
        const int grade = grades.rankOf(students.table(), row, 3);
        const int klass = classes.rankOf(students.table(), row, 2);
        if (grade >= 0 && klass >= 0)
            ofStudent[size_t(s)] = { grades.rowOfRank(grade), classes.rowOfRank(klass) };
    }

    std::vector<Place> places;
    {
        const std::unique_ptr<ResultTable> marks = std::move(read.marks);
        places.reserve(size_t(marks->rowCount()));
        for (int r = 0; r < marks->rowCount(); ++r) {
            const int student = students.rankOf(*marks, r, 0);
            const int exam = exams.rankOf(*marks, r, 1);
            const int subject = subjects.rankOf(*marks, r, 2);
            if (student < 0 || exam < 0 || subject < 0 || ofStudent[size_t(student)].grade < 0)
                continue;
            quint64 mark = kEmptyMark;
            if (marks->kind(r, 3) == ResultTable::Kind::Real && !std::isnan(marks->realAt(r, 3)))
                mark = descendingWord(marks->realAt(r, 3));
            else if (marks->kind(r, 3) != ResultTable::Kind::Null)
                // Marks are real numbers on both engines. A text or bytes where a number belongs
                // (the file engine orders them after every number) or a NaN: the view orders.
                return nullptr;
            places.push_back(
                { mark,
                  quint64(student) << (examBits + subjectBits) | quint64(exam) << subjectBits | quint64(subject) });
        }
    }
    sortPlaces(places);

    auto out = std::make_unique<ResultTable>(read.heading->columns());
    const int n = int(places.size());
    out->appendRows(n);
    std::array<int, kColumns> at {};
    for (int c = 0; c < kColumns; ++c)
        at[size_t(c)] = out->indexOf(QString::fromUtf8(kNames[size_t(c)]));
    const auto col = [&at](Col c) { return at[size_t(c)]; };
    const auto studentOf = [&](const Place& p) { return int(p.keys >> (examBits + subjectBits)); };
    const auto examOf = [&](const Place& p) { return int(p.keys >> subjectBits & ((quint64(1) << examBits) - 1)); };
    const auto subjectOf = [&](const Place& p) { return int(p.keys & ((quint64(1) << subjectBits) - 1)); };
    // Column by column, each a pass over the ordered marks.
    {
        CellCopy id(students.table(), 0, *out, col(cId));
        CellCopy name(students.table(), 1, *out, col(cName));
        CellCopy classId(students.table(), 2, *out, col(cClassId));
        CellCopy gradeId(students.table(), 3, *out, col(cGradeId));
        CellCopy grade(grades.table(), 1, *out, col(cGrade));
        CellCopy klass(classes.table(), 1, *out, col(cClass));
        for (int i = 0; i < n; ++i) {
            const int s = studentOf(places[size_t(i)]);
            const int row = students.rowOfRank(s);
            id.put(i, row);
            name.put(i, row);
            classId.put(i, row);
            gradeId.put(i, row);
            grade.put(i, ofStudent[size_t(s)].grade);
            klass.put(i, ofStudent[size_t(s)].klass);
        }
    }
    {
        CellCopy exam(exams.table(), 1, *out, col(cExam));
        CellCopy subject(subjects.table(), 1, *out, col(cSubject));
        for (int i = 0; i < n; ++i) {
            const Place& p = places[size_t(i)];
            exam.put(i, exams.rowOfRank(examOf(p)));
            subject.put(i, subjects.rowOfRank(subjectOf(p)));
            if (p.mark != kEmptyMark)
                out->setReal(i, col(cMark), markOf(p.mark));
            out->setInt(i, col(cExamId), exams.keyOfRank(examOf(p)));
            out->setInt(i, col(cSubjectId), subjects.keyOfRank(subjectOf(p)));
        }
    }
    return out;
}

} // namespace

std::unique_ptr<ResultTable> ReadAll(Engine& engine)
{
    // One state of the database for all the reads, while others go on writing; the rows are made
    // after the transaction, which on the file keeps a writer waiting as long as it lasts.
    Read read;
    engine.beginRead();
    try {
        read = readLists(engine);
        engine.commit();
    } catch (...) {
        engine.rollback();
        throw;
    }
    std::unique_ptr<ResultTable> rows = read.marks ? joined(read) : nullptr;
    if (!rows)
        return engine.query(QStringLiteral("SELECT * FROM qryExam"), {});
    return rows;
}

} // namespace MarkList
