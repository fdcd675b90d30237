// SPDX-License-Identifier: GPL-3.0-or-later
// The figures that drive the real windows, offscreen: the score-entry window with every mark,
// "统计" and "比对" in the four analysis windows, and "成绩录入" pressed mark after mark.
#include "bench/BenchData.h"
#include "bench/Figures.h"
#include "core/app/Session.h"
#include "core/app/Settings.h"
#include "core/data/Database.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/LookupCombo.h"
#include "gui/controls/Messages.h"
#include "gui/controls/OutsideWorld.h"
#include "gui/controls/TextField.h"
#include "gui/scores/AnalysisWindow.h"
#include "gui/scores/MarkEntryWindow.h"
#include "gui/scores/NoteBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QThread>

#include <algorithm>

namespace Figures {

namespace {

// A logged-in level-1 user, every message box answered (Yes to a question) and counted, and
// a program folder of the run's own, so that no settings file is written beside the benchmark.
class WindowSession
{
public:
    explicit WindowSession(const Args& a)
    {
        SetProgramFolderForTesting(a.scratch);
        session() = Session {};
        session().LoginSucceeded = true;
        session().CurrentUserName = QStringLiteral("admin");
        session().CurrentUserLevel = QStringLiteral("1");
        outsideWorld().message = [this](const QString& prompt, MessageStyle style, const QString&) {
            m_prompts << prompt;
            return style == MessageStyle::QuestionYesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
        };
        m_area.resize(1280, 800);
        m_area.show();
        settle();
    }
    ~WindowSession()
    {
        // Closing a window whose combo holds a text it does not list asks about it: No.
        outsideWorld().message = [](const QString&, MessageStyle, const QString&) { return MessageAnswer::No; };
    }

    // Loads the window into the client area and shows it, as the main window opens a child.
    template <class W> W* open(W* window)
    {
        QMdiSubWindow* sub = m_area.addSubWindow(window);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        if (!window->Load())
            Fail(QStringLiteral("%1 refused to open: %2").arg(window->objectName(), m_prompts.join(QLatin1Char('|'))));
        sub->show();
        m_area.setActiveSubWindow(sub);
        return window;
    }

    QStringList& prompts() { return m_prompts; }

    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // Processes events until `done` holds; fails after `timeoutMs`.
    static void waitUntil(const std::function<bool()>& done, const QString& what, int timeoutMs = 60000)
    {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > timeoutMs)
                Fail(QStringLiteral("gave up waiting for %1").arg(what));
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (!done())
                QThread::usleep(200);
        }
    }

private:
    QMdiArea m_area;
    QStringList m_prompts;
};

// When a widget first painted itself, and when it first painted while `ready` held.
class PaintClock : public QObject
{
public:
    PaintClock(QWidget* w, const QElapsedTimer& clock, std::function<bool()> ready = {})
        : m_clock(clock)
        , m_ready(std::move(ready))
    {
        w->installEventFilter(this);
    }
    double first = -1;
    double firstReady = -1;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            const double now = Ms(m_clock);
            if (first < 0)
                first = now;
            if (firstReady < 0 && (!m_ready || m_ready()))
                firstReady = now;
        }
        return false;
    }

private:
    const QElapsedTimer& m_clock;
    std::function<bool()> m_ready;
};

template <class T> T* child(QWidget* w, const QString& name)
{
    T* c = w->findChild<T*>(name);
    if (!c)
        Fail(QStringLiteral("no control %1 in %2").arg(name, w->objectName()));
    return c;
}

int rowsOf(const DataGrid* grid)
{
    return grid->model() ? grid->model()->rowCount() : 0;
}

// The score-entry window opened on the whole school: until it is shown, until DgCj shows every
// mark, then DgCj dragged from its top to its end in 200 steps, each repainted, and Ctrl+End.
void scoreEntry(const Args& a)
{
    WindowSession s(a);
    UseDatabaseFile(a.database);
    const int marks = int(BenchData::ListedMarks());

    QElapsedTimer clock;
    clock.start();
    auto* w = new MarkEntryWindow;
    auto* grid = child<DataGrid>(w, QStringLiteral("DgCj"));
    PaintClock windowPaint(w, clock);
    PaintClock gridPaint(grid->viewport(), clock, [grid, marks] { return rowsOf(grid) == marks; });
    s.open(w);
    WindowSession::waitUntil([&] { return gridPaint.firstReady >= 0; }, QStringLiteral("every mark in DgCj"));
    Report(QStringLiteral("window"), windowPaint.first);
    Report(QStringLiteral("marks"), gridPaint.firstReady);

    QScrollBar* bar = grid->verticalScrollBar();
    constexpr int steps = 200;
    double longest = 0;
    double total = 0;
    for (int i = 1; i <= steps; ++i) {
        QElapsedTimer t;
        t.start();
        bar->setValue(int(qint64(bar->maximum()) * i / steps));
        grid->viewport()->repaint();
        const double ms = Ms(t);
        longest = std::max(longest, ms);
        total += ms;
    }
    grid->setFocus();
    QElapsedTimer t;
    t.start();
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QApplication::sendEvent(grid, &end);
    grid->viewport()->repaint();
    const double endMs = Ms(t);
    longest = std::max(longest, endMs);
    if (grid->currentIndex().row() != marks - 1 || grid->recordSet()->AbsolutePosition() != marks - 1)
        Fail(QStringLiteral("Ctrl+End did not reach the last mark"));
    Report(QStringLiteral("scroll-longest"), longest);
    Report(QStringLiteral("scroll-total"), total + endMs);
    CloseDatabase();
}

