// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/school/DemoSchool.h"

#include "core/data/NewDatabase.h"
#include "core/db/BatchInsert.h"
#include "core/db/Engine.h"
#include "core/db/Schema.h"
#include "core/school/AdminAccount.h"
#include "core/school/DemoPapers.h"
#include "core/school/DemoPeople.h"
#include "core/school/DemoRandom.h"

#include <QStringList>
#include <QVariantList>

#include <vector>

namespace DemoSchool {
namespace {

// Independent sequences drawn from one seed.
enum Stream : quint64 { StudentStream = 1, AbilityStream, DifficultyStream, MarkStream, GapStream };

struct Shape
{
    int grades;
    int classesPerGrade;
    int studentsPerClass;
    int subjects;
    int exams;
};

Shape shapeOf(Scale scale)
{
    switch (scale) {
    case Scale::Small:
        return { 3, 4, 40, 6, 4 };
    case Scale::Medium:
        return { 6, 12, 45, 9, 4 };
    case Scale::District:
        return { 6, 120, 45, 9, 36 };
    case Scale::Large:
        break;
    }
    return { 6, 12, 45, 9, 36 };
}

const QStringList& gradeNames()
{
    static const QStringList list { QStringLiteral("初一"), QStringLiteral("初二"), QStringLiteral("初三"),
                                    QStringLiteral("高一"), QStringLiteral("高二"), QStringLiteral("高三") };
    return list;
}

QString className(int number)
{
    static const QStringList digits { QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                                      QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六"),
                                      QStringLiteral("七"), QStringLiteral("八"), QStringLiteral("九") };
    // Past 十九班 (a district's school of a hundred classes a grade) the number is written in digits.
    if (number >= 20)
        return QStringLiteral("%1班").arg(number);
    QString n;
    if (number >= 10) {
        n = QStringLiteral("十");
        if (number > 10)
            n += digits[number - 11];
    } else {
        n = digits[number - 1];
    }
    return n + QStringLiteral("班");
}

QStringList subjectNames(int count)
{
    // The six that every year of the school teaches come first.
    static const QStringList all { QStringLiteral("语文"), QStringLiteral("数学"), QStringLiteral("英语"),
                                   QStringLiteral("政治"), QStringLiteral("历史"), QStringLiteral("地理"),
                                   QStringLiteral("物理"), QStringLiteral("化学"), QStringLiteral("生物") };
    return all.mid(0, count);
}

// The school's last `count` exams, oldest first: six a year (a monthly test, the mid-term and
// the final of each term), the newest year being DemoPeople::kSchoolYear.
QStringList examNames(int count)
{
    static const QStringList terms { QStringLiteral("上学期"), QStringLiteral("下学期") };
    static const QStringList kinds { QStringLiteral("月考"), QStringLiteral("期中考试"), QStringLiteral("期末考试") };
    QStringList all;
    const int years = (count + 5) / 6;
    for (int y = DemoPeople::kSchoolYear - years + 1; y <= DemoPeople::kSchoolYear; ++y) {
        for (const QString& term : terms) {
            for (const QString& kind : kinds)
                all << QStringLiteral("%1学年%2%3").arg(y).arg(term, kind);
        }
    }
    if (count == 4) {
        // A small school's four: the two big exams of each term of this year.
        QStringList four;
        for (const QString& name : all.mid(all.size() - 6)) {
            if (!name.endsWith(QStringLiteral("月考")))
                four << name;
        }
        return four;
    }
    return all.mid(all.size() - count);
}

QList<qint64> insertNames(Engine& engine, const QString& table, const QString& column, const QStringList& names)
{
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(table, column);
    QList<qint64> keys;
    for (const QString& name : names) {
        engine.execute(sql, { name });
        keys << engine.lastInsertKey();
    }
    return keys;
}

struct Pupil
{
    qint64 key;
    int grade;
    int classIndex; // within the grade, from 0
    double ability;
    double trend; // how much better (or worse) the pupil gets over the exams
    std::vector<double> aptitude; // per subject
};

// Halves are how the office records marks: round to the nearest 0.5 within 0..100. Near the
// top the marks bunch up, so that full marks stay rare.
double plausibleMark(double raw)
{
    if (raw > 90)
        raw = 90 + (raw - 90) / 2;
    if (raw < 0)
        raw = 0;
    if (raw > 100)
        raw = 100;
    return double(qint64(raw * 2 + 0.5)) / 2;
}

} // namespace

std::optional<Scale> scaleFromName(const QString& name)
{
    if (name == QLatin1String("small"))
        return Scale::Small;
    if (name == QLatin1String("medium"))
        return Scale::Medium;
    if (name == QLatin1String("large"))
        return Scale::Large;
    if (name == QLatin1String("district"))
        return Scale::District;
    return std::nullopt;
}

Counts fill(Engine& engine, Scale scale, quint64 seed)
{
    const Shape shape = shapeOf(scale);
    QStringList classNames;
    for (int c = 1; c <= shape.classesPerGrade; ++c)
        classNames << className(c);
    const QList<qint64> gradeKeys
        = insertNames(engine, QStringLiteral("tblYear"), QStringLiteral("年级名称"), gradeNames().mid(0, shape.grades));
    const QList<qint64> classKeys
        = insertNames(engine, QStringLiteral("tblClass"), QStringLiteral("班级名称"), classNames);
    const QList<qint64> subjectKeys
        = insertNames(engine, QStringLiteral("tblSubject"), QStringLiteral("科目"), subjectNames(shape.subjects));
    const QList<qint64> examKeys
        = insertNames(engine, QStringLiteral("tblExamInfo"), QStringLiteral("考试名称"), examNames(shape.exams));

    Counts counts;
    counts.grades = gradeKeys.size();
    counts.classes = classKeys.size();
    counts.subjects = subjectKeys.size();
    counts.exams = examKeys.size();

    DemoRandom people(seed, StudentStream);
    DemoRandom abilities(seed, AbilityStream);
    std::vector<Pupil> pupils;
    pupils.reserve(size_t(shape.grades) * size_t(shape.classesPerGrade) * size_t(shape.studentsPerClass));
    const QString insertStudent = QStringLiteral(
        "INSERT INTO tblStudent (学号, 名字, 性别, 年龄, 联系电话, 家庭地址, 民族, 籍贯, 出生年月日, ClassID, YearID) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (int g = 0; g < shape.grades; ++g) {
        for (int c = 0; c < shape.classesPerGrade; ++c) {
            for (int seat = 1; seat <= shape.studentsPerClass; ++seat) {
                const DemoPeople::Student s = DemoPeople::makeStudent(people, g, c + 1, seat);
                engine.execute(insertStudent,
                               { s.number, s.name, s.sex, s.age, s.phone, s.address, s.ethnicGroup, s.nativePlace,
                                 s.birthday, classKeys[c], gradeKeys[g] });
                Pupil p { engine.lastInsertKey(), g, c, abilities.normal(), 0, {} };
                p.trend = abilities.normal();
                for (int j = 0; j < shape.subjects; ++j)
                    p.aptitude.push_back(abilities.normal());
                pupils.push_back(std::move(p));
            }
        }
    }
    counts.students = qint64(pupils.size());

    // How hard each paper was for each grade, and how well each class is taught.
    DemoRandom difficulty(seed, DifficultyStream);
    std::vector<double> paperShift(size_t(shape.exams) * size_t(shape.subjects) * size_t(shape.grades));
    for (double& shift : paperShift)
        shift = 4 * difficulty.normal();
    std::vector<double> classShift(size_t(shape.grades) * size_t(shape.classesPerGrade));
    for (double& shift : classShift)
        shift = 3 * difficulty.normal();

    // A million marks load three times faster into the bare table, with its indexes built
    // afterwards from their own definitions, than through indexes kept up to date row by row.
    const QList<Engine::IndexInfo> indexes = engine.indexesOf(QStringLiteral("tblExam"));
    for (const Engine::IndexInfo& index : indexes)
        engine.execute(QStringLiteral("DROP INDEX %1").arg(engine.quoteIdentifier(index.name)), {});

    DemoRandom noise(seed, MarkStream);
    DemoRandom gaps(seed, GapStream);
    // Many marks to a statement: a server would otherwise take a round trip for each.
    BatchInsert marks(
        engine, QStringLiteral("tblExam"),
        { QStringLiteral("SubjectID"), QStringLiteral("StudentID"), QStringLiteral("ExamID"), QStringLiteral("Mark") });
    std::vector<bool> absent(pupils.size());
    for (int e = 0; e < shape.exams; ++e) {
        for (size_t i = 0; i < pupils.size(); ++i)
            absent[i] = gaps.chance(0.01); // ill on the day: no mark in any subject
        const double progress = shape.exams > 1 ? double(e) / double(shape.exams - 1) - 0.5 : 0;
        for (int j = 0; j < shape.subjects; ++j) {
            for (size_t i = 0; i < pupils.size(); ++i) {
                const Pupil& p = pupils[i];
                const double shift = paperShift[(size_t(e) * size_t(shape.subjects) + size_t(j)) * size_t(shape.grades)
                                                + size_t(p.grade)];
                const double raw = 71 + shift + classShift[size_t(p.grade * shape.classesPerGrade + p.classIndex)]
                    + 9 * p.ability + 5 * p.aptitude[size_t(j)] + 4 * p.trend * progress + 5 * noise.normal();
                const bool unrecorded = gaps.chance(0.004);
                if (absent[i] || unrecorded)
                    continue;
                marks.add({ subjectKeys[j], p.key, examKeys[e], plausibleMark(raw) });
                ++counts.marks;
            }
        }
    }
    marks.finish();
    for (const Engine::IndexInfo& index : indexes)
        engine.execute(index.sql, {});
    return counts;
}

Counts create(const QString& path, Scale scale, quint64 seed, const QString& storedAdminPassword, int paperExams)
{
    Counts counts;
    Schema::createDatabase(path, [&](Engine& engine) {
        // Made-up marks have no history: a server records none of them.
        engine.fillsWholeSchool();
        AdminAccount::add(engine, storedAdminPassword);
        counts = fill(engine, scale, seed);
        if (paperExams > 0)
            counts.questionMarks = addPapers(engine, paperExams, seed);
    });
    return counts;
}

} // namespace DemoSchool
