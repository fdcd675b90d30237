// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/scores/MarkEntryWindow.h"
#include "core/data/Database.h"

#include "core/app/Permissions.h"
#include "core/data/RecordSetLoader.h"
#include "core/db/DbError.h"
#include "core/marks/MarkEntry.h"
#include "gui/controls/BackgroundWork.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/GridFilterBox.h"
#include "gui/controls/LookupCombo.h"
#include "gui/controls/MdiWindows.h"
#include "gui/controls/Messages.h"
#include "gui/controls/TextField.h"
#include "gui/controls/Twips.h"
#include "gui/controls/WindowGuards.h"
#include "gui/scores/ScoreControls.h"
#include "gui/scores/StudentFilterPanel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <QVBoxLayout>
#include <algorithm>

#include <utility>

namespace {

constexpr int kDesignWidth = 10935;
constexpr int kDesignHeight = 7665;
// How long after a mark it is placed in DgCj when no other follows, and at the latest while
// marks keep coming.
constexpr int kPlaceDelayMs = 50;
constexpr int kPlaceAtLatestMs = 1000;

// The data stamp now; nothing when it cannot be read, which only means every mark is read again.
std::optional<DataStamp::Counters> countersNow()
{
    try {
        return DataStamp::Now(CurrentDb());
    } catch (const DbError&) {
        return std::nullopt;
    }
}

// The name of a look-up that found nothing, in a message that says what to do.
QString missingName(const QString& what, const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("请先选择%1!").arg(what);
    return QStringLiteral("没有名为“%1”的%2,请从列表中选择%2!").arg(text, what);
}

} // namespace

MarkEntryWindow::MarkEntryWindow(QWidget* parent)
    : MdiChild(parent)
{
    setObjectName(QStringLiteral("frmExam"));
    setWindowTitle(QStringLiteral("成绩录入"));
    auto* layout = new QVBoxLayout(this);

    m_panel = new StudentFilterPanel(QStringLiteral("Dg"), this);
    layout->addWidget(m_panel, 1);

    auto* row = new QHBoxLayout;
    row->addWidget(NamedLabel(QStringLiteral("Label2(0)"), QStringLiteral("考试"), this));
    m_exam = MakeLookupCombo(QStringLiteral("usrExam"), NameListService::List::ExamInfo, 3000, this);
    row->addWidget(m_exam);
    row->addWidget(NamedLabel(QStringLiteral("Label2(1)"), QStringLiteral("科目"), this));
    m_subject = MakeLookupCombo(QStringLiteral("usrSubject"), NameListService::List::Subject, 1500, this);
    row->addWidget(m_subject);
    row->addWidget(NamedLabel(QStringLiteral("Label2(2)"), QStringLiteral("成绩"), this));
    m_markKind = new QComboBox(this);
    m_markKind->setObjectName(QStringLiteral("cboMarkKind"));
    m_markKind->addItems({ QStringLiteral("成绩"), QStringLiteral("缺考"), QStringLiteral("免考") });
    m_markKind->setToolTip(QStringLiteral("缺考、免考的学生没有成绩，不计入人数、总分、平均分和名次"));
    row->addWidget(m_markKind);
    m_mark = new TextField(this);
    m_mark->setObjectName(QStringLiteral("UsrText1"));
    m_mark->setIsNumber(true);
    m_mark->setFieldName(QStringLiteral("成绩"));
    m_required.add(m_mark);
    m_mark->setText(QString());
    m_mark->setMinimumWidth(TwipsToPixelsX(1200, this));
    row->addWidget(m_mark);
    m_record = new QPushButton(QStringLiteral("成绩录入"), this);
    m_record->setObjectName(QStringLiteral("isButton1"));
    row->addWidget(m_record);
    m_student = NamedLabel(QStringLiteral("lblStudent"), {}, this);
    row->addWidget(m_student);
    row->addStretch(1);
    layout->addLayout(row);

    m_marks = new DataGrid(this);
    m_marks->setObjectName(QStringLiteral("DgCj"));
    m_marks->recordSetModel()->setHeading(QStringLiteral("Mark"), QStringLiteral("成绩"));
    m_marks->setFilterFields({ QStringLiteral("名字"), QStringLiteral("年级名称"), QStringLiteral("班级名称"),
                               QStringLiteral("考试名称"), QStringLiteral("科目") });
    m_marksFilter = new GridFilterBox(m_marks, QStringLiteral("姓名、年级、班级、考试或科目"), this);
    layout->addWidget(m_marksFilter);
    layout->addWidget(m_marks, 1);
    m_marksLoader = new RecordSetLoader(this);
    m_marksLoader->setObjectName(QStringLiteral("DgCjLoader"));
    m_marksLoader->setProgressText(QStringLiteral("正在读取全部成绩……"));
    connect(m_marksLoader, &RecordSetLoader::started, this, &BackgroundWork::track);
    connect(m_marksLoader, &RecordSetLoader::loaded, this, &MarkEntryWindow::marksLoaded);
    connect(m_marksLoader, &RecordSetLoader::failed, this,
            [](const DbError& e) { ShowDbError(e, QStringLiteral("读取成绩")); });

    // Marks recorded in quick succession are put into DgCj together once they pause (at the
    // latest a second after the first): with a million rows each change of the list costs the
    // grid a few milliseconds to lay out and paint. A mark recorded on its own is in DgCj a
    // moment later, while the "更新成功" box is still in front.
    m_placeTimer = new QTimer(this);
    m_placeTimer->setSingleShot(true);
    connect(m_placeTimer, &QTimer::timeout, this, &MarkEntryWindow::placeWritten);

    m_panel->setSelectionLabels(m_student, nullptr);
    connect(m_record, &QPushButton::clicked, this, &MarkEntryWindow::onRecord);
    // 缺考 and 免考 take no mark.
    connect(m_markKind, &QComboBox::currentIndexChanged, this, [this](int index) { m_mark->setEnabled(index == 0); });

    ResizeTwips(this, kDesignWidth, kDesignHeight);
}

