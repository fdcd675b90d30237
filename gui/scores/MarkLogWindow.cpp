// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/scores/MarkLogWindow.h"

#include "core/data/Database.h"
#include "core/marks/MarkLog.h"
#include "core/services/FieldLimits.h"
#include "core/services/NameListService.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/ExportToExcel.h"
#include "gui/controls/GridRowCount.h"
#include "gui/controls/MdiWindows.h"
#include "gui/controls/NameChoices.h"
#include "gui/controls/WindowGuards.h"
#include "gui/scores/ScoreControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The first entry of every list: no narrowing by it.
const QString kAll = QStringLiteral("（全部）");

// Builds a date box that starts on today's date and disabled. Disabled matches the unticked check
// box it is paired with in the constructor: toggled is raised only when the tick changes, so the
// two must agree from the start.
QDateEdit* dateBox(const QString& name, QWidget* parent)
{
    auto* d = new QDateEdit(QDate::currentDate(), parent);
    d->setObjectName(name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setEnabled(false);
    return d;
}

} // namespace

// Builds the filter fields, the grid and the connections, but reads nothing from the database;
// Load does that once the permission is checked. The widgets are created with this window as
// parent, so Qt deletes them with it and the member pointers need no clean-up.
MarkLogWindow::MarkLogWindow(QWidget* parent)
    : MdiChild(parent)
{
    setObjectName(QStringLiteral("frmMarkLog"));
    setWindowTitle(QStringLiteral("成绩修改记录"));
    auto* layout = new QVBoxLayout(this);
    auto* filters = new QGridLayout;
    layout->addLayout(filters);

    m_studentNo = new QLineEdit(this);
    m_studentNo->setObjectName(QStringLiteral("txtStudentNo"));
    m_studentNo->setMaxLength(FieldLimits::StudentNo);
    m_studentNo->setPlaceholderText(kAll);
    m_grade = NameChoice(QStringLiteral("cboYear"), this);
    m_class = NameChoice(QStringLiteral("cboClass"), this);
    m_exam = NameChoice(QStringLiteral("cboExam"), this);
    m_subject = NameChoice(QStringLiteral("cboSubject"), this);
    m_user = NameChoice(QStringLiteral("cboUser"), this);
    m_useSince = new QCheckBox(QStringLiteral("从"), this);
    m_useSince->setObjectName(QStringLiteral("chkSince"));
    m_since = dateBox(QStringLiteral("dtpSince"), this);
    m_useUntil = new QCheckBox(QStringLiteral("到"), this);
    m_useUntil->setObjectName(QStringLiteral("chkUntil"));
    m_until = dateBox(QStringLiteral("dtpUntil"), this);
    // The tick decides whether its date can be edited, and query() looks at the same tick to
    // decide whether the date counts.
    connect(m_useSince, &QCheckBox::toggled, m_since, &QWidget::setEnabled);
    connect(m_useUntil, &QCheckBox::toggled, m_until, &QWidget::setEnabled);
    m_query = new QPushButton(QStringLiteral("查询"), this);
    m_query->setObjectName(QStringLiteral("cmdQuery"));
    m_export = new QPushButton(QStringLiteral("导出"), this);
    m_export->setObjectName(QStringLiteral("cmdExport"));

    // Label and input pairs for the two filter rows, in the order they appear from left to right.
    // The labels are UTF-8 bytes, hence fromUtf8 below.
    const struct
    {
        const char* label;
        QWidget* input;
    } first[] = { { "学号", m_studentNo }, { "年级", m_grade }, { "班级", m_class }, { "考试", m_exam } },
      second[] = { { "科目", m_subject }, { "用户", m_user } };
    // Each pair takes two columns, so the four pairs of the first row fill columns 0 to 7. In the
    // second row two pairs fill 0 to 3 and the date controls 4 to 7. The buttons therefore stand
    // in column 8 of both rows; another pair in the first row would collide with them.
    int column = 0;
    for (const auto& f : first) {
        filters->addWidget(NamedLabel(QString(), QString::fromUtf8(f.label), this), 0, column++);
        filters->addWidget(f.input, 0, column++);
    }
    column = 0;
    for (const auto& f : second) {
        filters->addWidget(NamedLabel(QString(), QString::fromUtf8(f.label), this), 1, column++);
        filters->addWidget(f.input, 1, column++);
    }
    filters->addWidget(m_useSince, 1, column++);
    filters->addWidget(m_since, 1, column++);
    filters->addWidget(m_useUntil, 1, column++);
    filters->addWidget(m_until, 1, column++);
    filters->addWidget(m_query, 0, 8);
    filters->addWidget(m_export, 1, 8);
    // The empty column 9 takes the spare width, so the fields stay together on the left when the
    // window is widened.
    filters->setColumnStretch(9, 1);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("dg"));
    // Times as people write them; the record keeps the offset of the computer that wrote.
    m_grid->recordSetModel()->setDisplayOverride(QStringLiteral("时间"),
                                                 [](const QVariant& v) { return MarkLog::TimeText(v.toString()); });
    layout->addWidget(m_grid, 1);
    layout->addWidget(new GridRowCount(m_grid, this));

    connect(m_query, &QPushButton::clicked, this,
            [this] { GuardDb(QStringLiteral("查询成绩修改记录"), [this] { query(); }); });
    // Enter in the student number clicks the button instead of calling query() directly, so both
    // ways run under the same GuardDb.
    connect(m_studentNo, &QLineEdit::returnPressed, m_query, &QPushButton::click);
    connect(m_export, &QPushButton::clicked, this, &MarkLogWindow::exportRows);
}

