// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/reports/TrendWindow.h"

#include "core/analysis/WorkTables.h"
#include "core/base/AtomicFile.h"
#include "core/data/Database.h"
#include "core/reports/ExamStatistics.h"
#include "core/reports/ReportChoices.h"
#include "core/reports/ReportTables.h"
#include "core/services/StudentSearch.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/MdiWindows.h"
#include "gui/controls/Messages.h"
#include "gui/controls/WindowGuards.h"
#include "gui/reports/ReportDialogs.h"
#include "gui/reports/ReportOutput.h"
#include "gui/reports/ReportTableModel.h"
#include "gui/reports/TrendCharts.h"
#include "gui/scores/ScoreControls.h"
#include "gui/scores/StudentFilterPanel.h"
#include "printing/TableRenderer.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

// Draws how the results of a student or a class move from exam to exam, with the figures in a grid
// below. kinds() holds the two variants, and create() builds one by its form name. A pick in the
// student panel or a change of subject runs ShowTrend, which loads the trend and hands a new chart
// with its table to setChart. ShowItem and ShowStudent move the panel's current row and so take
// the same path. Saving and printing use what is shown at that moment.
const QList<TrendWindow::Kind>& TrendWindow::kinds()
{
    static const QList<Kind> list {
        { QStringLiteral("frmStudentTrend"), QStringLiteral("学生成绩走势"), true },
        { QStringLiteral("frmClassTrend"), QStringLiteral("班级成绩走势"), false },
    };
    return list;
}

// Returns null for a form name that is not in kinds(), so the caller has to check.
TrendWindow* TrendWindow::create(const QString& formName, QWidget* parent)
{
    for (const Kind& k : kinds()) {
        if (k.formName == formName)
            return new TrendWindow(k, parent);
    }
    return nullptr;
}

TrendWindow::TrendWindow(const Kind& kind, QWidget* parent)
    : MdiChild(parent)
    , m_kind(kind)
{
    setObjectName(kind.formName);
    setWindowTitle(kind.caption);
    auto* layout = new QVBoxLayout(this);

    m_panel = new StudentFilterPanel(QStringLiteral("dg"), this);
    // Only the student window has this label, and only the class window has the subject box made
    // further down.
    if (kind.student) {
        m_student = NamedLabel(QStringLiteral("lblStudent"), {}, this);
        m_panel->rowLayout()->addWidget(m_student);
    }
    m_class = NamedLabel(QStringLiteral("lblClass"), {}, this);
    m_panel->rowLayout()->addWidget(m_class);
    m_panel->setSelectionLabels(m_student, m_class);

    auto* row = new QHBoxLayout;
    if (!kind.student) {
        // A class is chosen through one of its students, which a user must be told.
        row->addWidget(NamedLabel(QStringLiteral("lblHint"),
                                  QStringLiteral("选年级和班级后按“筛选”，或在列表中点一名学生：显示这个班级的走势。"),
                                  this));
        row->addWidget(NamedLabel(QStringLiteral("lblSubject"), QStringLiteral("科目"), this));
        m_subject = ReportChoice(QStringLiteral("cboSubject"), this);
        row->addWidget(m_subject);
        // Filling the box in Load can already emit this, before a student is selected; ShowTrend
        // then returns without doing anything.
        connect(m_subject, &QComboBox::currentIndexChanged, this, &TrendWindow::ShowTrend);
    }
    row->addStretch(1);
    m_save = ReportButton(QStringLiteral("btnSavePicture"), QStringLiteral("保存图片"), this);
    m_print = ReportButton(QStringLiteral("btnPrint"), QStringLiteral("打印"), this);
    row->addWidget(m_save);
    row->addWidget(m_print);

    m_view = new QChartView(this);
    m_view->setObjectName(QStringLiteral("chartTrend"));
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setMinimumHeight(260);
    m_table = ReportGrid(QStringLiteral("dgTrend"), this);
    m_model = qobject_cast<ReportTableModel*>(m_table->model());

    // The students to pick from, the chart with its buttons, and the figures below it.
    auto* chart = new QWidget(this);
    auto* chartLayout = new QVBoxLayout(chart);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    chartLayout->addLayout(row);
    chartLayout->addWidget(m_view);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("splitTrend"));
    split->addWidget(m_panel);
    split->addWidget(chart);
    split->addWidget(m_table);
    // Spare height is shared 2 : 4 : 2, so the chart gets half of it.
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 4);
    split->setStretchFactor(2, 2);
    layout->addWidget(split);

    // An empty table starts the window with both buttons disabled. setChart uses the view, the
    // grid and the buttons, so they have to exist by now.
    setChart(new QChart, {});
    connect(m_panel, &StudentFilterPanel::selectionChanged, this, &TrendWindow::ShowTrend);
    connect(m_save, &QPushButton::clicked, this, &TrendWindow::onSavePicture);
    connect(m_print, &QPushButton::clicked, this, &TrendWindow::onPrint);
    resize(1100, 760);
}

bool TrendWindow::Load()
{
    bool loaded = false;
    GuardDb(QStringLiteral("打开") + m_kind.caption, [&] {
        // The subjects come before ShowAll, because listing the students selects one and so draws
        // a trend, which in the class window reads the subject box.
        if (m_subject)
            SetChoices(m_subject,
                       QStringList { Reports::ExamStatistics::TotalName() } + Reports::SubjectNames(CurrentDb()));
        FillMdiClient(this);
        m_panel->ShowAll();
        // Reached only when none of the steps above has thrown.
        loaded = true;
    });
    return loaded;
}