MarkEntryWindow::~MarkEntryWindow()
{
    if (const RecordSetPtr rs = m_marks->recordSet())
        rs->Close();
}

bool MarkEntryWindow::Load()
{
    if (!CheckPermission(Gate::RecordWindows))
        return false;
    bool loaded = false;
    GuardDb(QStringLiteral("打开成绩录入"), [this, &loaded] {
        FillMdiClient(this);
        m_panel->ShowAll();
        showMarks();
        loaded = true;
    });
    return loaded;
}

// Every mark of the school, read on a connection of its own as their keys and values with the
// names they refer to, joined here (MarkList::ReadAll): a million of them take under half a
// second on a file and under a second on a server, and the window stays usable meanwhile. DgCj
// shows the rows it has until the new ones are there; marks recorded on other computers come
// with them.
void MarkEntryWindow::showMarks()
{
    // The read brings every mark written so far.
    m_toPlace.clear();
    m_placeTimer->stop();
    m_toPlaceSince.invalidate();
    // Read before the rows: they are at least as new as this.
    m_readFrom = countersNow();
    m_marksLoader->start(MarkList::ReadAll);
}

void MarkEntryWindow::marksLoaded(const RecordSetPtr& rows)
{
    const RecordSetPtr previous = m_marks->recordSet();
    m_marks->setRecordSet(rows);
    if (previous)
        previous->Close();
    // Rows handed on while a newer read runs are of an earlier read.
    m_shownAt = m_marksLoader->isLoading() ? std::nullopt : m_readFrom;
    if (!m_marksLoader->isLoading()) {
        selectWritten();
        m_toSelect.reset();
    }
}

void MarkEntryWindow::selectWritten()
{
    const RecordSetPtr shown = m_marks->recordSet();
    if (!m_toSelect || !shown || shown->State() != 1)
        return;
    const Conditions keys { { QStringLiteral("ID"), m_toSelect->student },
                            { QStringLiteral("ExamID"), m_toSelect->exam },
                            { QStringLiteral("SubjectID"), m_toSelect->subject } };
    int at = shown->Find(keys);
    if (at < 0 && !m_marks->filterText().isEmpty()) {
        m_marksFilter->clear();
        at = shown->Find(keys);
    }
    if (at < 0)
        return;
    m_toSelect.reset();
    GuardDb(QStringLiteral("读取成绩"), [&] { shown->setAbsolutePosition(at); });
}

void MarkEntryWindow::Activate()
{
    // Marks recorded on other computers (or by anyone) since the rows shown were read.
    if (m_marksLoader->isLoading())
        return;
    const auto now = countersNow();
    if (!now || !m_shownAt || *now != *m_shownAt)
        showMarks();
}

void MarkEntryWindow::showWritten(const MarkList::Change& change, bool wasReading)
{
    const RecordSetPtr shown = m_marks->recordSet();
    const auto now = countersNow();
    // The rows shown and this one mark are all that changed when our write moved the marks'
    // counter by one and nothing else moved.
    const bool onlyOurs = !wasReading && shown && shown->State() == 1 && m_shownAt && now
        && *now == DataStamp::Counters { m_shownAt->data, m_shownAt->marks + 1 };
    m_toSelect = change;
    if (!onlyOurs) {
        GuardDb(QStringLiteral("读取成绩"), [this] { showMarks(); });
        return;
    }
    m_shownAt = now;
    // A mark written twice before the rows caught up is placed once, from where it is shown.
    const bool again = std::any_of(m_toPlace.cbegin(), m_toPlace.cend(), [&](const MarkList::Change& c) {
        return c.student == change.student && c.exam == change.exam && c.subject == change.subject;
    });
    if (!again)
        m_toPlace << change;
    if (!m_toPlaceSince.isValid())
        m_toPlaceSince.start();
    m_placeTimer->start(m_toPlaceSince.elapsed() >= kPlaceAtLatestMs ? 0 : kPlaceDelayMs);
}