// Makes a row of a grid current, as a click on it does.
void pickRow(DataGrid* grid, int row)
{
    grid->setCurrentIndex(grid->model()->index(row, 1));
}

// One analysis window opened on a copy of the school whose working tables were built from its
// data (with --changed-mark, after one mark changed: the window rebuilds that exam's rows as it
// opens): until it has painted itself, and until DgCj shows its first rows; then a student or
// class picked, and "统计" and "比对" pressed once each, with the repaint.
// The student windows tick "年级统计": the widest selection a press makes.
void press(const Args& a)
{
    const QString name = a.option(QStringLiteral("window"));
    UseDatabaseFile(BenchData::WorkingCopy(a.database, a.scratch));
    if (a.option(QStringLiteral("changed-mark")) == QLatin1String("yes"))
        CurrentDb().execute(
            QStringLiteral("UPDATE tblExam SET Mark = Mark + 0.5 WHERE ID = (SELECT MIN(ID) FROM tblExam)"));
    WindowSession s(a);
    QElapsedTimer clock;
    clock.start();
    AnalysisWindow* w = AnalysisWindow::create(name);
    if (!w)
        Fail(QStringLiteral("no analysis window %1").arg(name));
    auto* result = child<DataGrid>(w, QStringLiteral("DgCj"));
    PaintClock windowPaint(w, clock);
    PaintClock resultPaint(result->viewport(), clock, [result] { return rowsOf(result) > 0; });
    s.open(w);
    WindowSession::waitUntil([&] { return windowPaint.first >= 0; }, QStringLiteral("the window painted"));
    Report(QStringLiteral("shown"), windowPaint.first);
    WindowSession::waitUntil([&] { return resultPaint.firstReady >= 0; }, QStringLiteral("the rows of DgCj"));
    Report(QStringLiteral("open"), resultPaint.firstReady);
    WindowSession::settle();

    const auto exams = CurrentDb().openRecordSet(QStringLiteral("SELECT 考试名称 FROM tblExamInfo ORDER BY ID"));
    const auto subjects = CurrentDb().openRecordSet(QStringLiteral("SELECT 科目 FROM tblSubject ORDER BY ID"));
    auto* students = child<DataGrid>(w, QStringLiteral("dg"));
    pickRow(students, rowsOf(students) / 2);
    child<LookupCombo>(w, QStringLiteral("usrExam"))->setText(exams->textAt(0, 0));
    child<LookupCombo>(w, QStringLiteral("usrCombo1"))->setText(exams->textAt(1, 0));
    if (auto* subject = w->findChild<LookupCombo*>(QStringLiteral("usrSubject")))
        subject->setText(subjects->textAt(0, 0));
    if (auto* grade = w->findChild<QCheckBox*>(QStringLiteral("Check1")))
        grade->setChecked(true);
    WindowSession::settle();

    Timed(QStringLiteral("statistics"), [&] {
        child<QPushButton>(w, QStringLiteral("isButton1"))->click();
        QCoreApplication::processEvents();
    });
    if (child<NoteBox>(w, QStringLiteral("txtNote"))->Text().isEmpty())
        Fail(QStringLiteral("统计 wrote no note"));
    Timed(QStringLiteral("compare"), [&] {
        child<QPushButton>(w, QStringLiteral("isButton3"))->click();
        QCoreApplication::processEvents();
    });
    const QString change = child<QLabel>(w, QStringLiteral("lblNote"))->text();
    if (!change.startsWith(QStringLiteral("前进")) && !change.startsWith(QStringLiteral("后退")))
        Fail(QStringLiteral("比对 showed no rank change"));
    if (!s.prompts().isEmpty())
        Fail(QStringLiteral("unexpected messages: %1").arg(s.prompts().join(QLatin1Char('|'))));
}