// Returns true only when the permission is granted and the whole guarded block has run: loaded is
// set as its last step, so work broken off earlier leaves it false. The choices are filled before
// query(), which reads its filter from them.
bool MarkLogWindow::Load()
{
    if (!CheckPermission(Gate::MarkLog))
        return false;
    bool loaded = false;
    GuardDb(QStringLiteral("打开成绩修改记录"), [&] {
        fillChoices();
        FillMdiClient(this);
        query();
        loaded = true;
    });
    return loaded;
}

// Refreshes the choice lists when the window becomes active, as names may have been added
// elsewhere. The rows are not read again here; they stay those of the last query.
void MarkLogWindow::Activate()
{
    GuardDb(QString(), [this] { fillChoices(); });
}

void MarkLogWindow::fillChoices()
{
    SetNameChoices(m_grade, NameListService::names(CurrentDb(), NameListService::List::Year), kAll);
    SetNameChoices(m_class, NameListService::names(CurrentDb(), NameListService::List::Class), kAll);
    SetNameChoices(m_exam, NameListService::names(CurrentDb(), NameListService::List::ExamInfo), kAll);
    SetNameChoices(m_subject, NameListService::names(CurrentDb(), NameListService::List::Subject), kAll);
    SetNameChoices(m_user, MarkLog::Users(CurrentDb()), kAll);
}

// Gathers the filter from the fields, reads the matching rows and swaps them into the grid. It has
// no guard of its own, so callers wrap it in GuardDb, as Load and the query button do.
void MarkLogWindow::query()
{
    MarkLog::Filter f;
    f.studentNo = m_studentNo->text().trimmed();
    f.grade = ChosenName(m_grade);
    f.className = ChosenName(m_class);
    f.exam = ChosenName(m_exam);
    f.subject = ChosenName(m_subject);
    f.user = ChosenName(m_user);
    // An unticked date leaves its end of the period unset, even though the disabled box still
    // shows a day.
    if (m_useSince->isChecked())
        f.since = m_since->date();
    if (m_useUntil->isChecked())
        f.until = m_until->date();
    // The old rows are closed only after the grid has been given the new ones, so it is not left
    // showing a closed record set. If the read throws, the grid keeps the old rows, still open. On
    // the first query there may be none to close.
    const RecordSetPtr previous = m_grid->recordSet();
    m_grid->setRecordSet(MarkLog::Read(CurrentDb(), f));
    if (previous)
        previous->Close();
    // The moment with its offset is longer than a fitted column shows in full.
    m_grid->setColumnWidth(0, m_grid->fontMetrics().horizontalAdvance(QStringLiteral("2024-11-05T09:30:00+08:00  ")));
}

// Exports from the grid, not from the filter fields: a filter changed since the last query has no
// effect until the query is run again.
void MarkLogWindow::exportRows()
{
    ExportGrid(m_grid, QStringLiteral("成绩修改记录"));
}
