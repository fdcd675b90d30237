// SPDX-License-Identifier: GPL-3.0-or-later
// veltrane-service-worker: one office computer for the race tests. It connects to the database
// given on its command line and makes one service call, or the same call N times with %1 in its
// arguments replaced by 0..N-1. Before call i it says "ready R" and waits until the file
// BARRIER.R appears, R = i (+ K with --from K): the test makes that file once every worker of
// round R waits, so that their calls really meet, one round after the other. One line per call
// on stdout:
//   ok KEY COUNT | refused REFUSAL MESSAGE | mark inserted|overwritten|no-student|by-questions|refused |
//   imported ADDED REPLACED | import refused ROWS | sheet saved|conflict|refused LOADED |
//   backup made|not-due|other-computer | error MESSAGE
// Exit code 0 when every call ran (done or refused), 4 after an engine failure, 2 for misuse.
//
//   veltrane-service-worker DATABASE BARRIER [--times N] [--from K] VERB ARGS...
//   verbs: add-user NAME LEVEL | remove-user KEY | add-name LIST NAME | rename-name LIST ID NAME |
//          remove-name LIST ID | add-student NUMBER CLASS (of 初一) | remove-student ID |
//          record-mark STUDENT SUBJECT EXAM MARK (a number, 缺考 or 免考) | set-subject-full SUBJECT FULL |
//          import-marks FILE EXAM stop|keep|replace | import-items FILE EXAM SUBJECT stop|replace |
//          sheet-save GRADE CLASS EXAM ROW COLUMN MARK |
//          teacher-save USER GRADE-KEY CLASS-KEY EXAM-KEY ROW COLUMN MARK (the web service's sheet) |
//          issue-code STUDENT (a parent's new code: "code CODE") |
//          daily-backup YYYY-MM-DD
//          (LIST: class, subject, year, exam; SUBJECT by name)

#include "core/backup/DailyBackup.h"
#include "core/data/Database.h"
#include "core/data/NameLists.h"
#include "core/db/DbError.h"
#include "core/import/ImportService.h"
#include "core/marks/MarkEntry.h"
#include "core/marks/MarkSheet.h"
#include "core/services/FullMarkService.h"
#include "core/services/NameListService.h"
#include "core/services/ParentCodes.h"
#include "core/services/StudentService.h"
#include "core/services/TeacherSheet.h"
#include "core/services/UserService.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QMap>
#include <QTextStream>
#include <QThread>

#include <optional>