// "成绩录入" pressed for one mark after another in the score-entry window (every box answered
// at once), first entries for a new exam. "clicks" is the time inside the presses; "total" runs
// from the first press until DgCj shows every new mark.
void recordInWindow(const Args& a)
{
    UseDatabaseFile(BenchData::WorkingCopy(a.database, a.scratch));
    const int marks = a.number(QStringLiteral("marks"), 1000);
    const QString exam = AddBenchExam();
    const int before = int(BenchData::ListedMarks());
    const auto subjects = CurrentDb().openRecordSet(QStringLiteral("SELECT 科目 FROM tblSubject ORDER BY ID"));
    const int perStudent = subjects->RecordCount();

    WindowSession s(a);
    auto* w = s.open(new MarkEntryWindow);
    auto* grid = child<DataGrid>(w, QStringLiteral("DgCj"));
    WindowSession::waitUntil([&] { return rowsOf(grid) == before; }, QStringLiteral("every mark in DgCj"));
    auto* students = child<DataGrid>(w, QStringLiteral("Dg"));
    auto* subject = child<LookupCombo>(w, QStringLiteral("usrSubject"));
    auto* mark = child<TextField>(w, QStringLiteral("UsrText1"));
    auto* button = child<QPushButton>(w, QStringLiteral("isButton1"));
    child<LookupCombo>(w, QStringLiteral("usrExam"))->setText(exam);
    s.prompts().clear();

    double clicks = 0;
    QElapsedTimer total;
    total.start();
    for (int i = 0; i < marks; ++i) {
        if (i % perStudent == 0)
            pickRow(students, i / perStudent);
        subject->setText(subjects->textAt(i % perStudent, 0));
        mark->setText(QString::number(40 + (i * 7) % 60) + QStringLiteral(".5"));
        QElapsedTimer t;
        t.start();
        button->click();
        clicks += Ms(t);
        QCoreApplication::processEvents();
    }
    WindowSession::waitUntil([&] { return rowsOf(grid) == before + marks; }, QStringLiteral("the new marks in DgCj"));
    Report(QStringLiteral("total"), Ms(total));
    Report(QStringLiteral("clicks"), clicks);
    if (s.prompts() != QStringList(marks, QStringLiteral("更新成功")))
        Fail(QStringLiteral("unexpected messages: %1").arg(s.prompts().mid(0, 5).join(QLatin1Char('|'))));
}

} // namespace

// The filter box above DgCj in the score-entry window on every mark of the school: a student's
// name typed one character after the other, then an exam's name, each key until DgCj has
// repainted with the rows left; the first key also indexes the columns the box looks at.
void filterBox(const Args& a)
{
    WindowSession s(a);
    UseDatabaseFile(a.database);
    const int marks = int(BenchData::ListedMarks());
    auto* w = new MarkEntryWindow;
    auto* grid = child<DataGrid>(w, QStringLiteral("DgCj"));
    auto* box = child<QLineEdit>(w, QStringLiteral("DgCjFilterText"));
    s.open(w);
    WindowSession::waitUntil([&] { return rowsOf(grid) == marks; }, QStringLiteral("every mark in DgCj"));
    const RecordSetPtr all = grid->recordSet();
    const QString name = all->textAt(marks / 2, all->FieldIndex(QStringLiteral("名字")));
    const QString exam = all->textAt(marks / 3, all->FieldIndex(QStringLiteral("考试名称")));
    double longest = 0;
    int key = 0;
    const auto typeText = [&](const QString& text) {
        for (const QChar c : text) {
            QElapsedTimer t;
            t.start();
            box->insert(QString(c));
            grid->viewport()->repaint();
            const double ms = Ms(t);
            Report(QStringLiteral("key%1").arg(++key), ms);
            if (key > 1)
                longest = std::max(longest, ms);
        }
    };
    typeText(name);
    const int ofTheStudent = rowsOf(grid);
    if (ofTheStudent == 0 || ofTheStudent >= marks)
        Fail(QStringLiteral("typing %1 left %2 of %3 marks").arg(name).arg(ofTheStudent).arg(marks));
    box->clear();
    grid->viewport()->repaint();
    typeText(exam);
    Report(QStringLiteral("later"), longest);
    QElapsedTimer t;
    t.start();
    box->clear();
    grid->viewport()->repaint();
    Report(QStringLiteral("clear"), Ms(t));
    if (rowsOf(grid) != marks)
        Fail(QStringLiteral("an empty box did not bring back every mark"));
    CloseDatabase();
}

QList<Figure> windowFigures()
{
    return {
        { QStringLiteral("score-entry"), true, scoreEntry },
        { QStringLiteral("press"), true, press },
        { QStringLiteral("record-window"), true, recordInWindow },
        { QStringLiteral("filter-box"), true, filterBox },
    };
}

} // namespace Figures
