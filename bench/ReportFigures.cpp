// SPDX-License-Identifier: GPL-3.0-or-later
// The figures of the reports on the large school, for 初一 and the latest exam: the statistics
// and 一分一段表 computed, and each made by its window's button with the grids repainted; a
// student's trend chart shown; the score slips of every grade in turn written to PDF files; 试卷分析
// of a grade's paper computed and shown.
#include "bench/BenchData.h"
#include "bench/Figures.h"
#include "core/app/Session.h"
#include "core/app/Settings.h"
#include "core/data/Database.h"
#include "core/papers/PaperAnalysis.h"
#include "core/reports/ExamOrder.h"
#include "core/reports/ExamStatistics.h"
#include "core/reports/GradeExamMarks.h"
#include "core/reports/PaperTables.h"
#include "core/reports/ReportChoices.h"
#include "core/reports/ScoreSegments.h"
#include "core/reports/ScoreSlips.h"
#include "core/reports/StudentTrend.h"
#include "gui/controls/Messages.h"
#include "gui/controls/OutsideWorld.h"
#include "gui/reports/ExamStatisticsWindow.h"
#include "gui/reports/PaperAnalysisWindow.h"
#include "gui/reports/ScoreSegmentsWindow.h"
#include "gui/reports/TrendWindow.h"
#include "printing/SlipRenderer.h"

#include <QChartView>
#include <QComboBox>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>

#include <cstdio>

namespace Figures {

namespace {

const QString kGrade = QStringLiteral("初一");

QString latestExam()
{
    const QStringList exams = Reports::ExamsInOrder(CurrentDb());
    if (exams.isEmpty())
        Fail(QStringLiteral("the school has no exams"));
    return exams.last();
}

// A main window's client area for one report window, every message box answered OK.
class ReportHost
{
public:
    explicit ReportHost(const Args& a)
    {
        SetProgramFolderForTesting(a.scratch);
        session() = Session {};
        session().LoginSucceeded = true;
        session().CurrentUserLevel = QStringLiteral("1");
        outsideWorld().message = [](const QString& prompt, MessageStyle, const QString&) {
            std::fprintf(stderr, "message: %s\n", qPrintable(prompt));
            return MessageAnswer::Ok;
        };
        m_area.resize(1280, 800);
        m_area.show();
    }

