// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/scores/MarkSheetWindow.h"

#include "core/data/Database.h"
#include "core/services/NameListService.h"
#include "gui/controls/MdiWindows.h"
#include "gui/controls/Messages.h"
#include "gui/controls/NameChoices.h"
#include "gui/controls/WindowGuards.h"
#include "gui/scores/MarkConflictDialog.h"
#include "gui/scores/MarkSheetGrid.h"
#include "gui/scores/MarkSheetModel.h"
#include "gui/scores/ScoreControls.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Lets the user load one class's marks for an exam into an editable grid and save the edits with
// conflict handling. loadSheet() builds a MarkSheet from the three combos; the window owns it, and
// the model works on it through a raw pointer. The model collects edits and refused cells, and its
// changed signal refreshes the status line. save() stops while a cell is invalid, then repeats
// MarkSheet::Save() until it succeeds, meets an obstacle that ends it, or the user gives up.
// Reading a new sheet and closing the window both go through mayDropChanges() first.
const QString kSource = QStringLiteral("成绩表录入");

} // namespace

MarkSheetWindow::MarkSheetWindow(QWidget* parent)
    : MdiChild(parent)
{
    setObjectName(QStringLiteral("frmMarkSheet"));
    setWindowTitle(kSource);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    m_grade = NameChoice(QStringLiteral("cboYear"), this);
    m_class = NameChoice(QStringLiteral("cboClass"), this);
    m_exam = NameChoice(QStringLiteral("cboExam"), this);
    m_exam->setMinimumContentsLength(14);
    for (const auto& [label, box] :
         { std::pair<const char*, QComboBox*>("年级", m_grade), std::pair<const char*, QComboBox*>("班级", m_class),
           std::pair<const char*, QComboBox*>("考试", m_exam) }) {
        row->addWidget(NamedLabel(QString(), QString::fromUtf8(label), this));
        row->addWidget(box);
    }
    m_load = new QPushButton(QStringLiteral("读取"), this);
    m_load->setObjectName(QStringLiteral("cmdLoad"));
    m_save = new QPushButton(QStringLiteral("保存"), this);
    m_save->setObjectName(QStringLiteral("cmdSave"));
    row->addWidget(m_load);
    row->addWidget(m_save);
    m_state = NamedLabel(QStringLiteral("lblState"), {}, this);
    row->addWidget(m_state, 1);

    auto* hint = NamedLabel(
        QStringLiteral("lblHint"),
        QStringLiteral(
            "直接输入成绩（缺考、免考也可以填）：回车到下一行，Tab 到右边一格，方向键移动；可以从电子表格复制一块"
            "成绩后按 Ctrl+V 粘贴。红色的格子有错，改正后才能保存。"),
        this);
    hint->setWordWrap(true);
    layout->addWidget(hint);

    m_grid = new MarkSheetGrid(this);
    m_grid->setObjectName(QStringLiteral("grdSheet"));
    m_model = new MarkSheetModel(this);
    m_grid->setModel(m_model);
    layout->addWidget(m_grid, 1);

    // The question comes before any database work, so answering no leaves the sheet and its edits
    // as they are.
    connect(m_load, &QPushButton::clicked, this, [this] {
        if (mayDropChanges())
            GuardDb(QStringLiteral("读取成绩表"), [this] { loadSheet(); });
    });
    connect(m_save, &QPushButton::clicked, this, &MarkSheetWindow::save);
    connect(m_model, &MarkSheetModel::refused, this,
            [](const QModelIndex&, const QString& message) { ShowMessage(message, MessageStyle::Information); });
    connect(m_model, &MarkSheetModel::changed, this, &MarkSheetWindow::showState);
    connect(
        m_grid, &MarkSheetGrid::pasteRequested, this, [this](const QModelIndex& at, const QList<QStringList>& block) {
            // paste() returns the number of refused cells, so one message covers the whole block;
            // zero shows none.
            if (const int refused = m_model->paste(at, block))
                ShowMessage(QStringLiteral("粘贴的内容中有 %1 个不是有效的成绩，已用红色标出，请改正。").arg(refused),
                            MessageStyle::Information);
        });
}

MarkSheetWindow::~MarkSheetWindow()
{
    // The model is a child object, deleted by the QObject base destructor after m_sheet has
    // already been freed. Detaching it here keeps it from holding a dangling pointer in between.
    m_model->setSheet(nullptr);
}

