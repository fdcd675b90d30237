// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data/Database.h"
#include "core/services/NameListService.h"
#include "tests/support/ServiceRace.h"
#include "tests/support/TestDatabase.h"

#include <QRegularExpression>
#include <QTest>

#include <memory>

using List = NameListService::List;
using Refusal = ServiceResult::Refusal;
Q_DECLARE_METATYPE(List)

namespace {

QStringList names(List list)
{
    const NameListService::Definition& d = NameListService::definition(list);
    QStringList out;
    const RecordSetPtr rs
        = CurrentDb().openRecordSet(QStringLiteral("SELECT %1 FROM %2 ORDER BY ID").arg(d.nameColumn, d.table));
    for (int i = 0; i < rs->RecordCount(); ++i)
        out << rs->textAt(i, 0);
    return out;
}

} // namespace

class TestNameListService : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;

    // Each list of the small school holds two names with IDs 1 and 2; row 1 is in use.
    static void everyList()
    {
        QTest::addColumn<List>("list");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("inUse"); // the refusal of deleting row 1
        QTest::newRow("classes") << List::Class << QStringList { "一班", "二班" }
                                 << "班级“一班”还有 4 名学生，不能删除。";
        QTest::newRow("subjects") << List::Subject << QStringList { "语文", "数学" }
                                  << "科目“语文”还有 8 条成绩，不能删除。";
        QTest::newRow("grades") << List::Year << QStringList { "初一", "初二" }
                                << "年级“初一”还有 4 名学生，不能删除。";
        QTest::newRow("exams") << List::ExamInfo << QStringList { "期中", "期末" }
                               << "考试“期中”还有 8 条成绩，不能删除。";
    }

