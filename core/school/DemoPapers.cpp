// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/school/DemoPapers.h"

#include "core/db/BatchInsert.h"
#include "core/db/Engine.h"
#include "core/school/DemoRandom.h"

#include <QHash>
#include <QList>
#include <QString>

#include <algorithm>
#include <vector>

namespace DemoSchool {

namespace {

// Fills the demo database with question papers whose question marks agree with the exam marks
// already there. For each chosen exam and subject, addPapers makes a paper, stores it with its
// questions, then lets split break every student's mark into marks per question. Papers, answers
// and the spreading of marks draw from separate random streams, so that a change in how often one
// draws does not shift the others. The full marks of a paper must add up to 100, which split
// counts on.
enum Stream : quint64 { PaperStream = 101, AnswerStream, SplitStream };

struct Question
{
    // Text, because the last questions are numbered 24(1) and 24(2).
    QString number;
    double full;
    bool objective;
    // Empty for a question that is not objective.
    QString key;
    double partial; // a part of a two-letter key
    double ease; // how much easier than the paper as a whole, about −0.2 … 0.2
};

// 25 questions worth 100 in all: 12 objective ones at 3 (36), four at 4 (16) and nine that add up
// to 48. Changing a full mark here breaks the share worked out in split unless the sum stays 100.
QList<Question> makePaper(DemoRandom& random)
{
    QList<Question> paper;
    static const QString letters = QStringLiteral("ABCD");
    for (int i = 1; i <= 12; ++i) {
        QString key(letters[random.below(4)]);
        if (i >= 10) { // the last three of the objective ones: two letters
            QChar other = key[0];
            while (other == key[0])
                other = letters[random.below(4)];
            // Two letters are put in alphabetical order: C drawn first and then A gives the key
            // AC.
            key = key[0] < other ? QString(key[0]) + other : QString(other) + key[0];
        }
        // Before the random part, the ease falls from 0.21 for question 1 to -0.23 for question
        // 12, so later questions are harder.
        paper << Question { QString::number(i), 3, true, key, 1.5, 0.25 - 0.04 * i + 0.1 * random.normal() };
    }
    for (int i = 13; i <= 16; ++i)
        paper << Question { QString::number(i), 4, false, {}, 0, 0.1 * random.normal() };
    const double fulls[] = { 4, 4, 5, 5, 5, 5, 6, 6, 8 };
    for (int i = 0; i < 9; ++i) {
        // i from 0 to 6 gives 17 to 23; 7 and 8 give 24(1) and 24(2).
        const QString number = i < 7 ? QString::number(17 + i) : QStringLiteral("24(%1)").arg(i - 6);
        paper << Question { number, fulls[i], false, {}, 0, -0.05 * i + 0.1 * random.normal() };
    }
    return paper;
}

// A wrong letter, or for a two-letter key one of its letters (a part of it).
QString otherThan(const QString& key, DemoRandom& random)
{
    // Draws until the letter is not in the key. A key has at most two of the four letters, so
    // there is one to find.
    static const QString letters = QStringLiteral("ABCD");
    QString l;
    do
        l = QString(letters[random.below(4)]);
    while (key.contains(l));
    return l;
}

// Keeps a chance or share between 0.02 and 0.98, so that no question is certain to be right or
// wrong.
double clamp01(double v)
{
    return std::min(0.98, std::max(0.02, v));
}

// One student's marks per question for `mark`: objective questions right, half right or wrong by
// the student's share of the full mark and each question's ease, then the rest of the mark spread
// over the other questions in halves, so that all of them add up to `mark`.
void split(const QList<Question>& paper, double mark, DemoRandom& answers, DemoRandom& spread,
           std::vector<double>& marks, QStringList& given)
{
    const double share = mark / 100;
    const int n = int(paper.size());
    // The caller passes the same two lists for every student, so both are reset first.
    marks.assign(size_t(n), 0);
    given = QStringList(n, QString());
    double objective = 0;
    double room = 0;
    for (int j = 0; j < n; ++j) {
        const Question& q = paper[j];
        if (!q.objective) {
            room += q.full;
            continue;
        }
        // A mark of 80 and an ease of 0.1 give a chance of 0.1 + 0.68 + 0.1 = 0.88.
        if (answers.chance(clamp01(0.1 + 0.85 * share + q.ease))) {
            marks[size_t(j)] = q.full;
            given[j] = q.key;
        } else if (q.key.size() > 1 && answers.chance(0.5)) {
            marks[size_t(j)] = q.partial;
            given[j] = QString(q.key[answers.below(2)]);
        } else {
            given[j] = otherThan(q.key, answers);
        }
        objective += marks[size_t(j)];
    }
    // The objective questions leave between 0 and the others' full marks to spread.
    for (int j = 0; j < n && objective > mark; ++j) {
        // Takes objective questions back from the front until their sum fits in the mark. The
        // answer is changed along with the mark, so that a question with 0 never shows its key.
        if (paper[j].objective && marks[size_t(j)] > 0) {
            objective -= marks[size_t(j)];
            marks[size_t(j)] = 0;
            given[j] = otherThan(paper[j].key, answers);
        }
    }
    for (int j = n - 1; j >= 0 && mark - objective > room; --j) {
        // The opposite case: the other questions cannot hold what is left, so objective ones are
        // made right from the end until they can. For a mark of 100 all of them end up right.
        if (paper[j].objective && marks[size_t(j)] < paper[j].full) {
            objective += paper[j].full - marks[size_t(j)];
            marks[size_t(j)] = paper[j].full;
            given[j] = paper[j].key;
        }
    }
    // In halves: the rest of the mark by the questions' full marks and ease, then half marks
    // moved until the sum is the mark.
    const qint64 halves = qint64((mark - objective) * 2 + 0.5);
    qint64 placed = 0;
    for (int j = 0; j < n; ++j) {
        const Question& q = paper[j];
        if (q.objective)
            continue;
        // With 90 halves to place in a room of 64 the share is 90 / 128, about 0.70. A question of
        // 5 with no ease or noise then wants about 3.52, which is rounded to 7 halves, or 3.5.
        const double want = q.full * clamp01(double(halves) / (room * 2) + q.ease + 0.1 * spread.normal());
        const qint64 h = std::min(qint64(q.full * 2), qint64(want * 2 + 0.5));
        marks[size_t(j)] = double(h) / 2;
        placed += h;
    }
    // Rounding, ease and noise leave the sum a little off, so random questions gain or lose a half
    // until it fits. For a mark from 0 to 100 the two loops above keep halves between 0 and twice
    // the room, so some question can always take or give one.
    while (placed != halves) {
        const int j = spread.below(n);
        const Question& q = paper[j];
        if (q.objective)
            continue;
        if (placed < halves && marks[size_t(j)] < q.full) {
            marks[size_t(j)] += 0.5;
            ++placed;
        } else if (placed > halves && marks[size_t(j)] > 0) {
            marks[size_t(j)] -= 0.5;
            --placed;
        }
    }
}

} // namespace

// Returns the number of question marks written. The exams must already have their marks in
// tblExam, as these are what is split.
qint64 addPapers(Engine& engine, int exams, quint64 seed)
{
    // Highest IDs first, so that the first rows are the exams to use. The loop below runs
    // backwards over them: with exams = 3 it takes the third highest ID first and the highest
    // last.
    const auto examRows = engine.query(QStringLiteral("SELECT ID FROM tblExamInfo ORDER BY ID DESC"), {});
    const auto subjectRows = engine.query(QStringLiteral("SELECT ID FROM tblSubject ORDER BY ID"), {});
    DemoRandom papers(seed, PaperStream);
    DemoRandom answers(seed, AnswerStream);
    DemoRandom spread(seed, SplitStream);

    // Many rows load faster into the bare table with its index built afterwards.
    const QList<Engine::IndexInfo> indexes = engine.indexesOf(QStringLiteral("tblItemMark"));
    // The list was read before the drop because it holds the SQL that builds the indexes again at
    // the end.
    for (const Engine::IndexInfo& index : indexes)
        engine.execute(QStringLiteral("DROP INDEX %1").arg(engine.quoteIdentifier(index.name)), {});
    BatchInsert rows(engine, QStringLiteral("tblItemMark"),
                     { QStringLiteral("PaperID"), QStringLiteral("StudentID"), QStringLiteral("ItemID"),
                       QStringLiteral("Mark"), QStringLiteral("作答") });
    qint64 written = 0;
    std::vector<double> marks;
    QStringList given;
    for (int e = std::min(exams, examRows->rowCount()) - 1; e >= 0; --e) {
        const qint64 exam = examRows->intAt(e, 0);
        for (int s = 0; s < subjectRows->rowCount(); ++s) {
            const qint64 subject = subjectRows->intAt(s, 0);
            const QList<Question> paper = makePaper(papers);
            engine.execute(QStringLiteral("INSERT INTO tblPaper (ExamID, SubjectID) VALUES (?, ?)"), { exam, subject });
            // Read before the next insert, which could otherwise change the last key.
            const qint64 paperId = engine.lastInsertKey();
            // An exam subject that already has its full mark and lines keeps them.
            engine.execute(
                QStringLiteral("INSERT INTO tblExamSubject (ExamID, SubjectID, 满分, 及格线, 优秀线, 低分线) "
                               "VALUES (?, ?, 100, 60, 85, 40) ON CONFLICT (ExamID, SubjectID) DO NOTHING"),
                { exam, subject });
            // items[j] is the key of paper[j], which ties each mark below to its question.
            QList<qint64> items;
            for (int j = 0; j < paper.size(); ++j) {
                const Question& q = paper[j];
                // The position j + 1 is stored beside the number because 24(1) and 24(2) are
                // positions 24 and 25. Five questions in a row share a letter in the last column,
                // A for j from 0 to 4 up to E for 20 to 24.
                engine.execute(
                    QStringLiteral("INSERT INTO tblPaperItem (PaperID, 序号, 题号, 满分, 题型, 答案, 知识点) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                    { paperId, j + 1, q.number, q.full,
                      q.objective ? QStringLiteral("客观题") : QStringLiteral("主观题"),
                      q.objective ? QVariant(q.key) : QVariant(),
                      QStringLiteral("知识点%1").arg(QChar(u'A' + j / 5)) });
                items << engine.lastInsertKey();
            }
            // The fixed order hands the random draws to the same students each time; students
            // without a mark get no rows.
            const auto students
                = engine.query(QStringLiteral("SELECT StudentID, Mark FROM tblExam WHERE ExamID = ? AND SubjectID = ? "
                                              "AND Mark IS NOT NULL ORDER BY StudentID"),
                               { exam, subject });
            for (int r = 0; r < students->rowCount(); ++r) {
                split(paper, students->numberAt(r, 1), answers, spread, marks, given);
                // Questions that are not objective have no given answer and are stored with NULL.
                for (int j = 0; j < paper.size(); ++j)
                    rows.add({ paperId, students->intAt(r, 0), items[j], marks[size_t(j)],
                               given[j].isEmpty() ? QVariant() : QVariant(given[j]) });
                written += paper.size();
            }
        }
    }
    // The batch is finished before the indexes are built, so that they are built once over the
    // complete rows.
    rows.finish();
    for (const Engine::IndexInfo& index : indexes)
        engine.execute(index.sql, {});
    return written;
}

} // namespace DemoSchool
