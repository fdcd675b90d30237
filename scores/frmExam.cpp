#include "frmExam.h"

#include "DataGrid.h"
#include "DbError.h"
#include "MarkEntry.h"
#include "MdiWindows.h"
#include "Messages.h"
#include "Permissions.h"
#include "RecordSetLoader.h"
#include "RequiredFields.h"
#include "ScoreControls.h"
#include "StudentFilterPanel.h"
#include "Twips.h"
#include "UsrText.h"
#include "WindowGuards.h"
#include "clsCurrentDb.h"
#include "usrCombo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kDesignWidth = 10935;
constexpr int kDesignHeight = 7665;

// The name of a look-up that found nothing, in a message that says what to do.
QString missingName(const QString& what, const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("请先选择%1!").arg(what);
    return QStringLiteral("没有名为“%1”的%2,请从列表中选择%2!").arg(text, what);
}

} // namespace

frmExam::frmExam(QWidget* parent)
    : MdiChild(parent)
{
    setObjectName(QStringLiteral("frmExam"));
    setWindowTitle(QStringLiteral("考试信息管理"));
    auto* layout = new QVBoxLayout(this);

    m_panel = new StudentFilterPanel(QStringLiteral("Dg"), this);
    layout->addWidget(m_panel, 1);

    auto* row = new QHBoxLayout;
    row->addWidget(NamedLabel(QStringLiteral("Label2(0)"), QStringLiteral("考试"), this));
    m_exam = LookupCombo(QStringLiteral("usrExam"), QStringLiteral("Select 考试名称 from tblExamInfo"), 3000, this);
    row->addWidget(m_exam);
    row->addWidget(NamedLabel(QStringLiteral("Label2(1)"), QStringLiteral("科目"), this));
    m_subject = LookupCombo(QStringLiteral("usrSubject"), QStringLiteral("Select 科目 from tblSubject"), 1500, this);
    row->addWidget(m_subject);
    row->addWidget(NamedLabel(QStringLiteral("Label2(2)"), QStringLiteral("成绩"), this));
    m_mark = new UsrText(this);
    m_mark->setObjectName(QStringLiteral("UsrText1"));
    m_mark->setIsNumber(true);
    m_mark->setProperty("Tag", QStringLiteral("1"));
    m_mark->setText(QString());
    m_mark->setMinimumWidth(TwipsToPixelsX(1200, this));
    row->addWidget(m_mark);
    m_record = new QPushButton(QStringLiteral("成绩录入"), this);
    m_record->setObjectName(QStringLiteral("isButton1"));
    row->addWidget(m_record);
    m_student = NamedLabel(QStringLiteral("lblStudent"), {}, this);
    m_student->setProperty("Tag", QString());
    row->addWidget(m_student);
    row->addStretch(1);
    layout->addLayout(row);

    m_marks = new DataGrid(this);
    m_marks->setObjectName(QStringLiteral("DgCj"));
    layout->addWidget(m_marks, 1);
    m_marksLoader = new RecordSetLoader(this);
    m_marksLoader->setObjectName(QStringLiteral("DgCjLoader"));
    connect(m_marksLoader, &RecordSetLoader::loaded, this, &frmExam::marksLoaded);
    connect(m_marksLoader, &RecordSetLoader::failed, this,
            [](const DbError& e) { ShowDbError(e, QStringLiteral("读取成绩")); });

    m_panel->setSelectionLabels(m_student, nullptr);
    connect(m_record, &QPushButton::clicked, this, &frmExam::onRecord);

    resize(TwipsToPixelsX(kDesignWidth, this), TwipsToPixelsY(kDesignHeight, this));
}

frmExam::~frmExam()
{
    if (const RecordSetPtr rs = m_marks->recordSet())
        rs->Close();
}

bool frmExam::Load()
{
    if (!CheckPermission(Gate::RecordWindows))
        return false;
    bool loaded = false;
    GuardDb(QStringLiteral("打开考试信息管理"), [this, &loaded] {
        FillMdiClient(this);
        m_panel->ShowAll();
        showMarks();
        loaded = true;
    });
    return loaded;
}

// Every mark of the school, read on a connection of its own: a million of them take about a
// second, and the window stays usable meanwhile. DgCj shows the rows it has until the new ones
// are there; marks recorded on other computers come with them.
void frmExam::showMarks()
{
    m_marksLoader->start(QStringLiteral("qryExam"));
}

void frmExam::marksLoaded(const RecordSetPtr& rows)
{
    const RecordSetPtr previous = m_marks->recordSet();
    m_marks->setRecordSet(rows);
    if (previous)
        previous->Close();
}

void frmExam::onRecord()
{
    if (!CheckRequiredFields(this))
        return;
    const QString tag = m_student->property("Tag").toString().trimmed();
    if (tag.isEmpty()) {
        ShowMessage(QStringLiteral("请您先选择以上列表中的学生!"), MsgStyle::Information);
        return;
    }
    // The digits-only box still lets through texts like "8.5.5".
    if (!MarkEntry::ParseMark(m_mark->Text())) {
        ShowMessage(QStringLiteral("成绩“%1”不是一个数字,请重新输入!").arg(m_mark->Text()), MsgStyle::Information);
        m_mark->setFocus();
        return;
    }
    // The file takes a write only while nobody reads it, and reading every mark takes about a
    // second: a read of ours still running stops first, and starts again after the write.
    const bool wasReading = m_marksLoader->isLoading();
    m_marksLoader->cancel();
    bool written = false;
    GuardDb(QStringLiteral("录入成绩"), [this, &tag, &written] {
        const auto outcome = MarkEntry::Record(tag.toLongLong(), m_subject->Text(), m_exam->Text(), m_mark->Text(), [] {
            return ShowMessage(QStringLiteral("该学生已经录入一次考试信息,是否覆盖?"), MsgStyle::QuestionYesNo)
                == MsgAnswer::Yes;
        });
        switch (outcome) {
        case MarkEntry::Outcome::Inserted:
        case MarkEntry::Outcome::Overwritten:
            written = true;
            // The marks are read again while the user reads the message.
            showMarks();
            ShowMessage(QStringLiteral("更新成功"), MsgStyle::Information);
            break;
        case MarkEntry::Outcome::Declined:
            break;
        case MarkEntry::Outcome::NotANumber:
            m_mark->setFocus();
            break;
        case MarkEntry::Outcome::NoSubject:
            ShowMessage(missingName(QStringLiteral("科目"), m_subject->Text()), MsgStyle::Information);
            m_subject->setFocus();
            break;
        case MarkEntry::Outcome::NoExam:
            ShowMessage(missingName(QStringLiteral("考试"), m_exam->Text()), MsgStyle::Information);
            m_exam->setFocus();
            break;
        case MarkEntry::Outcome::NoStudent:
            ShowMessage(QStringLiteral("这名学生已经不在库中，可能已在另一台电脑上被删除。"), MsgStyle::Information);
            break;
        }
    });
    if (wasReading && !written)
        GuardDb(QStringLiteral("读取成绩"), [this] { showMarks(); });
}