private slots:
    void init() { m_db = std::make_unique<TestDatabase>(TestDatabase::smallSchoolSql()); }
    void cleanup() { m_db.reset(); }

    void addRenameAndRemove_data() { everyList(); }

    // Every rule on each of the four lists: a name is stored once, in the database's own
    // comparison, on add and on rename; a used row is not deleted, and the message counts
    // its users; a row that is gone is said to be gone.
    void addRenameAndRemove()
    {
        QFETCH(List, list);
        QFETCH(QStringList, stored);
        QFETCH(QString, inUse);
        const NameListService::Definition& d = NameListService::definition(list);

        const ServiceResult duplicate = NameListService::add(CurrentDb(), list, stored[1]);
        QCOMPARE(duplicate.refusal(), Refusal::Duplicate);
        QCOMPARE(duplicate.message(), d.duplicateMessage);
        const ServiceResult added = NameListService::add(CurrentDb(), list, QStringLiteral("New"));
        QVERIFY(added.ok());
        QCOMPARE(added.key(), 3);
        QCOMPARE(NameListService::add(CurrentDb(), list, QStringLiteral("NEW")).refusal(), Refusal::Duplicate);

        QCOMPARE(NameListService::rename(CurrentDb(), list, 3, stored[0]).message(), d.duplicateMessage);
        QVERIFY(
            NameListService::rename(CurrentDb(), list, 3, QStringLiteral("new")).ok()); // its own name in other case
        QVERIFY(NameListService::rename(CurrentDb(), list, 2, QStringLiteral("第二")).ok());
        QCOMPARE(names(CurrentDb(), list), (QStringList { stored[0], "第二", "new" }));

        for (const ServiceResult& r :
             { NameListService::checkRemove(CurrentDb(), list, 1), NameListService::remove(CurrentDb(), list, 1) }) {
            QCOMPARE(r.refusal(), Refusal::InUse);
            QCOMPARE(r.message(), inUse);
        }
        QVERIFY(NameListService::remove(CurrentDb(), list, 3).ok());
        QCOMPARE(NameListService::remove(CurrentDb(), list, 3).refusal(), Refusal::RowGone);
        QCOMPARE(NameListService::rename(CurrentDb(), list, 3, QStringLiteral("再来")).message(),
                 QStringLiteral("要修改的名称已经不在库中，请在列表中重新选择！"));
        QCOMPARE(names(list), (QStringList { stored[0], "第二" }));
    }

    void readsForTheWindows_data() { everyList(); }

    // What the windows show of a list: its names as stored (a name stored twice is listed twice,
    // empty and null names are left out), the name of one row, and every row's name by its key.
    void readsForTheWindows()
    {
        QFETCH(List, list);
        QFETCH(QStringList, stored);
        const NameListService::Definition& d = NameListService::definition(list);
        m_db->exec(QStringLiteral("INSERT INTO %1 (ID, %2) VALUES (7, ''), (8, NULL), (9, '%3')")
                       .arg(d.table, d.nameColumn, stored[0]));
        QCOMPARE(NameListService::entries(CurrentDb(), list), stored + QStringList { stored[0] });
        QCOMPARE(NameLists::nameOf(CurrentDb(), list, 2), stored[1]);
        QCOMPARE(NameLists::nameOf(CurrentDb(), list, 8), QString());
        QCOMPARE(NameLists::nameOf(CurrentDb(), list, 99), QString());
        const QHash<qint64, QString> byKey = NameListService::namesById(CurrentDb(), list);
        QCOMPARE(byKey.size(), 5);
        QCOMPARE(byKey.value(1), stored[0]);
        QCOMPARE(byKey.value(9), stored[0]);
        QCOMPARE(byKey.value(7), QString());
        QVERIFY(byKey.contains(8));
    }

    void namesAreBounded()
    {
        QCOMPARE(NameListService::add(CurrentDb(), List::Class, QString()).refusal(), Refusal::Required);
        const ServiceResult tooLong = NameListService::add(CurrentDb(), List::Class, QString(51, u'班'));
        QCOMPARE(tooLong.refusal(), Refusal::TooLong);
        QCOMPARE(tooLong.message(), QStringLiteral("班级名称最多 50 个字符，您输入了 51 个，请改短一些。"));
        QCOMPARE(NameListService::rename(CurrentDb(), List::Class, 2, QString(51, u'班')).refusal(), Refusal::TooLong);
        QVERIFY(NameListService::add(CurrentDb(), List::Class, QString(50, u'班')).ok());
        // Only A-Z fold: these are two names for the database.
        QVERIFY(NameListService::add(CurrentDb(), List::Subject, QStringLiteral("Ökonomie")).ok());
        QVERIFY(NameListService::add(CurrentDb(), List::Subject, QStringLiteral("ökonomie")).ok());
    }

    // A file of an older program may hold one name twice: the row chosen goes, and only its
    // own users count.
    void removeGoesByTheRowNotByTheName()
    {
        m_db->exec(QStringLiteral("INSERT INTO tblClass (ID, 班级名称) VALUES (7, '一班')"));
        QVERIFY(NameListService::remove(CurrentDb(), List::Class, 7).ok());
        QCOMPARE(names(List::Class), (QStringList { "一班", "二班" }));
        m_db->exec(QStringLiteral("INSERT INTO tblClass (ID, 班级名称) VALUES (8, '二班'); "
                                  "UPDATE tblStudent SET ClassID = 8 WHERE 学号 IN ('1003', '2001');"));
        QCOMPARE(NameListService::remove(CurrentDb(), List::Class, 8).message(),
                 QStringLiteral("班级“二班”还有 2 名学生，不能删除。"));
        QCOMPARE(NameListService::remove(CurrentDb(), List::Class, 2).message(),
                 QStringLiteral("班级“二班”还有 1 名学生，不能删除。"));
        QCOMPARE(names(List::Class), (QStringList { "一班", "二班", "二班" }));
    }

    // Two computers add the same names, and rename other rows to them, at the same moments:
    // each name is stored once.
    void racingAddsAndRenamesStoreEachNameOnce()
    {
        QStringList old;
        for (int i = 0; i < 10; ++i)
            old << QStringLiteral("(10%1, '旧%1')").arg(i);
        m_db->exec(QStringLiteral("INSERT INTO tblClass (ID, 班级名称) VALUES %1").arg(old.join(u',')));
        const QList<WorkerRun> runs = RaceWorkers(m_db->location().text(),
                                                  { { "--times", "10", "add-name", "class", "名%1" },
                                                    { "--times", "10", "add-name", "class", "名%1" },
                                                    { "--times", "10", "rename-name", "class", "10%1", "名%1" } });
        QStringList outcomes;
        for (const WorkerRun& run : runs) {
            QCOMPARE(run.exitCode, 0);
            QCOMPARE(run.lines.size(), 10);
            outcomes << run.lines;
        }
        QCOMPARE(outcomes.filter(QRegularExpression("^ok ")).size(), 10);
        QCOMPARE(outcomes.filter(QStringLiteral("您选择的班级信息重复")).size(), 20);
        for (int i = 0; i < 10; ++i)
            QCOMPARE(names(List::Class).count(QStringLiteral("名%1").arg(i)), 1);
    }

    // A class is deleted while another computer adds students to it: either the class stays
    // with its student, or it is gone and the student was refused. No student is left in a
    // class that does not exist.
    void racingDeleteAndStudentAddLeaveNoStudentWithoutClass()
    {
        QStringList classes;
        for (int i = 0; i < 10; ++i)
            classes << QStringLiteral("(10%1, '班%1')").arg(i);
        m_db->exec(QStringLiteral("INSERT INTO tblClass (ID, 班级名称) VALUES %1").arg(classes.join(u',')));
        const QList<WorkerRun> runs = RaceWorkers(m_db->location().text(),
                                                  { { "--times", "10", "remove-name", "class", "10%1" },
                                                    { "--times", "10", "add-student", "900%1", "班%1" } });
        QCOMPARE(runs[0].exitCode, 0);
        QCOMPARE(runs[1].exitCode, 0);
        for (int i = 0; i < 10; ++i) {
            const bool deleted = runs[0].lines.value(i).startsWith(QLatin1String("ok "));
            const bool added = runs[1].lines.value(i).startsWith(QLatin1String("ok "));
            QVERIFY2(deleted != added, qPrintable(runs[0].lines.value(i) + " / " + runs[1].lines.value(i)));
            QCOMPARE(CurrentDb()
                         .queryValue(QStringLiteral("SELECT COUNT(*) FROM tblClass WHERE ID = ?"), { 100 + i })
                         .toInt(),
                     deleted ? 0 : 1);
            QCOMPARE(CurrentDb()
                         .queryValue(QStringLiteral("SELECT COUNT(*) FROM tblStudent WHERE 学号 = ?"),
                                     { QStringLiteral("900%1").arg(i) })
                         .toInt(),
                     added ? 1 : 0);
        }
        QCOMPARE(CurrentDb()
                     .queryValue(QStringLiteral("SELECT COUNT(*) FROM tblStudent s "
                                                "WHERE NOT EXISTS (SELECT 1 FROM tblClass c WHERE c.ID = s.ClassID)"))
                     .toInt(),
                 0);
    }
};

QTEST_MAIN(TestNameListService)
#include "tst_namelistservice.moc"
