// SPDX-License-Identifier: GPL-3.0-or-later
// The upgrade step that brings full marks, on every engine: a school of the version before it
// keeps every mark inside its full mark afterwards.

#include "core/db/Engine.h"
#include "core/db/Schema.h"
#include "tests/support/TestEngines.h"

#include <QTest>

namespace {

// A school of version 3: 语文 marked up to 100, 数学 to 120 and 145, 英语 to 80 and, in 联考,
// 270 and 301; 物理 has no marks.
const char* const kMarks[] = {
    "INSERT INTO tblSubject (科目) VALUES ('语文'), ('数学'), ('英语'), ('物理')",
    "INSERT INTO tblExamInfo (考试名称) VALUES ('期中'), ('联考')",
    "INSERT INTO tblStudent (学号, 名字) VALUES ('1', '张三'), ('2', '李四')",
    "INSERT INTO tblExam (StudentID, SubjectID, ExamID, Mark) VALUES (1, 1, 1, 100), (1, 2, 1, 120), "
    "(2, 2, 2, 145), (1, 3, 1, 80), (1, 3, 2, 270), (2, 3, 2, 301)",
};

} // namespace

class TestFullMarkStep : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qInfo("engine: %s", qPrintable(TestEngines::currentName())); }

    void upgradeKeepsEveryMarkInRange()
    {
        const bool server = TestEngines::current() == TestEngines::Kind::Postgres;
        ScratchDatabase db;
        auto e = TestEngines::create();
        e->createNew(db.location());
        e->executeScript(server ? Schema::serverBaseSql() : Schema::baseSql());
        QString stepFullMarks;
        for (const Schema::Step& s : server ? Schema::serverSteps() : Schema::steps()) {
            if (s.version < 4)
                e->executeScript(s.sql);
            else if (s.version == 4)
                stepFullMarks = s.sql;
        }
        QVERIFY(!stepFullMarks.isEmpty());
        for (const char* sql : kMarks)
            e->execute(QString::fromUtf8(sql), {});
        e->executeScript(stepFullMarks);

        // Subjects with marks above 100 are out of 150; an exam's paper with marks above 150 is
        // out of its highest mark rounded up to ten.
        const auto subjects = e->query(QStringLiteral("SELECT SubjectID, 满分, 及格线, 优秀线, 低分线 FROM "
                                                      "tblSubjectMarks ORDER BY SubjectID"),
                                       {});
        QCOMPARE(subjects->rowCount(), 2);
        QCOMPARE(subjects->value(0, 0).toInt(), 2);
        QCOMPARE(subjects->value(1, 0).toInt(), 3);
        for (int c = 1; c <= 4; ++c)
            QCOMPARE(subjects->value(0, c).toDouble(), (QList<double> { 0, 150, 90, 127.5, 60 })[c]);
        const auto exams = e->query(
            QStringLiteral("SELECT ExamID, SubjectID, 满分, 及格线, 优秀线, 低分线 FROM tblExamSubject"), {});
        QCOMPARE(exams->rowCount(), 1);
        QCOMPARE(exams->value(0, 0).toInt(), 2);
        QCOMPARE(exams->value(0, 1).toInt(), 3);
        QCOMPARE(exams->value(0, 2).toDouble(), 310.0);
        QCOMPARE(exams->value(0, 3).toDouble(), 186.0);

        // No mark above the full mark it goes by.
        const auto outside = e->query(
            QStringLiteral("SELECT COUNT(*) FROM tblExam AS m "
                           "LEFT JOIN tblExamSubject AS x ON x.ExamID = m.ExamID AND x.SubjectID = m.SubjectID "
                           "LEFT JOIN tblSubjectMarks AS s ON s.SubjectID = m.SubjectID "
                           "WHERE m.Mark > COALESCE(x.满分, s.满分, 100)"),
            {});
        QCOMPARE(outside->value(0, 0).toInt(), 0);
        // The exam dates start empty.
        QCOMPARE(e->query(QStringLiteral("SELECT COUNT(*) FROM tblExamDate"), {})->value(0, 0).toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TestFullMarkStep)
#include "tst_fullmarkstep.moc"