namespace {

std::optional<NameListService::List> listOf(const QString& name)
{
    static const QMap<QString, NameListService::List> lists {
        { QStringLiteral("class"), NameListService::List::Class },
        { QStringLiteral("subject"), NameListService::List::Subject },
        { QStringLiteral("year"), NameListService::List::Year },
        { QStringLiteral("exam"), NameListService::List::ExamInfo },
    };
    if (!lists.contains(name))
        return std::nullopt;
    return lists.value(name);
}

QString describe(const ServiceResult& r)
{
    if (r.ok())
        return QStringLiteral("ok %1 %2").arg(r.key()).arg(r.count());
    return QStringLiteral("refused %1 %2").arg(int(r.refusal())).arg(r.message());
}

// A sheet's save as a line: saved, refused or conflict, and the mark it read.
QString sheetLine(const MarkSheet::SaveResult& r, const MarkSheet::Mark& loaded)
{
    return QStringLiteral("sheet %1 %2")
        .arg(r.saved()                   ? QStringLiteral("saved")
                 : r.conflicts.isEmpty() ? QStringLiteral("refused")
                                         : QStringLiteral("conflict"),
             loaded.mark ? QString::number(*loaded.mark) : QStringLiteral("none"));
}

// One call; nullopt when the verb or its arguments are not understood.
std::optional<QString> call(const QStringList& a)
{
    const QString verb = a.value(0);
    const auto need = [&](int n) { return a.size() == n + 1; };
    if (verb == QLatin1String("add-user") && need(2))
        return describe(UserService::add(CurrentDb(), a[1], QStringLiteral("password"), a[2].toInt()));
    if (verb == QLatin1String("remove-user") && need(1))
        return describe(UserService::remove(CurrentDb(), a[1].toLongLong()));
    if (verb == QLatin1String("add-student") && need(2)) {
        StudentRecord s;
        s.number = a[1];
        s.name = QStringLiteral("学生") + a[1];
        s.gradeName = QStringLiteral("初一");
        s.className = a[2];
        return describe(StudentService::add(CurrentDb(), s));
    }
    if (verb == QLatin1String("remove-student") && need(1))
        return describe(StudentService::remove(CurrentDb(), a[1].toLongLong(), ChangeContext::Tool()));
    if (verb == QLatin1String("record-mark") && need(4)) {
        const auto outcome = MarkEntry::Record(CurrentDb(), ChangeContext::Tool(), a[1].toLongLong(), a[2], a[3], a[4],
                                               [] { return true; });
        static const QMap<MarkEntry::Outcome, QString> names {
            { MarkEntry::Outcome::Inserted, QStringLiteral("inserted") },
            { MarkEntry::Outcome::Overwritten, QStringLiteral("overwritten") },
            { MarkEntry::Outcome::NoStudent, QStringLiteral("no-student") },
            { MarkEntry::Outcome::OutOfRange, QStringLiteral("out-of-range") },
            { MarkEntry::Outcome::ByQuestions, QStringLiteral("by-questions") },
        };
        return QStringLiteral("mark ") + names.value(outcome, QStringLiteral("refused"));
    }
    if (verb == QLatin1String("set-subject-full") && need(2)) {
        const auto id = NameLists::keyOf(CurrentDb(), NameLists::List::Subject, a[1]);
        return describe(FullMarkService::setSubject(CurrentDb(), id.value_or(0), MarkLines::Defaults(a[2].toDouble())));
    }
    if (verb == QLatin1String("import-items") && need(4)) {
        const Import::ReadSheet read = Import::ReadFile(a[1]);
        if (!read.ok())
            return QStringLiteral("error ") + read.error;
        Import::Options o;
        o.kind = Import::Kind::Items;
        o.exam = a[2];
        o.subject = a[3];
        o.onExisting = a[4] == QLatin1String("replace") ? Import::OnExisting::Replace : Import::OnExisting::Stop;
        const Import::Report r = Import::Run(CurrentDb(), read.sheet, Import::ProposeItems(read.sheet, std::nullopt), o,
                                             ChangeContext::Tool());
        if (!r.ok())
            return QStringLiteral("import refused %1 %2").arg(r.refusedRows()).arg(r.failure);
        return QStringLiteral("imported %1 %2").arg(r.marksAdded).arg(r.marksReplaced);
    }
    if (verb == QLatin1String("import-marks") && need(3)) {
        const Import::ReadSheet read = Import::ReadFile(a[1]);
        if (!read.ok())
            return QStringLiteral("error ") + read.error;
        Import::Options o;
        o.exam = a[2];
        o.onExisting = a[3] == QLatin1String("replace") ? Import::OnExisting::Replace
            : a[3] == QLatin1String("keep")             ? Import::OnExisting::Keep
                                                        : Import::OnExisting::Stop;
        const Import::Report r
            = Import::Run(CurrentDb(), read.sheet, Import::Propose(CurrentDb(), read.sheet, Import::Kind::Marks), o,
                          ChangeContext::Tool());
        if (!r.ok())
            return QStringLiteral("import refused %1").arg(r.refusedRows());
        return QStringLiteral("imported %1 %2").arg(r.marksAdded).arg(r.marksReplaced);
    }
    if (verb == QLatin1String("daily-backup") && need(1)) {
        const DailyBackup::Result r
            = DailyBackup::RunIfDue(CurrentDb().Location(), QDate::fromString(a[1], Qt::ISODate));
        static const QMap<DailyBackup::Result::Outcome, QString> names {
            { DailyBackup::Result::Outcome::Made, QStringLiteral("made") },
            { DailyBackup::Result::Outcome::NotDue, QStringLiteral("not-due") },
            { DailyBackup::Result::Outcome::OtherComputer, QStringLiteral("other-computer") },
            { DailyBackup::Result::Outcome::NotAFile, QStringLiteral("not-a-file") },
        };
        return QStringLiteral("backup ") + names.value(r.outcome);
    }
    if (verb == QLatin1String("sheet-save") && need(6)) {
        // Reads the class's sheet, then saves one cell of it at once: the mark read is printed,
        // so that a test can tell which save saw which mark.
        QString error;
        MarkSheet sheet = MarkSheet::Load(CurrentDb(), a[1], a[2], a[3], &error);
        if (!error.isEmpty())
            return QStringLiteral("error ") + error;
        const MarkSheet::Cell cell { a[4].toInt(), a[5].toInt() };
        const MarkSheet::Mark loaded = sheet.loaded(cell);
        return sheetLine(sheet.Save(CurrentDb(), { { cell, MarkOrState::of(a[6].toDouble()) } }, ChangeContext::Tool()),
                         loaded);
    }
    if (verb == QLatin1String("teacher-save") && need(7)) {
        QString refusal;
        auto sheet
            = TeacherSheet::open(CurrentDb(), a[1], a[2].toLongLong(), a[3].toLongLong(), a[4].toLongLong(), &refusal);
        if (!sheet)
            return QStringLiteral("error ") + refusal;
        const MarkSheet::Cell cell { a[5].toInt(), a[6].toInt() };
        const MarkSheet::Mark loaded = sheet->loaded(cell);
        const MarkSheet::SaveResult r = TeacherSheet::save(CurrentDb(), a[1], a[2].toLongLong(), a[3].toLongLong(),
                                                           *sheet, { { cell, MarkOrState::of(a[7].toDouble()) } },
                                                           ChangeContext::Here(a[1], QStringLiteral("网页")), &refusal);
        return refusal.isEmpty() ? sheetLine(r, loaded) : QStringLiteral("sheet refused ") + refusal;
    }
    if (verb == QLatin1String("issue-code") && need(1)) {
        const auto issued = ParentCodes::Issue(CurrentDb(), { a[1].toLongLong() }, QDateTime::currentDateTime());
        return issued.isEmpty() ? QStringLiteral("no-student") : QStringLiteral("code ") + issued.front().code;
    }
    const std::optional<NameListService::List> list = listOf(a.value(1));
    if (!list)
        return std::nullopt;
    if (verb == QLatin1String("add-name") && need(2))
        return describe(NameListService::add(CurrentDb(), *list, a[2]));
    if (verb == QLatin1String("rename-name") && need(3))
        return describe(NameListService::rename(CurrentDb(), *list, a[2].toLongLong(), a[3]));
    if (verb == QLatin1String("remove-name") && need(2))
        return describe(NameListService::remove(CurrentDb(), *list, a[2].toLongLong()));
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.size() < 3) {
        err << "usage: veltrane-service-worker DATABASE BARRIER [--times N] VERB ARGS..." << Qt::endl;
        return 2;
    }
    const QString database = args.takeFirst();
    const QString barrier = args.takeFirst();
    int times = 1;
    int from = 0;
    for (;;) {
        if (args.value(0) == QLatin1String("--times"))
            times = args.value(1).toInt();
        else if (args.value(0) == QLatin1String("--from"))
            from = args.value(1).toInt();
        else
            break;
        args = args.mid(2);
    }
    try {
        UseDatabase(DatabaseLocation::fromText(database));
        for (int i = 0; i < times; ++i) {
            const int round = from + i;
            out << "ready " << round << Qt::endl;
            const QString go = barrier + u'.' + QString::number(round);
            QDeadlineTimer deadline(60000);
            while (!QFileInfo::exists(go)) {
                if (deadline.hasExpired()) {
                    err << "the barrier file never appeared" << Qt::endl;
                    return 2;
                }
                QThread::usleep(100);
            }
            QStringList a = args;
            for (QString& s : a)
                s.replace(QStringLiteral("%1"), QString::number(i));
            const std::optional<QString> line = call(a);
            if (!line) {
                err << "not understood: " << a.join(u' ') << Qt::endl;
                return 2;
            }
            out << *line << Qt::endl;
        }
    } catch (const DbError& e) {
        out << "error " << e.message() << Qt::endl;
        return 4;
    }
    return 0;
}
