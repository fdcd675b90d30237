// SPDX-License-Identifier: GPL-3.0-or-later
// The data stamp on the engine of the run (a file, or the throwaway server): plain statements,
// as another program or a script would write them, move the counters the working tables are
// compared with, and only those that the change calls for.

#include "core/db/Engine.h"
#include "tests/support/TestEngines.h"

#include <QTest>

namespace {

const char* const kSchool = R"SQL(
INSERT INTO tblYear (年级名称) VALUES ('初一');
INSERT INTO tblClass (班级名称) VALUES ('一班');
INSERT INTO tblSubject (科目) VALUES ('语文');
INSERT INTO tblExamInfo (考试名称) VALUES ('期中');
INSERT INTO tblExamInfo (考试名称) VALUES ('期末');
INSERT INTO tblStudent (学号, 名字, ClassID, YearID) VALUES ('1001', '张三', 1, 1);
INSERT INTO tblExam (StudentID, SubjectID, ExamID, Mark) VALUES (1, 1, 1, 80);
)SQL";

} // namespace

class TestDataStamp : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScratchDatabase> m_db;
    std::unique_ptr<Engine> m_e;

    qint64 dataStamp() { return m_e->query(QStringLiteral("SELECT Stamp FROM tblDataStamp"), {})->intAt(0, 0); }
    // Each exam key's counter, in key order: "1:3 2:1".
    QString examStamps()
    {
        const auto t = m_e->query(QStringLiteral("SELECT ExamID, Stamp FROM tblExamStamp ORDER BY ExamID"), {});
        QStringList out;
        for (int r = 0; r < t->rowCount(); ++r)
            out << QStringLiteral("%1:%2").arg(t->intAt(r, 0)).arg(t->intAt(r, 1));
        return out.join(QLatin1Char(' '));
    }

private slots:
    void init()
    {
        m_db = std::make_unique<ScratchDatabase>();
        m_e = m_db->createWithSchema();
        m_e->executeScript(QString::fromUtf8(kSchool));
    }
    void cleanup()
    {
        m_e.reset();
        m_db.reset();
    }

    // A new exam has a counter of its own from the start; one mark recorded moved exam 1's.
    void everyExamHasACounter() { QCOMPARE(examStamps(), QStringLiteral("1:2 2:1")); }

    void changes_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("data"); // the data stamp moves
        QTest::addColumn<QString>("exams"); // the exams' counters after it
        const QString none = QStringLiteral("1:2 2:1");
        QTest::newRow("a mark added") << "INSERT INTO tblExam (StudentID, SubjectID, ExamID, Mark) VALUES (1, 1, 2, 70)"
                                      << false << "1:2 2:2";
        QTest::newRow("a mark changed") << "UPDATE tblExam SET Mark = 81 WHERE ID = 1" << false << "1:3 2:1";
        QTest::newRow("a mark moved to another exam")
            << "UPDATE tblExam SET ExamID = 2 WHERE ID = 1" << false << "1:3 2:2";
        QTest::newRow("a mark deleted") << "DELETE FROM tblExam WHERE ID = 1" << false << "1:3 2:1";
        QTest::newRow("a student moved to another class")
            << "UPDATE tblStudent SET ClassID = 2 WHERE ID = 1" << true << none;
        QTest::newRow("a student added") << "INSERT INTO tblStudent (学号, ClassID, YearID) VALUES ('1002', 1, 1)"
                                         << true << none;
        QTest::newRow("a student deleted") << "DELETE FROM tblStudent WHERE ID = 1" << true << none;
        QTest::newRow("an exam renamed") << "UPDATE tblExamInfo SET 考试名称 = '期中考试' WHERE ID = 1" << true << none;
        QTest::newRow("an exam added") << "INSERT INTO tblExamInfo (考试名称) VALUES ('月考')" << true << "1:2 2:1 3:1";
        QTest::newRow("a subject deleted") << "DELETE FROM tblSubject WHERE ID = 1" << true << none;
        QTest::newRow("a class deleted") << "DELETE FROM tblClass WHERE ID = 1" << true << none;
        QTest::newRow("a grade added") << "INSERT INTO tblYear (年级名称) VALUES ('初二')" << true << none;
        // The working tables hold neither: nothing to rebuild.
        QTest::newRow("a phone number changed")
            << "UPDATE tblStudent SET 联系电话 = '123' WHERE ID = 1" << false << none;
        QTest::newRow("a grade renamed") << "UPDATE tblYear SET 年级名称 = '七年级' WHERE ID = 1" << false << none;
        QTest::newRow("a working table written") << "DELETE FROM tblBjHz" << false << none;
    }
    void changes()
    {
        QFETCH(QString, sql);
        QFETCH(bool, data);
        QFETCH(QString, exams);
        const qint64 before = dataStamp();
        // Another connection, as another program on another computer.
        m_db->open()->execute(sql, {});
        QCOMPARE(dataStamp() != before, data);
        QCOMPARE(examStamps(), exams);
    }

    // Many marks in one statement (as a batch is written) move each of their exams' counters.
    void aBatchOfMarks()
    {
        m_e->execute(QStringLiteral("INSERT INTO tblExam (StudentID, SubjectID, ExamID, Mark) VALUES "
                                    "(2, 1, 1, 1), (3, 1, 1, 2), (4, 1, 2, 3)"),
                     {});
        const QStringList stamps = examStamps().split(QLatin1Char(' '));
        QVERIFY(stamps.value(0) != QStringLiteral("1:2"));
        QVERIFY(stamps.value(1) != QStringLiteral("2:1"));
    }
};

QTEST_GUILESS_MAIN(TestDataStamp)
#include "tst_datastamp.moc"
