// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/scores/AnalysisWindow.h"

#include "core/analysis/DataStamp.h"
#include "core/analysis/WorkTables.h"
#include "core/data/Database.h"
#include "core/data/RecordSetLoader.h"
#include "core/db/DbError.h"
#include "gui/controls/BackgroundWork.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/ExportToExcel.h"
#include "gui/controls/GridRowCount.h"
#include "gui/controls/LookupCombo.h"
#include "gui/controls/MdiWindows.h"
#include "gui/controls/Messages.h"
#include "gui/controls/Twips.h"
#include "gui/controls/WindowGuards.h"
#include "gui/scores/NoteBox.h"
#include "gui/scores/ScoreControls.h"
#include "gui/scores/StudentFilterPanel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kDesignWidth = 12990;
constexpr int kDesignHeight = 9915;
constexpr NameListService::List kExams = NameListService::List::ExamInfo;
constexpr NameListService::List kSubjects = NameListService::List::Subject;
// Wide enough for exam names such as "2024学年上学期期中考试".
constexpr int kExamWidth = 3000;
constexpr int kSubjectWidth = 1500;

QPushButton* button(const QString& name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

NoteBox* noteBox(const QString& name, const QString& hint, QWidget* parent)
{
    auto* n = new NoteBox(parent);
    n->setObjectName(name);
    n->setPlaceholderText(hint);
    return n;
}

} // namespace

AnalysisWindow* AnalysisWindow::create(const QString& formName, QWidget* parent)
{
    const AnalysisKind* kind = AnalysisKindOfForm(formName);
    return kind ? new AnalysisWindow(*kind, parent) : nullptr;
}

AnalysisWindow::AnalysisWindow(const AnalysisKind& kind, QWidget* parent)
    : MdiChild(parent)
    , m_kind(kind)
{
    setObjectName(kind.formName);
    setWindowTitle(kind.caption);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NamedLabel(QStringLiteral("Label5"), kind.heading, this));

    // The filter panel, with the selection at the right of its row.
    m_panel = new StudentFilterPanel(QStringLiteral("dg"), this);
    if (kind.student) {
        m_student = NamedLabel(QStringLiteral("lblStudent"), {}, this);
        m_panel->rowLayout()->addWidget(m_student);
    }
    m_class = NamedLabel(QStringLiteral("lblClass"), {}, this);
    m_panel->rowLayout()->addWidget(m_class);
    if (kind.student) {
        m_grade = new QCheckBox(QStringLiteral("年级统计"), this);
        m_grade->setObjectName(QStringLiteral("Check1"));
        m_panel->rowLayout()->addWidget(m_grade);
    }
    m_panel->setSelectionLabels(m_student, m_class);
    layout->addWidget(m_panel, 3);

    // Export, the choices and the two analyses.
    auto* row = new QHBoxLayout;
    // The result the user is looking at, and the students of the panel.
    m_export = button(QStringLiteral("isButton2"), QStringLiteral("打印明细"), this);
    m_export->setToolTip(QStringLiteral("把下面的分析结果导出到工作簿"));
    row->addWidget(m_export);
    m_exportStudents = button(QStringLiteral("isButton4"), QStringLiteral("导出学生列表"), this);
    row->addWidget(m_exportStudents);
    row->addSpacing(TwipsToPixelsX(240, this));
    row->addWidget(NamedLabel(QStringLiteral("Label2(0)"), QStringLiteral("考试"), this));
    m_exam = MakeLookupCombo(QStringLiteral("usrExam"), kExams, kExamWidth, this);
    row->addWidget(m_exam);
    if (kind.subject != AnalysisKind::Subject::Absent) {
        row->addWidget(NamedLabel(QStringLiteral("Label2(1)"), QStringLiteral("科目"), this));
        m_subject = MakeLookupCombo(QStringLiteral("usrSubject"), kSubjects, kSubjectWidth, this);
        row->addWidget(m_subject);
    }
    m_statistics = button(QStringLiteral("isButton1"), QStringLiteral("统计"), this);
    row->addWidget(m_statistics);
    m_compare = button(QStringLiteral("isButton3"), QStringLiteral("比对"), this);
    row->addWidget(m_compare);
    row->addWidget(NamedLabel(QStringLiteral("Label2(2)"), QStringLiteral("比对的考试"), this));
    m_compareExam = MakeLookupCombo(QStringLiteral("usrCombo1"), kExams, kExamWidth, this);
    row->addWidget(m_compareExam);
    row->addStretch(1);
    layout->addLayout(row);

    m_result = new DataGrid(this);
    m_result->setObjectName(QStringLiteral("DgCj"));
    m_result->recordSetModel()->setHeading(QStringLiteral("Mark"), kind.markHeading);
    layout->addWidget(m_result, 3);
    layout->addWidget(new GridRowCount(m_result, this));
    // The rows DgCj shows when the window opens (every mark, for the student subject analysis)
    // are read on a connection of their own, so the window is usable at once.
    m_allRows = new RecordSetLoader(this);
    m_allRows->setObjectName(QStringLiteral("DgCjLoader"));
    m_allRows->setProgressText(QStringLiteral("正在为“%1”读取数据……").arg(kind.caption));
    connect(m_allRows, &RecordSetLoader::started, this, &BackgroundWork::track);
    connect(m_allRows, &RecordSetLoader::loaded, this, &AnalysisWindow::showResult);
    connect(m_allRows, &RecordSetLoader::failed, this,
            [this](const DbError& e) { ShowDbError(e, QStringLiteral("打开") + m_kind.caption); });

    // The first note at the left; the rank change and the comparison note at the right.
    auto* notes = new QGridLayout;
    m_note = noteBox(QStringLiteral("txtNote"), QStringLiteral("按“统计”后，结果显示在这里"), this);
    m_change = NamedLabel(QStringLiteral("lblNote"), {}, this);
    m_compareNote = noteBox(QStringLiteral("txtNote1"), QStringLiteral("按“比对”后，比对的考试的结果显示在这里"), this);
    notes->addWidget(m_note, 1, 0);
    notes->addWidget(m_change, 0, 1);
    notes->addWidget(m_compareNote, 1, 1);
    notes->setColumnStretch(0, 1);
    notes->setColumnStretch(1, 1);
    layout->addLayout(notes, 2);

    connect(m_statistics, &QPushButton::clicked, this, &AnalysisWindow::onStatistics);
    connect(m_compare, &QPushButton::clicked, this, &AnalysisWindow::onCompare);
    connect(m_export, &QPushButton::clicked, this,
            [this] { GuardDb(QStringLiteral("打印明细"), [this] { ExportGrid(m_result, m_kind.caption); }); });
    connect(m_exportStudents, &QPushButton::clicked, this, [this] {
        GuardDb(QStringLiteral("导出学生列表"), [this] { ExportGrid(m_panel->grid(), QStringLiteral("学生列表")); });
    });

    ResizeTwips(this, kDesignWidth, kDesignHeight);
}

