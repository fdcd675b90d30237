// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/masterdata/SubjectMarksPanel.h"

#include "core/data/Database.h"
#include "core/marks/FullMarks.h"
#include "core/services/FullMarkService.h"
#include "gui/controls/Messages.h"
#include "gui/controls/WindowGuards.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// Lays out four mark boxes and a save button in a row and ties them to one subject. showSubject
// picks the subject and fills the boxes through setLines; lines() reads them back for save, which
// passes them to the service. m_full remembers the full mark the shown lines belong to, so that
// onFullChanged can tell lines at their usual shares from ones set by hand.
QDoubleSpinBox* markBox(const QString& name, QWidget* parent)
{
    auto* b = new QDoubleSpinBox(parent);
    b->setObjectName(name);
    // A spin box stops at 99.99 by default, which would cut a full mark of 100.
    b->setRange(0, 1000);
    b->setDecimals(1);
    return b;
}

} // namespace

SubjectMarksPanel::SubjectMarksPanel(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlSubjectMarks"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    const auto add = [&](const QString& label, const QString& name) {
        row->addWidget(new QLabel(label, this));
        QDoubleSpinBox* b = markBox(name, this);
        row->addWidget(b);
        return b;
    };
    m_fullBox = add(QStringLiteral("满分"), QStringLiteral("txtFullMark"));
    m_passBox = add(QStringLiteral("及格线"), QStringLiteral("txtPassLine"));
    m_excellentBox = add(QStringLiteral("优秀线"), QStringLiteral("txtExcellentLine"));
    m_lowBox = add(QStringLiteral("低分线"), QStringLiteral("txtLowLine"));
    m_save = new QPushButton(QStringLiteral("保存分数线"), this);
    m_save->setObjectName(QStringLiteral("cmdSaveLines"));
    row->addWidget(m_save);
    row->addStretch(1);

    connect(m_fullBox, &QDoubleSpinBox::valueChanged, this, &SubjectMarksPanel::onFullChanged);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    showSubject(0);
}

MarkLines SubjectMarksPanel::lines() const
{
    return { m_fullBox->value(), m_passBox->value(), m_excellentBox->value(), m_lowBox->value() };
}

void SubjectMarksPanel::setLines(const MarkLines& l)
{
    m_full = l.full;
    // Keeps onFullChanged from running while the boxes hold the new full mark beside the previous
    // lines.
    const QSignalBlocker quiet(m_fullBox);
    m_fullBox->setValue(l.full);
    m_passBox->setValue(l.pass);
    m_excellentBox->setValue(l.excellent);
    m_lowBox->setValue(l.low);
}

void SubjectMarksPanel::showSubject(qint64 subjectId)
{
    m_subject = subjectId;
    // Id 0 reads no database: the boxes show the defaults for 100 and are disabled together with
    // the button.
    setLines(subjectId ? FullMarks::OfSubject(CurrentDb(), subjectId) : MarkLines::Defaults(100));
    for (QWidget* w : std::initializer_list<QWidget*> { m_fullBox, m_passBox, m_excellentBox, m_lowBox, m_save })
        w->setEnabled(subjectId != 0);
}

// The box already holds the new value here, so the usual lines are worked out from the old one in
// m_full. Going from 100 to 120 with 60, 85 and 40 shown gives 72, 102 and 48; with a pass line of
// 55 all three would stay.
void SubjectMarksPanel::onFullChanged(double full)
{
    const MarkLines shown = lines();
    const MarkLines usual = MarkLines::Defaults(m_full);
    const auto same = [](double a, double b) { return std::abs(a - b) < 0.05; };
    if (same(shown.pass, usual.pass) && same(shown.excellent, usual.excellent) && same(shown.low, usual.low))
        setLines(MarkLines::Defaults(full));
    // Needed when the lines stay as well, so that the next change is compared with this full mark.
    m_full = full;
}

bool SubjectMarksPanel::save()
{
    if (!m_subject)
        return false;
    ServiceResult result;
    // The boxes are read inside the guarded call; when it fails, result holds no answer to show.
    if (!GuardDb(QStringLiteral("保存分数线"),
                 [&] { result = FullMarkService::setSubject(CurrentDb(), m_subject, lines()); }))
        return false;
    ShowMessage(result.ok() ? QStringLiteral("分数线已保存。") : result.message(), MessageStyle::Information);
    return result.ok();
}