    // The area takes ownership of w through its subwindow, so the returned pointer is good only as
    // long as this host lives. Events are processed before returning, which keeps the work of
    // first showing the window out of the times taken later.
    template <class W> W* open(W* w)
    {
        QMdiSubWindow* sub = m_area.addSubWindow(w);
        if (!w->Load())
            Fail(QStringLiteral("%1 refused to open").arg(w->objectName()));
        sub->show();
        QCoreApplication::processEvents();
        return w;
    }

private:
    QMdiArea m_area;
};

// Searches all descendants by object name and type, and fails the run instead of returning null,
// so callers use the result unchecked.
template <class T> T* child(QWidget* w, const QString& name)
{
    T* c = w->findChild<T*>(name);
    if (!c)
        Fail(QStringLiteral("no control %1 in %2").arg(name, w->objectName()));
    return c;
}

void choose(QWidget* w, const char* box, const QString& text)
{
    auto* c = child<QComboBox>(w, QString::fromLatin1(box));
    const int at = c->findText(text);
    // A text the box lacks gives -1; failing here keeps the figure from being measured on some
    // other choice.
    if (at < 0)
        Fail(QStringLiteral("%1 does not offer %2").arg(QString::fromLatin1(box), text));
    c->setCurrentIndex(at);
}

void statistics(const Args& a)
{
    UseDatabaseFile(a.database);
    const QString exam = latestExam();
    Timed(QStringLiteral("core"), [&] {
        if (Reports::ExamStatistics::Load(CurrentDb(), kGrade, exam).rows().size() < 10)
            Fail(QStringLiteral("too few rows of statistics"));
    });
    ReportHost host(a);
    auto* w = host.open(new ExamStatisticsWindow);
    choose(w, "cboYear", kGrade);
    choose(w, "cboExam", exam);
    auto* grid = child<QTableView>(w, QStringLiteral("dgStatistics"));
    Timed(QStringLiteral("window"), [&] {
        if (!w->MakeStatistics())
            Fail(QStringLiteral("统计 made nothing"));
        grid->viewport()->repaint();
    });
    CloseDatabase();
}

void segments(const Args& a)
{
    UseDatabaseFile(a.database);
    const QString exam = latestExam();
    Timed(QStringLiteral("core"), [&] {
        if (Reports::CountSegments(Reports::GradeExamMarks::Load(CurrentDb(), kGrade, exam).marksOf(-1)).isEmpty())
            Fail(QStringLiteral("no segments"));
    });
    ReportHost host(a);
    auto* w = host.open(new ScoreSegmentsWindow);
    choose(w, "cboYear", kGrade);
    choose(w, "cboExam", exam);
    auto* grid = child<QTableView>(w, QStringLiteral("dgSegments"));
    Timed(QStringLiteral("window"), [&] {
        if (!w->MakeSegments())
            Fail(QStringLiteral("统计 made nothing"));
        grid->viewport()->repaint();
    });
    CloseDatabase();
}

// Against the exam before the latest: the slips carry the places moved.
void slips(const Args& a)
{
    UseDatabaseFile(BenchData::WorkingCopy(a.database, a.scratch));
    const QStringList exams = Reports::ExamsInOrder(CurrentDb());
    if (exams.size() < 2)
        Fail(QStringLiteral("the school needs two exams"));
    // --grades N: the first N grades only (the district school's figure is one grade's slips).
    const int only = a.number(QStringLiteral("grades"), 0);
    const QStringList grades
        = only > 0 ? Reports::GradeNames(CurrentDb()).mid(0, only) : Reports::GradeNames(CurrentDb());
    int slipCount = 0;
    int pages = 0;
    Timed(QStringLiteral("total"), [&] {
        for (const QString& grade : grades) {
            const auto slips = Reports::ScoreSlips::Load(
                CurrentDb(), { grade, exams.last(), {}, exams[exams.size() - 2], false, {} });
            const SlipRenderer renderer(slips);
            const QString error = renderer.writePdf(a.scratch + QStringLiteral("/") + grade + QStringLiteral(".pdf"));
            if (!error.isEmpty())
                Fail(error);
            slipCount += int(slips.slips.size());
            pages += renderer.pageCount();
        }
    });
    std::fprintf(stderr, "%d slips on %d pages ", slipCount, pages);
    if (slipCount < (only > 0 ? 500 : 3000))
        Fail(QStringLiteral("only %1 slips").arg(slipCount));
    CloseDatabase();
}

// A student picked in the trend window: the working table checked, the ranks read, the chart
// and its figures built and painted.
void trend(const Args& a)
{
    UseDatabaseFile(BenchData::WorkingCopy(a.database, a.scratch));
    const qint64 student
        = CurrentDb()
              .queryValue(QStringLiteral("SELECT MIN(s.ID) FROM tblStudent AS s JOIN tblYear AS y ON y.ID = s.YearID "
                                         "WHERE y.年级名称 = ?"),
                          { kGrade })
              .toLongLong();
    Timed(QStringLiteral("core"), [&] {
        if (Reports::StudentTrend::Load(CurrentDb(), student).points.isEmpty())
            Fail(QStringLiteral("the student has no trend"));
    });
    ReportHost host(a);
    TrendWindow* w = host.open(TrendWindow::create(QStringLiteral("frmStudentTrend")));
    auto* view = child<QChartView>(w, QStringLiteral("chartTrend"));
    Timed(QStringLiteral("shown"), [&] {
        if (!w->ShowStudent(student))
            Fail(QStringLiteral("the student is not listed"));
        view->repaint();
    });
    if (w->figures().rows.isEmpty())
        Fail(QStringLiteral("the chart shows nothing"));
    CloseDatabase();
}

// 试卷分析 of 初一's paper of 数学 in the latest exam (540 students, 25 questions) on the school with
// papers: the marks per question read and every figure and table of the window computed, and
// “分析” in the window until its grid has repainted.
void papers(const Args& a)
{
    UseDatabaseFile(a.database);
    const QString exam = latestExam();
    const QString subject = QStringLiteral("数学");
    Timed(QStringLiteral("core"), [&] {
        const Papers::PaperMarks marks = Papers::PaperMarks::Load(CurrentDb(), exam, subject, kGrade);
        if (!marks.hasPaper || marks.students.size() < 500 || marks.paper.items.size() != 25)
            Fail(QStringLiteral("the latest exam has no paper of 25 questions for %1 students").arg(kGrade));
        const Papers::PaperAnalysis analysis = Papers::PaperAnalysis::Compute(marks);
        if (Reports::PaperSheets(analysis).size() < 4)
            Fail(QStringLiteral("too few tables of the paper"));
    });
    ReportHost host(a);
    auto* w = host.open(new PaperAnalysisWindow);
    choose(w, "cboExam", exam);
    choose(w, "cboSubject", subject);
    choose(w, "cboYear", kGrade);
    auto* grid = child<QTableView>(w, QStringLiteral("dgItems"));
    Timed(QStringLiteral("window"), [&] {
        if (!w->Analyse())
            Fail(QStringLiteral("分析 made nothing"));
        grid->viewport()->repaint();
    });
    CloseDatabase();
}

} // namespace

QList<Figure> reportFigures()
{
    return {
        { QStringLiteral("report-papers"), true, papers },
        { QStringLiteral("report-statistics"), true, statistics },
        { QStringLiteral("report-segments"), true, segments },
        { QStringLiteral("report-slips"), true, slips },
        { QStringLiteral("report-trend"), true, trend },
    };
}

} // namespace Figures