bool MarkSheetWindow::Load()
{
    if (!CheckPermission(Gate::RecordWindows))
        return false;
    // Becomes true only at the end of the guarded work, so a failure while reading the names makes
    // Load() return false.
    bool loaded = false;
    GuardDb(QStringLiteral("打开成绩表录入"), [&] {
        fillChoices();
        FillMdiClient(this);
        loaded = true;
    });
    showState();
    return loaded;
}

void MarkSheetWindow::Activate()
{
    // Reads the three lists again, so names added since the window was last active can be chosen.
    GuardDb(QString(), [this] { fillChoices(); });
}

void MarkSheetWindow::fillChoices()
{
    SetNameChoices(m_grade, NameListService::names(CurrentDb(), NameListService::List::Year));
    SetNameChoices(m_class, NameListService::names(CurrentDb(), NameListService::List::Class));
    SetNameChoices(m_exam, NameListService::names(CurrentDb(), NameListService::List::ExamInfo));
}

void MarkSheetWindow::loadSheet()
{
    QString error;
    auto sheet = std::make_unique<MarkSheet>(
        MarkSheet::Load(CurrentDb(), ChosenName(m_grade), ChosenName(m_class), ChosenName(m_exam), &error));
    // Returning here leaves the previous sheet, its edits and its caption in place.
    if (!error.isEmpty()) {
        ShowMessage(error, MessageStyle::Information);
        return;
    }
    // The order matters: the assignment to m_sheet frees the old sheet, so the model has to point
    // to the new one before that.
    m_model->setSheet(sheet.get());
    m_sheet = std::move(sheet);
    // Kept from the moment of loading, so a different choice in the combos does not relabel the
    // sheet until it is read.
    m_sheetClass = ChosenName(m_grade) + ChosenName(m_class);
    m_grid->resizeColumnsToContents();
    // From column 2 on, a column is at least seven zeros wide: with zeros of 8 pixels, a 30 pixel
    // column grows to 56 and one of 80 stays.
    for (int c = 2; c < m_model->columnCount(); ++c)
        m_grid->setColumnWidth(c, qMax(m_grid->columnWidth(c), m_grid->fontMetrics().horizontalAdvance(u'0') * 7));
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, MarkSheetModel::columnOfSubject(0)));
    m_grid->setFocus();
    if (m_model->rowCount() == 0)
        ShowMessage(QStringLiteral("%1%2没有学生。").arg(ChosenName(m_grade), ChosenName(m_class)),
                    MessageStyle::Information);
}

int MarkSheetWindow::unsavedCount() const
{
    return int(m_model->edits().size());
}

void MarkSheetWindow::showState()
{
    // Saving needs a loaded sheet, not an edit; save() itself answers when there is nothing to
    // write.
    m_save->setEnabled(m_sheet != nullptr);
    if (!m_sheet) {
        m_state->setText(QStringLiteral("请选择年级、班级和考试，然后按“读取”。"));
        return;
    }
    // The text grows by parts, and zero counts are left out. With 45 students, 3 edits and 1
    // invalid cell it names all three numbers; with no edits and no errors, just the 45.
    QString text
        = QStringLiteral("%1 %2：%3 名学生").arg(m_sheetClass, m_sheet->examName()).arg(m_sheet->students().size());
    if (const int n = unsavedCount())
        text += QStringLiteral("，%1 处修改还没有保存").arg(n);
    if (const int bad = m_model->invalidCount())
        text += QStringLiteral("，%1 个格子有错").arg(bad);
    m_state->setText(text + QStringLiteral("。"));
}

bool MarkSheetWindow::mayDropChanges()
{
    // Invalid cells are added to the edits because their text would be lost too: 3 edits and 1
    // invalid cell ask about 4. A sum of zero returns true without asking.
    const int n = unsavedCount() + m_model->invalidCount();
    return n == 0
        || ShowMessage(QStringLiteral("有 %1 处修改还没有保存。不保存就放弃这些修改吗？").arg(n),
                       MessageStyle::QuestionYesNo)
        == MessageAnswer::Yes;
}