AnalysisWindow::~AnalysisWindow()
{
    if (const RecordSetPtr rs = m_result->recordSet())
        rs->Close();
}

bool AnalysisWindow::Load()
{
    // On unchanged data this only reads the data stamp: the window shows at once, also from a
    // file that may only be read.
    if (m_kind.workTable && !refreshWorkTable())
        return false;
    bool loaded = false;
    GuardDb(QStringLiteral("打开") + m_kind.caption, [this, &loaded] {
        FillMdiClient(this);
        if (m_kind.readOpeningRows)
            m_allRows->start(m_kind.readOpeningRows);
        else
            m_allRows->start(m_kind.openingRows);
        m_panel->ShowAll();
        loaded = true;
    });
    return loaded;
}

bool AnalysisWindow::refreshWorkTable()
{
    const WorkTables::Table table = *m_kind.workTable;
    const QString doing = QStringLiteral("更新分析所需的汇总数据");
    bool current = false;
    if (!GuardDb(doing, [&] { current = DataStamp::Compare(CurrentDb(), WorkTables::TableName(table)).current(); }))
        return false;
    if (current)
        return true;
    // A rebuild takes a moment on a large school: it runs beside the windows, on a connection of
    // its own, its progress in the status bar; stopped, it leaves the table as it was and the
    // window does not open.
    const auto progress
        = std::make_shared<Progress>(QStringLiteral("正在为“%1”更新汇总数据……").arg(m_kind.caption), true);
    BackgroundWork::Outcome outcome = BackgroundWork::Outcome::Stopped;
    if (!GuardDb(doing, [&] {
            outcome = BackgroundWork::run(
                progress, [table] { WorkTables::Refresh(CurrentDb(), table); }, CurrentDb().Location());
        }))
        return false;
    if (outcome == BackgroundWork::Outcome::Stopped) {
        BackgroundWork::tell(QStringLiteral("已停止更新汇总数据，“%1”没有打开。").arg(m_kind.caption));
        return false;
    }
    return true;
}

Analysis::Result AnalysisWindow::analyse(const QString& exam) const
{
    Analysis::Request request;
    request.selection = m_panel->selection();
    if (request.selection) {
        request.exam = Analysis::Exam(CurrentDb(), exam);
        if (m_kind.usesSubject())
            request.subject = Analysis::Subject(CurrentDb(), m_subject->Text());
        request.wholeGrade = m_grade && m_grade->isChecked();
    }
    return Analysis::Run(CurrentDb(), m_kind, request);
}

QString AnalysisWindow::PrintN(const QString& exam)
{
    const Analysis::Result r = analyse(exam);
    if (!r.ran)
        return {};
    // An analysis made before the opening rows arrived is not replaced by them.
    m_allRows->cancel();
    showResult(r.rows);
    return r.note;
}

void AnalysisWindow::showResult(const RecordSetPtr& rows)
{
    const RecordSetPtr previous = m_result->recordSet();
    m_result->setRecordSet(rows);
    if (previous && previous != rows)
        previous->Close();
}

void AnalysisWindow::onStatistics()
{
    GuardDb(QStringLiteral("统计"), [this] {
        // A student window without a chosen student does nothing; a class window empties
        // its note.
        if (m_kind.student && !m_panel->selection())
            return;
        if (m_kind.student)
            m_note->setText({});
        m_note->setText(PrintN(m_exam->Text()));
    });
}

void AnalysisWindow::onCompare()
{
    GuardDb(QStringLiteral("比对"), [this] {
        if (m_kind.student && !m_panel->selection())
            return;
        if (m_kind.student)
            m_compareNote->setText({});
        m_compareNote->setText(PrintN(m_compareExam->Text()));
        // The rank is read back from both notes as they stand now, with the label of the
        // scope ticked now.
        const QString label = m_kind.rankLabelFor(m_grade && m_grade->isChecked());
        m_change->setText(Analysis::RankChange(m_note->Text(), m_compareNote->Text(), label));
    });
}
