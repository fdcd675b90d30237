// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/services/ParentAccess.h"

#include "core/data/Database.h"
#include "core/data/NameLists.h"
#include "core/services/CheckAndWrite.h"

#include <QHash>

namespace {

const QString kTimeFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");

ServiceResult examGone()
{
    return ServiceResult::refused(ServiceResult::Refusal::RowGone,
                                  QStringLiteral("这个考试已经不在库中，可能已在另一台电脑上被删除。"));
}

} // namespace

QString ParentAccess::RanksText(Ranks ranks)
{
    switch (ranks) {
    case Ranks::None:
        return QStringLiteral("不显示名次");
    case Ranks::Class:
        return QStringLiteral("显示班级名次");
    case Ranks::ClassAndGrade:
        return QStringLiteral("显示班级和年级名次");
    }
    return {};
}

QList<ParentAccess::Exam> ParentAccess::exams(Database& db)
{
    QList<Exam> list;
    // The order of the trends (Reports::ExamsInOrder): by 考试日期, then as the exams were added.
    const auto rows = db.query(
        QStringLiteral("SELECT i.ID, i.考试名称 FROM tblExamInfo AS i LEFT JOIN tblExamDate AS d ON d.ExamID = i.ID "
                       "ORDER BY CASE WHEN d.考试日期 IS NULL THEN 1 ELSE 0 END, d.考试日期, i.ID"));
    for (int i = 0; i < rows->rowCount(); ++i)
        list << Exam { rows->intAt(i, 0), rows->textAt(i, 1), std::nullopt };
    QHash<qint64, QDateTime> published;
    const auto from = db.query(QStringLiteral("SELECT ExamID, PublishFrom FROM tblPublishedExam"));
    for (int i = 0; i < from->rowCount(); ++i)
        published.insert(from->intAt(i, 0), QDateTime::fromString(from->textAt(i, 1), kTimeFormat));
    for (Exam& e : list) {
        if (published.contains(e.id))
            e.from = published.value(e.id);
    }
    return list;
}

QList<ParentAccess::Exam> ParentAccess::visible(Database& db, const QDateTime& now)
{
    QList<Exam> list;
    for (const Exam& e : exams(db)) {
        if (e.from && e.from->isValid() && *e.from <= now)
            list << e;
    }
    return list;
}

ServiceResult ParentAccess::publish(Database& db, qint64 examId, const QDateTime& from)
{
    if (!from.isValid() || from.date().year() < 2000 || from.date().year() > 2999)
        return ServiceResult::refused(ServiceResult::Refusal::OutOfRange,
                                      QStringLiteral("发布时间应在 2000 年到 2999 年之间。"));
    return CheckAndWrite(
        db,
        [&] {
            if (!NameLists::hasKey(db, NameLists::List::ExamInfo, examId))
                return examGone();
            const QString at = from.toString(kTimeFormat);
            if (db.execute(QStringLiteral("UPDATE tblPublishedExam SET PublishFrom = ? WHERE ExamID = ?"),
                           { at, examId })
                == 0)
                InsertRow(db, QStringLiteral("INSERT INTO tblPublishedExam (ExamID, PublishFrom) VALUES (?, ?)"),
                          { examId, at });
            return ServiceResult::done(examId);
        },
        ServiceResult::done(examId));
}

ServiceResult ParentAccess::withdraw(Database& db, qint64 examId)
{
    return CheckAndWrite(db, [&] {
        db.execute(QStringLiteral("DELETE FROM tblPublishedExam WHERE ExamID = ?"), { examId });
        return ServiceResult::done(examId);
    });
}

ParentAccess::Ranks ParentAccess::ranks(Database& db)
{
    const int value = db.queryValue(QStringLiteral("SELECT RankShown FROM tblParentSetting WHERE ID = 1")).toInt();
    if (value == 1)
        return Ranks::Class;
    if (value == 2)
        return Ranks::ClassAndGrade;
    return Ranks::None;
}

ServiceResult ParentAccess::setRanks(Database& db, Ranks ranks)
{
    return CheckAndWrite(db, [&] {
        db.execute(QStringLiteral("UPDATE tblParentSetting SET RankShown = ? WHERE ID = 1"), { int(ranks) });
        return ServiceResult::done();
    });
}