void MarkSheetWindow::save()
{
    if (!m_sheet)
        return;
    // Has to come first: the counts and edits below are read from the model, which an editor still
    // open may not have reached.
    m_grid->finishEditing();
    if (const int bad = m_model->invalidCount()) {
        ShowMessage(QStringLiteral("还有 %1 个成绩不对（红色标出），请改正后再保存。").arg(bad),
                    MessageStyle::Information);
        m_grid->setCurrentIndex(m_model->firstInvalid());
        m_grid->setFocus();
        return;
    }
    // A working copy: the conflict loop removes entries from it without touching the model's own
    // collection.
    QHash<MarkSheet::Cell, MarkSheet::Mark> edits = m_model->edits();
    if (edits.isEmpty()) {
        ShowMessage(QStringLiteral("没有需要保存的修改。"), MessageStyle::Information);
        return;
    }
    // An edit with an empty mark deletes the stored one. Of the edits 95, empty and empty, two are
    // counted, and the question names 2.
    int deletions = 0;
    for (auto it = edits.cbegin(); it != edits.cend(); ++it)
        deletions += it.value().empty() ? 1 : 0;
    if (deletions > 0
        && ShowMessage(QStringLiteral("将删除 %1 个已录入的成绩（清空的格子）。确定吗？").arg(deletions),
                       MessageStyle::QuestionYesNo)
            != MessageAnswer::Yes)
        return;
    GuardDb(QStringLiteral("保存成绩表"), [&] {
        // Each round ends in a return, except when conflicts were resolved and edits remain; those
        // go to Save() again, which may report new conflicts or another obstacle.
        for (;;) {
            const MarkSheet::SaveResult r = m_sheet->Save(CurrentDb(), edits, WindowChange(kSource));
            if (r.saved()) {
                // The model is told only after Save() reports success, so on the other ways out
                // the edits still count as unsaved.
                m_model->saved();
                ShowMessage(QStringLiteral("保存成功：新增 %1 个、修改 %2 个、删除 %3 个成绩。")
                                .arg(r.added)
                                .arg(r.changed)
                                .arg(r.deleted),
                            MessageStyle::Information);
                return;
            }
            if (r.goneRow) {
                ShowMessage(QStringLiteral("学生 %1 已经不在库中，可能已在另一台电脑上被删除。什么都没有保存；"
                                           "请重新读取成绩表。")
                                .arg(m_sheet->students()[*r.goneRow].name),
                            MessageStyle::Information);
                return;
            }
            if (r.outOfRange) {
                const MarkSheet::Subject& s = m_sheet->subjects()[r.outOfRange->column];
                const QString why
                    = QStringLiteral("%1的满分已经改了，这个成绩超出了范围。什么都没有保存；请改正后再保存。")
                          .arg(s.name);
                // The cell gets the same reason the message shows, and the loop ends because the
                // user has to change the value first.
                m_model->markInvalid(*r.outOfRange, why);
                ShowMessage(why, MessageStyle::Information);
                return;
            }
            if (r.byQuestions) {
                const QString why = ByQuestionsText(m_sheet->subjects()[r.byQuestions->column].name);
                m_model->markInvalid(*r.byQuestions, why);
                ShowMessage(why + QStringLiteral("什么都没有保存。"), MessageStyle::Information);
                return;
            }
            MarkConflictDialog dialog(*m_sheet, r.conflicts, this);
            // Cancelling returns before any conflict of this round is resolved, so the model keeps
            // the user's values for them.
            if (dialog.exec() != QDialog::Accepted) {
                ShowMessage(QStringLiteral("没有保存。您的修改还在表中。"), MessageStyle::Information);
                return;
            }
            // The dialog's answers go by the same index as r.conflicts. Where Resolve() returns
            // false, the edit leaves the working copy and the cell takes the stored mark: of three
            // edits with one such conflict, two go into the next round.
            for (int i = 0; i < r.conflicts.size(); ++i) {
                if (!m_sheet->Resolve(r.conflicts[i], dialog.keepsMine(i))) {
                    edits.remove(r.conflicts[i].cell);
                    m_model->takeStored(r.conflicts[i].cell);
                }
            }
            // Without this exit, the next round would call Save() with nothing to write.
            if (edits.isEmpty()) {
                ShowMessage(QStringLiteral("已采用库中现在的成绩，没有需要保存的修改。"), MessageStyle::Information);
                return;
            }
        }
    });
}

void MarkSheetWindow::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open with its edits.
    if (mayDropChanges())
        event->accept();
    else
        event->ignore();
}
