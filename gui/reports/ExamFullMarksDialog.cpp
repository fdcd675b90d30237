// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/reports/ExamFullMarksDialog.h"

#include "core/data/Database.h"
#include "core/services/FullMarkService.h"
#include "gui/controls/Messages.h"
#include "gui/controls/WindowGuards.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Lets the user give single subjects of an exam their own full mark and lines, one table row for
// each subject. The rows follow m_subjects index by index, and that list keeps the values as read,
// both the subject's and the exam's. showRow writes a row and shownLines reads all of them back,
// with the tick deciding whether a row counts as the exam's own. On accept the two are compared
// and just the differing rows go to the service.
enum Column { SubjectColumn, OwnColumn, FullColumn, PassColumn, ExcellentColumn, LowColumn, ColumnCount };

} // namespace

// The subjects are read before the table is built, as their number sets the row count; a DbError
// leaves the constructor from there.
ExamFullMarksDialog::ExamFullMarksDialog(qint64 examId, const QString& examName, QWidget* parent)
    : QDialog(parent)
    , m_exam(examId)
    , m_subjects(FullMarks::OfExam(CurrentDb(), examId))
{
    setObjectName(QStringLiteral("frmExamFullMarks"));
    setWindowTitle(QStringLiteral("本次考试满分设置"));
    auto* layout = new QVBoxLayout(this);
    auto* hint = new QLabel(QStringLiteral("考试“%1”：勾选“单独设定”的科目按下面的满分和分数线统计、录入成绩；"
                                           "其余科目按科目信息管理中的设定。")
                                .arg(examName),
                            this);
    hint->setObjectName(QStringLiteral("lblHint"));
    hint->setWordWrap(true);
    layout->addWidget(hint);

    m_table = new QTableWidget(int(m_subjects.size()), ColumnCount, this);
    m_table->setObjectName(QStringLiteral("dgFullMarks"));
    m_table->setHorizontalHeaderLabels({ QStringLiteral("科目"), QStringLiteral("单独设定"), QStringLiteral("满分"),
                                         QStringLiteral("及格线"), QStringLiteral("优秀线"),
                                         QStringLiteral("低分线") });
    m_table->verticalHeader()->hide();
    for (int r = 0; r < m_subjects.size(); ++r) {
        auto* name = new QTableWidgetItem(m_subjects[r].subject);
        // Without the selectable and editable flags the name can be neither picked nor
        // overwritten.
        name->setFlags(Qt::ItemIsEnabled);
        m_table->setItem(r, SubjectColumn, name);
        auto* own = new QCheckBox(m_table);
        m_table->setCellWidget(r, OwnColumn, own);
        for (int c = FullColumn; c <= LowColumn; ++c) {
            auto* box = new QDoubleSpinBox(m_table);
            box->setRange(0, 1000);
            box->setDecimals(1);
            m_table->setCellWidget(r, c, box);
        }
        const FullMarks::SubjectLines& s = m_subjects[r];
        // The exam's own lines come first, the subject's stand in when it has none; the tick tells
        // which of the two is shown.
        showRow(r, s.exam.value_or(s.own), s.exam.has_value());
        // The box is already ticked when this runs, so shownLines() returns the figures on display
        // and ticking just unlocks them. Unticking drops what was typed: a later tick starts from
        // the subject's figures again.
        connect(own, &QCheckBox::toggled, this, [this, r](bool on) {
            // Unticked, the row shows the subject's again.
            showRow(r, on ? shownLines()[r].value_or(m_subjects[r].own) : m_subjects[r].own, on);
        });
    }
    // The names and ticks as wide as they need, the four figures share the rest.
    for (int c = 0; c < ColumnCount; ++c)
        m_table->horizontalHeader()->setSectionResizeMode(
            c, c < FullColumn ? QHeaderView::ResizeToContents : QHeaderView::Stretch);
    layout->addWidget(m_table, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &ExamFullMarksDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ExamFullMarksDialog::reject);
    layout->addWidget(buttons);
    // The height grows with the rows: five subjects give 120 + 160 = 280.
    resize(620, 120 + 32 * int(m_subjects.size()));
}

void ExamFullMarksDialog::showRow(int row, const MarkLines& lines, bool own)
{
    auto* check = qobject_cast<QCheckBox*>(m_table->cellWidget(row, OwnColumn));
    {
        // Setting the tick from code would otherwise run the toggled slot, which calls showRow
        // again with the row's old figures while this call is still under way.
        const QSignalBlocker quiet(check);
        check->setChecked(own);
    }
    const double values[] = { lines.full, lines.pass, lines.excellent, lines.low };
    for (int c = FullColumn; c <= LowColumn; ++c) {
        auto* box = qobject_cast<QDoubleSpinBox*>(m_table->cellWidget(row, c));
        box->setValue(values[c - FullColumn]);
        box->setEnabled(own);
    }
}

// An unticked row adds an empty entry instead of being left out, so that an index in the result is
// also the row and the index in m_subjects.
QList<std::optional<MarkLines>> ExamFullMarksDialog::shownLines() const
{
    QList<std::optional<MarkLines>> out;
    for (int r = 0; r < m_table->rowCount(); ++r) {
        if (!qobject_cast<QCheckBox*>(m_table->cellWidget(r, OwnColumn))->isChecked()) {
            out << std::nullopt;
            continue;
        }
        const auto value = [&](int c) { return qobject_cast<QDoubleSpinBox*>(m_table->cellWidget(r, c))->value(); };
        out << MarkLines { value(FullColumn), value(PassColumn), value(ExcellentColumn), value(LowColumn) };
    }
    return out;
}

// With no lines given the row is unticked and shows the subject's figures. The row must be one of
// the table's, as it indexes m_subjects directly.
void ExamFullMarksDialog::setOwnLines(int row, const std::optional<MarkLines>& lines)
{
    showRow(row, lines.value_or(m_subjects[row].own), lines.has_value());
}

void ExamFullMarksDialog::accept()
{
    const QList<std::optional<MarkLines>> shown = shownLines();
    QList<FullMarkService::ExamSubjectLines> changes;
    for (int r = 0; r < m_subjects.size(); ++r) {
        // Two empty values are equal, so a subject that had no own lines and still has none is
        // skipped. A row unticked since the reading differs and is passed on with no lines.
        if (shown[r] != m_subjects[r].exam)
            changes << FullMarkService::ExamSubjectLines { m_subjects[r].subjectId, shown[r] };
    }
    ServiceResult result;
    // An empty list of changes goes to the service too. After a failure or a refusal the base
    // accept is not reached, so the dialog stays open with the figures as typed.
    if (!GuardDb(QStringLiteral("保存本次考试满分"),
                 [&] { result = FullMarkService::setExamSubjects(CurrentDb(), m_exam, changes); }))
        return;
    if (!result.ok()) {
        ShowMessage(result.message(), MessageStyle::Information);
        return;
    }
    QDialog::accept();
}