bool TrendWindow::ShowStudent(qint64 studentId)
{
    // Gives the grid row of the student, or -1 when there is no record set, no ID column or no
    // such row. The record set is fetched on each call, since ShowAll changes what the grid lists
    // between the two searches.
    const auto rowOf = [&]() -> int {
        const RecordSetPtr rs = m_panel->grid()->recordSet();
        const int id = rs ? rs->FieldIndex(QStringLiteral("ID")) : -1;
        for (int r = 0; id >= 0 && r < rs->RecordCount(); ++r) {
            if (rs->valueAt(r, id).toLongLong() == studentId)
                return r;
        }
        return -1;
    };
    int row = rowOf();
    if (row < 0) {
        // Not among the students the grid lists now: list them all, if the student is there at
        // all (a new list would choose its first student).
        if (!StudentSearch::exists(CurrentDb(), studentId))
            return false;
        m_panel->ShowAll();
        row = rowOf();
    }
    // The second search can fail too, when the full list does not contain the student.
    if (row < 0)
        return false;
    // A pick in the grid: the labels and the selection follow, then the trend.
    m_panel->grid()->setCurrentIndex(m_panel->grid()->model()->index(row, 1));
    return true;
}

void TrendWindow::ShowItem(const QVariant& studentNo)
{
    // An unknown number and a student who cannot be shown end in the same message.
    const auto id = StudentSearch::keyOfNumber(CurrentDb(), studentNo.toString());
    if (!id || !ShowStudent(*id))
        ShowMessage(QStringLiteral("找不到学号为 %1 的学生。").arg(studentNo.toString()), MessageStyle::Information);
}

void TrendWindow::ShowTrend()
{
    const auto& selection = m_panel->selection();
    // Without a selection the present chart stays.
    if (!selection)
        return;
    GuardDb(QStringLiteral("显示成绩走势"), [&] {
        if (m_kind.student) {
            // This leaves only the lambda: a class picked without a student keeps the chart as it
            // is.
            if (!selection->student)
                return;
            // The ranks are read from the working table of student totals, brought up to date
            // with marks recorded since (nothing to do when there are none).
            WorkTables::Refresh(CurrentDb(), WorkTables::Table::StudentTotals);
            const auto trend = Reports::StudentTrend::Load(CurrentDb(), *selection->student);
            setChart(TrendCharts::StudentChart(trend), Reports::StudentTrendTable(trend));
        } else {
            // The first entry, or none, is the total, which is passed on as an empty subject.
            const bool total = m_subject->currentIndex() <= 0;
            const auto trend = Reports::ClassTrend::Load(CurrentDb(), selection->grade.name, selection->klass.name,
                                                         total ? QString() : m_subject->currentText());
            setChart(TrendCharts::ClassChart(trend), Reports::ClassTrendTable(trend));
        }
    });
}

void TrendWindow::setChart(QChart* chart, const Reports::ReportTable& figures)
{
    // The view takes over the new chart and gives the old one back to the caller, so the old one
    // is deleted here, and only after the view has let go of it.
    QChart* old = m_view->chart();
    m_view->setChart(chart);
    delete old;
    m_model->setTable(figures);
    m_table->resizeColumnsToContents();
    // A trend without exams has no rows, and then there is nothing to save or print.
    const bool any = !figures.rows.isEmpty();
    m_save->setEnabled(any);
    m_print->setEnabled(any);
}

QChart* TrendWindow::chart() const
{
    return m_view->chart();
}

// This is the model's own table: its rows follow the sorting of the grid, and the next setChart
// replaces its content.
const Reports::ReportTable& TrendWindow::figures() const
{
    return m_model->table();
}

// Returns an empty text on success and otherwise the message for the user.
QString TrendWindow::SaveChart(const QString& path) const
{
    AtomicFile file(path);
    if (!file.open())
        return file.errorText();
    // grab() takes the view as it is on the screen, so the picture has the size of the view.
    // Encoding can fail without an error of the file, hence the message of its own.
    if (!m_view->grab().save(&file, "PNG"))
        return file.failed() ? file.errorText() : QStringLiteral("无法保存图片 %1。").arg(path);
    // The saving counts as done only when commit succeeds; the returns above leave without it.
    return file.commit() ? QString() : file.errorText();
}

void TrendWindow::onSavePicture()
{
    const QString path
        = AskSaveFileName(this, QStringLiteral("保存图片"), FileNameOf(figures().title) + QStringLiteral(".png"),
                          QStringLiteral("PNG 图片 (*.png)"));
    if (path.isEmpty())
        return;
    const QString error = SaveChart(path);
    ShowMessage(error.isEmpty() ? QStringLiteral("图片已保存到 %1。").arg(path) : error, MessageStyle::Information);
}

void TrendWindow::onPrint()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    // The chart fills the top of the first page, as wide as the page, then its figures follow.
    const auto chartOnTop = [this](QPainter& p, const QRectF& page) {
        const QSizeF shown = m_view->size();
        // The height follows the shape of the view but takes at most 60% of the page. A view of
        // 1000 by 400 on a page of 800 by 500 would need 320 and gets 300.
        const double height = std::min(page.height() * 0.6, page.width() * shown.height() / shown.width());
        const QRectF target(page.left(), page.top(), page.width(), height);
        // render() keeps the proportions, so a chart limited in height comes out narrower rather
        // than squashed.
        m_view->render(&p, target);
        // The height tells the table renderer where the figures can start.
        return height;
    };
    // The lambdas refer to each other and to this window, so the painting has to be finished
    // before onPrint returns. The figures are read when a page is painted, in the order the grid
    // shows.
    PreviewAndPrint(printer, this,
                    [&](QPrinter& target) { return TableRenderer({ figures() }).paint(target, chartOnTop); });
}