void MarkEntryWindow::placeWritten()
{
    const QList<MarkList::Change> changes = std::exchange(m_toPlace, {});
    m_toPlaceSince.invalidate();
    const RecordSetPtr shown = m_marks->recordSet();
    bool placed = shown && shown->State() == 1;
    try {
        for (int i = 0; placed && i < changes.size(); ++i)
            placed = MarkList::Place(CurrentDb(), *shown, changes[i]);
    } catch (const DbError&) {
        placed = false; // the marks are written; the rows shown are read again
    }
    if (!placed)
        GuardDb(QStringLiteral("读取成绩"), [this] { showMarks(); });
    else
        selectWritten();
}

void MarkEntryWindow::onRecord()
{
    // A state (缺考, 免考) is recorded by its name, without a mark.
    const bool state = m_markKind->currentIndex() > 0;
    if (!state && !m_required.check())
        return;
    const std::optional<Analysis::Selection>& picked = m_panel->selection();
    if (!picked || !picked->student) {
        ShowMessage(QStringLiteral("请您先选择以上列表中的学生!"), MessageStyle::Information);
        return;
    }
    const qint64 student = *picked->student;
    const QString entered = state ? m_markKind->currentText() : m_mark->Text();
    // The digits-only box still lets through texts like "8.5.5".
    if (!state && !MarkEntry::ParseMark(entered)) {
        ShowMessage(QStringLiteral("成绩“%1”不是一个数字,请重新输入!").arg(entered), MessageStyle::Information);
        m_mark->setFocus();
        return;
    }
    // The file takes a write only while nobody reads it, and reading every mark takes a few
    // tenths of a second: a read of ours still running stops first, and starts again after the
    // write.
    const bool wasReading = m_marksLoader->isLoading();
    m_marksLoader->cancel();
    bool written = false;
    GuardDb(QStringLiteral("录入成绩"), [this, student, &written, wasReading, &entered] {
        MarkEntry::Written w;
        const auto outcome = MarkEntry::Record(
            CurrentDb(), WindowChange(QStringLiteral("成绩录入")), student, m_subject->Text(), m_exam->Text(), entered,
            [] {
                return ShowMessage(QStringLiteral("该学生已经录入一次考试信息,是否覆盖?"), MessageStyle::QuestionYesNo)
                    == MessageAnswer::Yes;
            },
            &w);
        switch (outcome) {
        case MarkEntry::Outcome::Inserted:
        case MarkEntry::Outcome::Overwritten:
            // A mark stored again with the value it had changes nothing, and nothing is shown anew.
            written = !w.unchanged;
            if (written) {
                showWritten({ student, w.examId, w.subjectId, w.previousMark }, wasReading);
                // A state has no row among the marks to show as the one written.
                if (w.state)
                    m_toSelect.reset();
            }
            ShowMessage(w.state ? QStringLiteral("更新成功：已记为%1").arg(entered) : QStringLiteral("更新成功"),
                        MessageStyle::Information);
            break;
        case MarkEntry::Outcome::Declined:
            break;
        case MarkEntry::Outcome::NotANumber:
            m_mark->setFocus();
            break;
        case MarkEntry::Outcome::OutOfRange:
            ShowMessage(
                QStringLiteral("成绩“%1”超出了范围：%2。")
                    .arg(entered, MarkEntry::RangeOf(CurrentDb(), m_subject->Text(), m_exam->Text()).describe()),
                MessageStyle::Information);
            m_mark->setFocus();
            break;
        case MarkEntry::Outcome::NoSubject:
            ShowMessage(missingName(QStringLiteral("科目"), m_subject->Text()), MessageStyle::Information);
            m_subject->setFocus();
            break;
        case MarkEntry::Outcome::NoExam:
            ShowMessage(missingName(QStringLiteral("考试"), m_exam->Text()), MessageStyle::Information);
            m_exam->setFocus();
            break;
        case MarkEntry::Outcome::NoStudent:
            ShowMessage(QStringLiteral("这名学生已经不在库中，可能已在另一台电脑上被删除。"),
                        MessageStyle::Information);
            break;
        case MarkEntry::Outcome::ByQuestions:
            ShowMessage(ByQuestionsText(m_subject->Text()), MessageStyle::Information);
            break;
        }
    });
    if (wasReading && !written)
        GuardDb(QStringLiteral("读取成绩"), [this] { showMarks(); });
}
