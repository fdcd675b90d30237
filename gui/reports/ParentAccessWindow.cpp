// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/reports/ParentAccessWindow.h"

#include "core/app/Permissions.h"
#include "core/data/Database.h"
#include "core/data/NameLists.h"
#include "core/services/FieldLimits.h"
#include "core/services/ParentAccess.h"
#include "core/services/ParentCodes.h"
#include "gui/controls/FileDialogs.h"
#include "gui/controls/Messages.h"
#include "gui/controls/OutsideWorld.h"
#include "gui/controls/WindowGuards.h"
#include "printing/CodeSheetRenderer.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Controls what parents can see: which exams are published and from what time, whether ranks are
// shown, and which query codes are valid. The constructor only builds the controls; Load checks
// the permission and then fills them from the database, so it comes before any use of the
// handlers. Publishing and withdrawing go through chosenExam, which maps the selected row to a key
// in m_exams, and end with reloadExams, which rebuilds both. Code generation reads the students,
// asks for confirmation, and only then replaces their codes.
template <typename W> W* named(W* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

QString timeText(const QDateTime& t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

} // namespace

ParentAccessWindow::ParentAccessWindow(QWidget* parent)
    : MdiChild(parent)
{
    setObjectName(QStringLiteral("frmParentAccess"));
    setWindowTitle(QStringLiteral("家长查询设置"));

    auto* exams = new QGroupBox(QStringLiteral("公布给家长的考试"), this);
    m_table = named(new QTableWidget(0, 2, exams), QStringLiteral("tblPublished"));
    m_table->setHorizontalHeaderLabels({ QStringLiteral("考试名称"), QStringLiteral("家长可见") });
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_from = named(new QDateTimeEdit(exams), QStringLiteral("dtPublishFrom"));
    m_from->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    m_from->setCalendarPopup(true);
    m_publish = named(new QPushButton(QStringLiteral("公布"), exams), QStringLiteral("cmdPublish"));
    m_withdraw = named(new QPushButton(QStringLiteral("撤回"), exams), QStringLiteral("cmdWithdraw"));
    auto* publishRow = new QHBoxLayout;
    publishRow->addWidget(new QLabel(QStringLiteral("从"), exams));
    publishRow->addWidget(m_from);
    publishRow->addWidget(new QLabel(QStringLiteral("起家长可见"), exams));
    publishRow->addWidget(m_publish);
    publishRow->addWidget(m_withdraw);
    publishRow->addStretch();
    auto* examsLayout = new QVBoxLayout(exams);
    examsLayout->addWidget(m_table, 1);
    examsLayout->addLayout(publishRow);

    auto* shown = new QGroupBox(QStringLiteral("家长看到的名次"), this);
    m_ranks = named(new QComboBox(shown), QStringLiteral("cboRanks"));
    // Each item carries its enum value as data, so Load finds the stored setting and onRanks reads
    // the new one without depending on the order of the items.
    for (const auto r : { ParentAccess::Ranks::None, ParentAccess::Ranks::Class, ParentAccess::Ranks::ClassAndGrade })
        m_ranks->addItem(ParentAccess::RanksText(r), int(r));
    auto* shownLayout = new QHBoxLayout(shown);
    shownLayout->addWidget(m_ranks);
    shownLayout->addWidget(new QLabel(QStringLiteral("（很多学校不允许公布名次，默认不显示）"), shown), 1);

    auto* codes = new QGroupBox(QStringLiteral("家长查询码"), this);
    m_grade = named(new QComboBox(codes), QStringLiteral("cboCodeGrade"));
    m_class = named(new QComboBox(codes), QStringLiteral("cboCodeClass"));
    m_makeCodes = named(new QPushButton(QStringLiteral("生成本班查询码..."), codes), QStringLiteral("cmdMakeCodes"));
    m_number = named(new QLineEdit(codes), QStringLiteral("txtCodeNumber"));
    m_number->setMaxLength(FieldLimits::StudentNo);
    m_number->setPlaceholderText(QStringLiteral("学号"));
    m_makeOne = named(new QPushButton(QStringLiteral("更换这名学生的查询码"), codes), QStringLiteral("cmdMakeOneCode"));
    auto* codesLayout = new QGridLayout(codes);
    codesLayout->addWidget(new QLabel(QStringLiteral("年级"), codes), 0, 0);
    codesLayout->addWidget(m_grade, 0, 1);
    codesLayout->addWidget(new QLabel(QStringLiteral("班级"), codes), 0, 2);
    codesLayout->addWidget(m_class, 0, 3);
    codesLayout->addWidget(m_makeCodes, 0, 4);
    codesLayout->addWidget(new QLabel(QStringLiteral("学号"), codes), 1, 0);
    codesLayout->addWidget(m_number, 1, 1, 1, 3);
    codesLayout->addWidget(m_makeOne, 1, 4);
    auto* note = new QLabel(
        QStringLiteral("查询码只在生成时显示一次，库中只保存它的散列值；新的查询码生成后，原来的查询码立即失效。"),
        codes);
    note->setWordWrap(true);
    codesLayout->addWidget(note, 2, 0, 1, 5);

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(exams, 1);
    outer->addWidget(shown);
    outer->addWidget(codes);

    connect(m_publish, &QPushButton::clicked, this, &ParentAccessWindow::onPublish);
    connect(m_withdraw, &QPushButton::clicked, this, &ParentAccessWindow::onWithdraw);
    connect(m_makeCodes, &QPushButton::clicked, this, &ParentAccessWindow::onMakeCodes);
    connect(m_makeOne, &QPushButton::clicked, this, &ParentAccessWindow::onMakeOneCode);
    setMinimumSize(620, 520);
}

// Expects to run once per window, since it adds the names and connects onRanks without undoing
// earlier calls. The permission check stands before the first database read.
bool ParentAccessWindow::Load()
{
    if (!CheckPermission(Gate::ParentAccess))
        return false;
    m_from->setDateTime(outsideWorld().now());
    reloadExams();
    const ParentAccess::Ranks ranks = ParentAccess::ranks(CurrentDb());
    // Set before the connection below, otherwise showing the stored value could call onRanks and
    // write it back to the database.
    m_ranks->setCurrentIndex(m_ranks->findData(int(ranks)));
    connect(m_ranks, &QComboBox::currentIndexChanged, this, &ParentAccessWindow::onRanks);
    m_grade->addItems(NameLists::names(CurrentDb(), NameLists::List::Year));
    m_class->addItems(NameLists::names(CurrentDb(), NameLists::List::Class));
    return true;
}

// Rebuilds the table and m_exams together, so that row i of the table is exam m_exams[i]; a change
// to the filling or the order of one must be made to the other.
void ParentAccessWindow::reloadExams()
{
    const QModelIndexList selected = m_table->selectionModel()->selectedRows();
    // The rows are refilled, so the selection is remembered as a row number and set again only if
    // that row still exists.
    const int kept = selected.isEmpty() ? -1 : selected.front().row();
    const QList<ParentAccess::Exam> exams = ParentAccess::exams(CurrentDb());
    // Taken once, so every row is judged against the same moment.
    const QDateTime now = outsideWorld().now();
    m_exams.clear();
    m_table->setRowCount(int(exams.size()));
    for (int i = 0; i < exams.size(); ++i) {
        const ParentAccess::Exam& e = exams[i];
        m_exams << e.id;
        m_table->setItem(i, 0, new QTableWidgetItem(e.name));
        // Three states: no time, a time that has come, and a time ahead. If now is 08:00, an exam
        // from 08:00 counts as published and one from 08:01 is announced for later.
        const QString when = !e.from ? QStringLiteral("未公布")
            : *e.from <= now         ? QStringLiteral("已公布（%1 起）").arg(timeText(*e.from))
                                     : QStringLiteral("将于 %1 公布").arg(timeText(*e.from));
        m_table->setItem(i, 1, new QTableWidgetItem(when));
    }
    if (kept >= 0 && kept < m_table->rowCount())
        m_table->selectRow(kept);
}

// Gives the key from m_exams for the selected row, or 0 for no selection, which the callers treat
// as nothing chosen.
qint64 ParentAccessWindow::chosenExam() const
{
    // The row that looks selected, not a current cell without a selection.
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    const int row = rows.isEmpty() ? -1 : rows.front().row();
    return row >= 0 && row < m_exams.size() ? m_exams[row] : 0;
}

void ParentAccessWindow::onPublish()
{
    const qint64 exam = chosenExam();
    if (!exam) {
        ShowMessage(QStringLiteral("请先在表格中选择一次考试。"), MessageStyle::Information);
        return;
    }
    GuardDb(QStringLiteral("公布考试"), [&] {
        const ServiceResult r = ParentAccess::publish(CurrentDb(), exam, m_from->dateTime());
        if (!r.ok())
            ShowMessage(r.message(), MessageStyle::Information);
        // A refused request only gets a message; the table is reloaded either way, so it shows
        // what the database holds.
        reloadExams();
    });
}

void ParentAccessWindow::onWithdraw()
{
    const qint64 exam = chosenExam();
    if (!exam) {
        ShowMessage(QStringLiteral("请先在表格中选择一次考试。"), MessageStyle::Information);
        return;
    }
    GuardDb(QStringLiteral("撤回考试"), [&] {
        const ServiceResult r = ParentAccess::withdraw(CurrentDb(), exam);
        if (!r.ok())
            ShowMessage(r.message(), MessageStyle::Information);
        reloadExams();
    });
}

void ParentAccessWindow::onRanks(int index)
{
    GuardDb(QStringLiteral("设置名次"), [&] {
        const ServiceResult r
            = ParentAccess::setRanks(CurrentDb(), ParentAccess::Ranks(m_ranks->itemData(index).toInt()));
        if (!r.ok())
            ShowMessage(r.message(), MessageStyle::Information);
    });
}

// Works in two guarded database steps with the questions between them: read the class, confirm,
// choose the file, then issue the codes and write the sheet. Leaving at either question changes
// nothing in the database.
void ParentAccessWindow::onMakeCodes()
{
    const QString grade = m_grade->currentText();
    const QString klass = m_class->currentText();
    // slips[i] and students[i] describe the same student; both are filled in one loop, and the
    // later code relies on equal positions.
    QList<CodeSheetRenderer::Slip> slips;
    QList<qint64> students;
    GuardDb(QStringLiteral("读取学生"), [&] {
        // Sorting by 学号 sets the order of the printed slips, and the ID settles ties so that the
        // order is repeatable.
        const auto rows = CurrentDb().query(
            QStringLiteral("SELECT s.ID, s.学号, s.名字 FROM tblStudent AS s JOIN tblYear AS y ON y.ID = s.YearID "
                           "JOIN tblClass AS c ON c.ID = s.ClassID WHERE y.年级名称 = ? AND c.班级名称 = ? "
                           "ORDER BY s.学号, s.ID"),
            { grade, klass });
        for (int i = 0; i < rows->rowCount(); ++i) {
            students << rows->intAt(i, 0);
            // The code is left empty here and is filled in once it has been issued.
            slips << CodeSheetRenderer::Slip { rows->textAt(i, 2), rows->textAt(i, 1), grade + u' ' + klass, {} };
        }
    });
    if (students.isEmpty()) {
        ShowMessage(QStringLiteral("%1 %2 没有学生。").arg(grade, klass), MessageStyle::Information);
        return;
    }
    if (ShowMessage(QStringLiteral("将为 %1 %2 的 %3 名学生生成新的家长查询码，原来的查询码将失效。是否继续？")
                        .arg(grade, klass)
                        .arg(students.size()),
                    MessageStyle::QuestionOkCancel)
        == MessageAnswer::Cancel)
        return;
    // The file first: the codes are shown only on the sheet.
    const QString path
        = AskSaveFileName(this, QStringLiteral("保存查询码"),
                          FileNameOf(QStringLiteral("%1 %2 家长查询码").arg(grade, klass)) + QStringLiteral(".pdf"),
                          QStringLiteral("PDF 文件 (*.pdf)"));
    if (path.isEmpty())
        return;
    GuardDb(QStringLiteral("生成查询码"), [&] {
        // From here the old codes are replaced. The plain codes are held only in this block, so
        // the sheet has to be written before it ends.
        const QList<ParentCodes::Issued> issued = ParentCodes::Issue(CurrentDb(), students, outsideWorld().now());
        // Matched by student key, not by position, so the issued list need not cover every student
        // asked for.
        QHash<qint64, QString> codeOf;
        for (const auto& i : issued)
            codeOf.insert(i.student, ParentCodes::Grouped(i.code));
        QList<CodeSheetRenderer::Slip> printed;
        for (int i = 0; i < students.size(); ++i) {
            // A student without a new code gets no slip, and the final count follows: 30 students
            // with 29 codes give 29 slips and a message that says 29.
            if (codeOf.contains(students[i])) {
                slips[i].code = codeOf.value(students[i]);
                printed << slips[i];
            }
        }
        // A failed write comes after the codes were issued, so it does not bring the old ones
        // back; the message therefore asks the user to generate again.
        const QString error
            = CodeSheetRenderer(QStringLiteral("%1 %2 家长查询码").arg(grade, klass), printed).writePdf(path);
        ShowMessage(error.isEmpty() ? QStringLiteral("已为 %1 名学生生成新的查询码，保存到 %2。请打印后裁开发给家长。")
                                          .arg(printed.size())
                                          .arg(QDir::toNativeSeparators(path))
                                    : QStringLiteral("查询码已经生成，但保存文件失败：%1\n请再生成一次。").arg(error),
                    MessageStyle::Information);
    });
}

// Replaces the code of a single student found by 学号; the query, the confirmation and the result
// all happen under one guard, and each return leaves only the lambda.
void ParentAccessWindow::onMakeOneCode()
{
    const QString number = m_number->text().trimmed();
    GuardDb(QStringLiteral("更换查询码"), [&] {
        const auto row
            = CurrentDb().query(QStringLiteral("SELECT ID, 名字 FROM tblStudent WHERE 学号 = ?"), { number });
        // Goes on only with exactly one match: an empty number, no row or several rows all end
        // here, so no code is replaced for a student who was not clearly identified.
        if (number.isEmpty() || row->rowCount() != 1) {
            ShowMessage(QStringLiteral("没有学号为“%1”的学生。").arg(number), MessageStyle::Information);
            return;
        }
        if (ShowMessage(QStringLiteral("将为 %1（学号 %2）生成新的查询码，原来的查询码将失效。是否继续？")
                            .arg(row->textAt(0, 1), number),
                        MessageStyle::QuestionOkCancel)
            == MessageAnswer::Cancel)
            return;
        const auto issued = ParentCodes::Issue(CurrentDb(), { row->intAt(0, 0) }, outsideWorld().now());
        // The student can disappear while the question is open; then no code comes back, and
        // front() on the empty list would be invalid.
        if (issued.isEmpty()) {
            ShowMessage(QStringLiteral("这名学生已经不在库中。"), MessageStyle::Information);
            return;
        }
        // This message is the only place where the new code appears.
        ShowMessage(QStringLiteral("%1 的新查询码：%2\n请抄给家长；这个查询码不会再显示。")
                        .arg(row->textAt(0, 1), ParentCodes::Grouped(issued.front().code)),
                    MessageStyle::Information);
    });
}
