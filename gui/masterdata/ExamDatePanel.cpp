// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/masterdata/ExamDatePanel.h"

#include "core/data/Database.h"
#include "core/services/FullMarkService.h"
#include "gui/controls/Messages.h"
#include "gui/controls/WindowGuards.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

// Edits the date of one exam, where no date is a choice of its own, held by the checkbox.
// showExam() loads an exam and sets which controls are usable; save() writes the date back for
// that same exam, kept in m_exam. An id of 0 means no exam and disables everything, which is how
// the panel starts.
ExamDatePanel::ExamDatePanel(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlExamDate"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("考试日期"), this));
    m_date = new QDateEdit(this);
    m_date->setObjectName(QStringLiteral("dtpExamDate"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setDateRange(QDate(1900, 1, 1), QDate(2100, 12, 31));
    row->addWidget(m_date);
    m_none = new QCheckBox(QStringLiteral("不填日期"), this);
    m_none->setObjectName(QStringLiteral("chkNoDate"));
    row->addWidget(m_none);
    m_save = new QPushButton(QStringLiteral("保存日期"), this);
    m_save->setObjectName(QStringLiteral("cmdSaveDate"));
    row->addWidget(m_save);
    row->addStretch(1);

    connect(m_none, &QCheckBox::toggled, m_date, [this](bool none) { m_date->setEnabled(m_exam && !none); });
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    showExam(0);
}

void ExamDatePanel::showExam(qint64 examId)
{
    // Set first, as the setChecked() below may fire the toggled handler, which reads it.
    m_exam = examId;
    const std::optional<QDate> date = examId ? FullMarkService::examDate(CurrentDb(), examId) : std::nullopt;
    // An exam without a date shows today, greyed out, as the starting value if the box is
    // unticked.
    m_date->setDate(date.value_or(QDate::currentDate()));
    m_none->setChecked(!date);
    m_none->setEnabled(examId != 0);
    m_save->setEnabled(examId != 0);
    // Needed besides the handler: going from one dated exam to another leaves the box unticked, so
    // toggled is not emitted.
    m_date->setEnabled(examId != 0 && date);
}

bool ExamDatePanel::save()
{
    if (!m_exam)
        return false;
    // A ticked box wins over whatever the date field shows.
    const std::optional<QDate> date = m_none->isChecked() ? std::nullopt : std::optional<QDate>(m_date->date());
    ServiceResult result;
    // When the guarded call fails, result was not filled in by the service, so it is not reported.
    if (!GuardDb(QStringLiteral("保存考试日期"),
                 [&] { result = FullMarkService::setExamDate(CurrentDb(), m_exam, date); }))
        return false;
    ShowMessage(result.ok() ? QStringLiteral("考试日期已保存。") : result.message(), MessageStyle::Information);
    return result.ok();
}
