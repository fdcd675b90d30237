// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/import/ImportWindow.h"

#include "core/data/Database.h"
#include "core/import/PaperSheet.h"
#include "core/papers/QuestionNumber.h"
#include "core/services/FieldLimits.h"
#include "core/services/NameListService.h"
#include "core/sheets/CellText.h"
#include "gui/controls/BackgroundWork.h"
#include "gui/controls/FileDialogs.h"
#include "gui/controls/MdiWindows.h"
#include "gui/controls/Messages.h"
#include "gui/controls/NameChoices.h"
#include "gui/controls/WindowGuards.h"
#include "gui/import/PaperDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

using Import::Field;

namespace {

// Lets the user pick a spreadsheet, see and correct how its columns are read, and then check or
// import it. readFile() sets the path, sheet and mapping, and showMapping() and showReport() draw
// the window from them; a changed mapping drops the report made with the old one. run() first
// makes sure the file still matches the preview, then collects the choices and works in the
// background. Marks per question also need a paper: the user's own comes first, then one in the
// sheet, then the stored one. Widgets for marks exist only in the marks window, so shared code
// tests them.
const QString kFromColumns = QStringLiteral("（按表中的列）");
// The exam box is editable, so this entry comes back as ordinary text; examName() compares with it
// to tell "no exam chosen" from a name.
const QString kFromExamColumn = QStringLiteral("（按表中的“考试”列）");
const QColor kRefusedColour(255, 205, 205);
const QColor kWarningColour(255, 240, 200);

QPushButton* button(const QString& name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

QLabel* label(const QString& text, QWidget* parent)
{
    return new QLabel(text, parent);
}

// Gives the text for one entry of a column's list. `subject` counts only for SubjectMark, where
// each school subject has an entry of its own; the fields that are not read get wordings that say
// so.
QString choiceText(Field field, const QString& subject)
{
    if (field == Field::SubjectMark)
        return QStringLiteral("科目：") + subject;
    if (field == Field::Question)
        return QStringLiteral("小题（按列名）");
    if (field == Field::None)
        return QStringLiteral("（不读取）");
    if (field == Field::NotASubject)
        return QStringLiteral("（不是科目，不读取）");
    if (field == Field::ExamNo)
        return QStringLiteral("考号（不读取）");
    return Import::FieldName(field);
}

// Shows the wait cursor for as long as the object lives. Qt keeps override cursors on a stack, so
// each set needs exactly one restore, on early returns and exceptions too; copying is barred
// because a copy would restore twice.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

// The form name decides the kind, and an unknown name gives null. Marks per question have no form
// of their own: they are reached in the marks window through the shape box.
ImportWindow* ImportWindow::create(const QString& formName, QWidget* parent)
{
    if (formName == QLatin1String("frmImportStudents"))
        return new ImportWindow(Import::Kind::Students, parent);
    if (formName == QLatin1String("frmImportMarks"))
        return new ImportWindow(Import::Kind::Marks, parent);
    return nullptr;
}

// Builds the widgets and connects them without filling the lists that come from the database;
// Load() does that. The two calls at the end give the empty window its hint texts and disable the
// buttons that need a sheet or a report.
ImportWindow::ImportWindow(Import::Kind kind, QWidget* parent)
    : MdiChild(parent)
    , m_kind(kind)
{
    const bool marks = kind == Import::Kind::Marks;
    setObjectName(marks ? QStringLiteral("frmImportMarks") : QStringLiteral("frmImportStudents"));
    setWindowTitle(marks ? QStringLiteral("导入成绩") : QStringLiteral("导入学生信息"));
    auto* layout = new QVBoxLayout(this);

    auto* fileRow = new QHBoxLayout;
    layout->addLayout(fileRow);
    fileRow->addWidget(label(QStringLiteral("文件"), this));
    m_file = new QLineEdit(this);
    m_file->setObjectName(QStringLiteral("txtFile"));
    m_file->setPlaceholderText(QStringLiteral("选择要导入的 .xlsx、.xls 或 .csv 文件"));
    fileRow->addWidget(m_file, 1);
    m_browse = button(QStringLiteral("cmdBrowse"), QStringLiteral("浏览…"), this);
    fileRow->addWidget(m_browse);
    fileRow->addWidget(label(QStringLiteral("工作表"), this));
    m_sheetBox = NameChoice(QStringLiteral("cboSheet"), this);
    fileRow->addWidget(m_sheetBox);
    m_read = button(QStringLiteral("cmdRead"), QStringLiteral("读取"), this);
    fileRow->addWidget(m_read);
    m_template = button(QStringLiteral("cmdTemplate"), QStringLiteral("导出导入模板"), this);
    m_template->setToolTip(QStringLiteral("保存一个工作簿，第一行是导入能读的列名，照着填好再导入"));
    fileRow->addWidget(m_template);

    auto* optionRow = new QHBoxLayout;
    layout->addLayout(optionRow);
    if (marks) {
        optionRow->addWidget(label(QStringLiteral("考试"), this));
        m_exam = NameChoice(QStringLiteral("cboExam"), this);
        m_exam->setMinimumContentsLength(16);
        // A new exam's name may be typed: the import offers to make it.
        m_exam->setEditable(true);
        // Enter must not add the typed text to the list: run() takes a name that is not in the
        // list for an exam still to be made.
        m_exam->setInsertPolicy(QComboBox::NoInsert);
        optionRow->addWidget(m_exam);
    }
    optionRow->addWidget(label(QStringLiteral("年级"), this));
    m_grade = NameChoice(QStringLiteral("cboYear"), this);
    optionRow->addWidget(m_grade);
    optionRow->addWidget(label(QStringLiteral("班级"), this));
    m_class = NameChoice(QStringLiteral("cboClass"), this);
    optionRow->addWidget(m_class);
    optionRow->addStretch(1);
    auto* choiceRow = new QHBoxLayout;
    layout->addLayout(choiceRow);
    if (marks) {
        choiceRow->addWidget(label(QStringLiteral("成绩的形式"), this));
        m_shape = NameChoice(QStringLiteral("cboShape"), this);
        // The order matters: kind() takes index 1 for marks per question.
        m_shape->addItems({ QStringLiteral("各科成绩（每科一列）"), QStringLiteral("小题成绩（每题一列）") });
        choiceRow->addWidget(m_shape);
        choiceRow->addWidget(label(QStringLiteral("库中已有成绩时"), this));
        m_onExisting = NameChoice(QStringLiteral("cboOnExisting"), this);
        // options() reads this choice by index: 0 stops, 1 keeps the stored marks, 2 replaces
        // them.
        m_onExisting->addItems(
            { QStringLiteral("停止导入"), QStringLiteral("保留库中的成绩"), QStringLiteral("用表中的成绩替换") });
        choiceRow->addWidget(m_onExisting);
    }
    m_createMissing = new QCheckBox(
        marks ? QStringLiteral("新建缺少的名称（考试）") : QStringLiteral("新建缺少的名称（年级、班级）"), this);
    m_createMissing->setObjectName(QStringLiteral("chkCreateMissing"));
    choiceRow->addWidget(m_createMissing);
    m_allSheets = new QCheckBox(this);
    m_allSheets->setObjectName(QStringLiteral("chkAllSheets"));
    // Appears once readFile() has found other sheets with the same columns.
    m_allSheets->setVisible(false);
    choiceRow->addWidget(m_allSheets);
    choiceRow->addStretch(1);
    if (marks) {
        m_itemsRow = new QWidget(this);
        auto* itemsRow = new QHBoxLayout(m_itemsRow);
        itemsRow->setContentsMargins(0, 0, 0, 0);
        itemsRow->addWidget(label(QStringLiteral("科目"), m_itemsRow));
        m_subject = NameChoice(QStringLiteral("cboSubject"), m_itemsRow);
        itemsRow->addWidget(m_subject);
        m_paperLabel = label(QString(), m_itemsRow);
        m_paperLabel->setObjectName(QStringLiteral("lblPaper"));
        itemsRow->addWidget(m_paperLabel, 1);
        m_paperFile = button(QStringLiteral("cmdPaperFile"), QStringLiteral("试卷文件…"), m_itemsRow);
        m_paperFile->setToolTip(QStringLiteral("一张表：题号、满分、题型（客观题/主观题）、答案、知识点，每题一行"));
        itemsRow->addWidget(m_paperFile);
        m_paperFill = button(QStringLiteral("cmdPaper"), QStringLiteral("填写试卷…"), m_itemsRow);
        itemsRow->addWidget(m_paperFill);
        layout->addWidget(m_itemsRow);
        m_itemsRow->hide();
    }

    auto* splitter = new QSplitter(Qt::Vertical, this);
    layout->addWidget(splitter, 1);
    auto* previewBox = new QGroupBox(QStringLiteral("预览：前 %1 行，按导入时的读法").arg(kPreviewRows), splitter);
    previewBox->setObjectName(QStringLiteral("fraPreview"));
    auto* previewLayout = new QVBoxLayout(previewBox);
    m_heading = label(QString(), previewBox);
    m_heading->setObjectName(QStringLiteral("lblHeading"));
    m_heading->setWordWrap(true);
    previewLayout->addWidget(m_heading);
    m_preview = new QTableWidget(previewBox);
    m_preview->setObjectName(QStringLiteral("grdPreview"));
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    previewLayout->addWidget(m_preview, 1);
    auto* actions = new QHBoxLayout;
    previewLayout->addLayout(actions);
    actions->addStretch(1);
    m_check = button(QStringLiteral("cmdCheck"), QStringLiteral("只检查"), previewBox);
    m_import = button(QStringLiteral("cmdImport"), QStringLiteral("导入"), previewBox);
    actions->addWidget(m_check);
    actions->addWidget(m_import);

    auto* reportBox = new QGroupBox(QStringLiteral("结果和报告"), splitter);
    reportBox->setObjectName(QStringLiteral("fraReport"));
    auto* reportLayout = new QVBoxLayout(reportBox);
    m_summary = label(QString(), reportBox);
    m_summary->setObjectName(QStringLiteral("lblSummary"));
    m_summary->setWordWrap(true);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    reportLayout->addWidget(m_summary);
    m_problems = new QTableWidget(0, 5, reportBox);
    m_problems->setObjectName(QStringLiteral("grdReport"));
    m_problems->setHorizontalHeaderLabels({ QStringLiteral("行"), QStringLiteral("列"), QStringLiteral("列名"),
                                            QStringLiteral("类别"), QStringLiteral("说明") });
    m_problems->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_problems->horizontalHeader()->setStretchLastSection(true);
    m_problems->verticalHeader()->hide();
    reportLayout->addWidget(m_problems, 1);
    auto* reportActions = new QHBoxLayout;
    reportLayout->addLayout(reportActions);
    reportActions->addStretch(1);
    m_saveReport = button(QStringLiteral("cmdSaveReport"), QStringLiteral("保存报告…"), reportBox);
    reportActions->addWidget(m_saveReport);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);

    connect(m_browse, &QPushButton::clicked, this, &ImportWindow::browse);
    // Goes through a lambda because clicked() carries a bool, which is no sheet name.
    connect(m_read, &QPushButton::clicked, this, [this] { readFile(); });
    connect(m_file, &QLineEdit::returnPressed, this, [this] { readFile(); });
    // activated() comes only from the user's choice, not from setCurrentIndex(), so filling this
    // box in readFile() does not start another read.
    connect(m_sheetBox, &QComboBox::activated, this, [this] { readFile(m_sheetBox->currentText()); });
    // The flag is given here by hand: connected directly, clicked() would pass its own checked
    // state as `dryRun`.
    connect(m_check, &QPushButton::clicked, this, [this] { run(true); });
    connect(m_import, &QPushButton::clicked, this, [this] { run(false); });
    connect(m_saveReport, &QPushButton::clicked, this, &ImportWindow::saveReport);
    if (marks) {
        connect(m_shape, &QComboBox::activated, this, &ImportWindow::shapeChosen);
        connect(m_exam, &QComboBox::activated, this, &ImportWindow::showPaper);
        connect(m_subject, &QComboBox::activated, this, [this] {
            // A paper the user gave belongs to the subject chosen before, so it is dropped and the
            // label looks for another one.
            m_paper.reset();
            showPaper();
        });
        connect(m_paperFile, &QPushButton::clicked, this, &ImportWindow::choosePaperFile);
        connect(m_paperFill, &QPushButton::clicked, this, &ImportWindow::fillInPaper);
    }
    connect(m_template, &QPushButton::clicked, this, &ImportWindow::saveTemplate);
    // The report covers the sheets chosen when it was made, so it goes when that choice changes.
    // toggled() also fires when the code changes the tick, as forgetFile() does.
    connect(m_allSheets, &QCheckBox::toggled, this, [this] {
        m_report.reset();
        showReport();
    });
    showMapping();
    showReport();
}

// Returns true only when the permission is given and both the lists and the window's placing went
// through; `loaded` is set last, so a DbError on the way leaves it false.
bool ImportWindow::Load()
{
    if (!CheckPermission(Gate::RecordWindows))
        return false;
    bool loaded = false;
    GuardDb(QStringLiteral("打开") + windowTitle(), [&] {
        fillChoices();
        FillMdiClient(this);
        loaded = true;
    });
    return loaded;
}

// Fills the lists again so that names added since Load() can be chosen.
void ImportWindow::Activate()
{
    GuardDb(QString(), [this] { fillChoices(); });
}

// Lets a DbError through, so it must be called inside GuardDb(), as its callers do. The exam and
// subject boxes are missing in the students' window.
void ImportWindow::fillChoices()
{
    if (m_exam) {
        // A name typed that no exam has yet stays typed.
        const QString typed = m_exam->currentText();
        SetNameChoices(m_exam, NameListService::names(CurrentDb(), NameListService::List::ExamInfo), kFromExamColumn);
        if (!typed.isEmpty() && m_exam->findText(typed) < 0)
            m_exam->setEditText(typed);
    }
    if (m_subject)
        SetNameChoices(m_subject, NameListService::names(CurrentDb(), NameListService::List::Subject));
    SetNameChoices(m_grade, NameListService::names(CurrentDb(), NameListService::List::Year), kFromColumns);
    SetNameChoices(m_class, NameListService::names(CurrentDb(), NameListService::List::Class), kFromColumns);
}

void ImportWindow::browse()
{
    const QString path = AskOpenFileName(this, QStringLiteral("选择要导入的文件"),
                                         QStringLiteral("电子表格 (*.xlsx *.xls *.csv *.txt);;所有文件 (*)"));
    if (path.isEmpty())
        return;
    m_file->setText(path);
    readFile();
}

// Reads the file named in the box and proposes a meaning for each column. True means that the file
// could be read, even if no heading row was found; m_mapping.ok() tells that. With a sheet name
// given, that sheet is kept as it is; without one, the sheets are searched for one with headings.
// An empty box or an unreadable file clears what was read before.
bool ImportWindow::readFile(const QString& sheetName)
{
    const QString path = m_file->text().trimmed();
    if (path.isEmpty()) {
        forgetFile({});
        ShowMessage(QStringLiteral("请先选择要导入的文件。"), MessageStyle::Information);
        return false;
    }
    Import::ReadSheet read;
    {
        // The inner block ends the wait cursor before a message can open.
        WaitCursor wait;
        read = Import::ReadFile(path, sheetName);
    }
    if (!read.ok()) {
        // Nothing of a file read before may be checked or imported under this one's name.
        forgetFile(QStringLiteral("“%1”不能读取，没有预览。").arg(QFileInfo(path).fileName()));
        ShowMessage(read.error, MessageStyle::Information);
        return false;
    }
    GuardDb(QStringLiteral("读取文件"), [&] {
        m_path = path;
        m_sheet = std::move(read.sheet);
        m_sheetNames = read.sheetNames;
        SetNameChoices(m_sheetBox, read.sheetNames);
        m_sheetBox->setCurrentIndex(qMax(0, m_sheetBox->findText(m_sheet.name)));
        // Asks kind() and not m_kind, since the shape box may have turned marks into marks per
        // question. These are proposed with a paper, the user's own before the stored one.
        const auto propose = [this](const Sheet& sheet) {
            return kind() == Import::Kind::Items ? Import::ProposeItems(sheet, m_paper ? m_paper : storedPaper())
                                                 : Import::Propose(CurrentDb(), sheet, m_kind);
        };
        m_mapping = propose(m_sheet);
        // A first sheet without a heading row (a cover, notes): the first sheet that has one.
        for (int i = 0; sheetName.isEmpty() && !m_mapping.ok() && i < m_sheetNames.size(); ++i) {
            Import::ReadSheet other = Import::ReadFile(path, m_sheetNames[i]);
            if (!other.ok())
                continue;
            const Import::SheetMapping proposed = propose(other.sheet);
            // The sheet is replaced only together with a mapping that holds. If no sheet has a
            // heading row, the one read first stays, and showMapping() names it in its hint.
            if (proposed.ok()) {
                m_sheet = std::move(other.sheet);
                m_mapping = proposed;
            }
        }
        // Set again because the search may have settled on another sheet.
        m_sheetBox->setCurrentIndex(qMax(0, m_sheetBox->findText(m_sheet.name)));
        m_report.reset();
        if (m_mapping.examNoOffered()
            && ShowMessage(QStringLiteral("表中没有“学号”列，只有“考号”列。很多学校的考号和学号不一样。\n"
                                          "本校的考号就是学号吗？选“是”，把考号当作学号读取；选“否”，考号不读取%1。")
                               .arg(m_kind == Import::Kind::Marks ? QStringLiteral("，按姓名找学生") : QString()),
                           MessageStyle::QuestionYesNo)
                == MessageAnswer::Yes)
            m_mapping.useExamNoAsStudentNo();
        // Must come after the question about exam numbers: the comparison is given the mapping
        // with the user's answer in it.
        m_alike = m_mapping.ok() ? Import::SheetsAlike(CurrentDb(), m_path, m_sheet, m_mapping)
                                 : QList<Import::SheetToRead> {};
    });
    QStringList alike;
    for (const Import::SheetToRead& s : std::as_const(m_alike))
        alike << s.sheet.name;
    m_allSheets->setText(QStringLiteral("同时导入列相同的其他工作表（%1）").arg(alike.join(QStringLiteral("、"))));
    // The tick does not carry over from one read to the next; other sheets are imported only after
    // the user has asked for it with this file.
    m_allSheets->setChecked(false);
    m_allSheets->setVisible(!alike.isEmpty());
    showMapping();
    showReport();
    return true;
}

// Puts the window back to the state before a file was read, so that checking and importing are
// disabled. `why` explains it in the heading; when empty, the usual hint stays.
void ImportWindow::forgetFile(const QString& why)
{
    m_path.clear();
    m_sheet = Sheet();
    m_sheetNames.clear();
    m_alike.clear();
    m_mapping = Import::SheetMapping();
    m_report.reset();
    m_allSheets->setChecked(false);
    m_allSheets->setVisible(false);
    SetNameChoices(m_sheetBox, {});
    showMapping();
    showReport();
    // Comes last, since showMapping() writes its own text into the heading.
    if (!why.isEmpty())
        m_heading->setText(why);
}

// Builds the preview anew from the sheet and the mapping, and must be called after each change to
// either. Row 0 of the table holds a list for each column, and the sheet's rows start at row 1.
// Without a usable mapping the table is emptied and the heading says what to do next.
void ImportWindow::showMapping()
{
    const bool read = m_mapping.ok();
    m_check->setEnabled(read);
    m_import->setEnabled(read);
    m_preview->clear();
    if (!read) {
        m_preview->setRowCount(0);
        m_preview->setColumnCount(0);
        // An empty path means that no file was read; otherwise a sheet was read but has no heading
        // row.
        m_heading->setText(
            m_path.isEmpty()
                ? QStringLiteral("选择文件后按“读取”，这里显示表中的前几行和每一列将被读作什么。")
                : QStringLiteral("工作表“%1”：看过第 1 至 %2 行，找不到标题行（要有“学号”或“姓名”等列名）。"
                                 "请在“工作表”中选择其他工作表。")
                      .arg(m_sheet.name)
                      .arg(m_mapping.rowsLookedAt()));
        return;
    }
    // The choices every column's list offers.
    m_choices.clear();
    // The position in m_choices is also the position in every column's list, and mappingChosen()
    // turns the index back into a field. Both are therefore filled in the same order.
    for (Field f : Import::FieldChoices(m_kind))
        m_choices << qMakePair(f, QString());
    if (kind() == Import::Kind::Items) {
        // m_kind is still Marks here, so the fields just added are those for marks by subject and
        // must go first.
        m_choices.clear();
        for (Field f : Import::FieldChoices(Import::Kind::Items))
            m_choices << qMakePair(f, QString());
        m_choices << qMakePair(Field::NotASubject, QString());
    } else if (m_kind == Import::Kind::Marks) {
        QStringList subjects;
        // If the subjects cannot be read, the user is told and the lists simply offer none.
        GuardDb(QStringLiteral("读取科目"), [&] { subjects = Import::SchoolSubjects(CurrentDb()); });
        for (const QString& s : std::as_const(subjects))
            m_choices << qMakePair(Field::SubjectMark, s);
        m_choices << qMakePair(Field::NotASubject, QString());
    }
    m_choices << qMakePair(Field::ExamNo, QString());

    const QList<Import::MappedColumn>& columns = m_mapping.columns();
    const QList<QStringList> rows = Import::Preview(m_sheet, m_mapping, kPreviewRows);
    m_preview->setColumnCount(int(columns.size()));
    m_preview->setRowCount(1 + int(rows.size()));
    QStringList headings;
    int readColumns = 0;
    for (const Import::MappedColumn& c : columns) {
        // c.index counts from 0, while column letters are worked out from numbers that start at 1.
        headings << QStringLiteral("%1 %2").arg(Import::Report::ColumnLetters(c.index + 1), c.heading);
        QStringList texts;
        for (const auto& [field, subject] : std::as_const(m_choices))
            texts << choiceText(field, subject);
        QComboBox* box = NameChoice(QStringLiteral("cboColumn%1").arg(c.index + 1), m_preview);
        SetNameChoices(box, texts);
        int at = 0;
        for (int i = 0; i < m_choices.size(); ++i) {
            // A question column matches by its field alone, because the list has one entry for all
            // questions. The others must match in subject too, or every subject column would show
            // the same subject. With no match the first entry is shown.
            if (m_choices[i].first == c.field && (c.field == Field::Question || m_choices[i].second == c.subject))
                at = i;
        }
        box->setCurrentIndex(at);
        // Copied for the lambda, which runs long after this loop and its references have ended.
        const int column = c.index;
        connect(box, &QComboBox::activated, this, [this, column](int choice) { mappingChosen(column, choice); });
        m_preview->setCellWidget(0, c.index, box);
        readColumns += c.field != Field::None && c.field != Field::NotASubject && c.field != Field::ExamNo ? 1 : 0;
    }
    m_preview->setHorizontalHeaderLabels(headings);
    QStringList rowNumbers { QStringLiteral("读作") };
    for (int r = 0; r < rows.size(); ++r) {
        // headingRow() counts from 0. With headings in the file's third row it is 2, and the first
        // row below is labelled 2 + 2 + 0 = 4, as a spreadsheet program numbers it.
        rowNumbers << QString::number(m_mapping.headingRow() + 2 + r);
        for (int c = 0; c < rows[r].size(); ++c) {
            auto* item = new QTableWidgetItem(rows[r][c]);
            const Field f = columns[c].field;
            // A column that is not read stays grey whatever its cells hold. In the others, a
            // preview text that starts with “（不是” gets the same colour as a refusal in the report.
            if (f == Field::None || f == Field::NotASubject || f == Field::ExamNo)
                item->setForeground(QColor(150, 150, 150));
            else if (rows[r][c].startsWith(QStringLiteral("（不是")))
                item->setBackground(kRefusedColour);
            m_preview->setItem(1 + r, c, item);
        }
    }
    m_preview->setVerticalHeaderLabels(rowNumbers);
    m_preview->resizeColumnsToContents();
    // The lists in row 0 are widgets and not items, so the columns are also widened to the lists'
    // minimum width.
    for (int c = 0; c < columns.size(); ++c) {
        if (QWidget* box = m_preview->cellWidget(0, c))
            m_preview->setColumnWidth(c, qMax(m_preview->columnWidth(c), box->minimumWidth()));
    }
    m_preview->resizeRowToContents(0);
    QString shape;
    if (kind() == Import::Kind::Items)
        shape = QStringLiteral("每行一名学生，每道题一列（%1 道题）。").arg(m_mapping.questionColumns().size());
    else if (m_kind == Import::Kind::Marks)
        shape = m_mapping.isLong() ? QStringLiteral("每行一个成绩（学号、考试、科目、成绩）。")
                                   : QStringLiteral("每行一名学生，每个科目一列。");
    const QString above = m_mapping.headingRow() > 0 ? QStringLiteral("，上面的行不读取") : QString();
    QStringList others = m_sheetNames;
    others.removeAll(m_sheet.name);
    // Both texts go in with one arg() call, so a percent sign in a sheet name cannot be taken for
    // the second place.
    const QString sheets
        = QStringLiteral("读取工作表“%1”%2。")
              .arg(m_sheet.name,
                   others.isEmpty() ? QString()
                                    : QStringLiteral("（文件中还有：%1）").arg(others.join(QStringLiteral("、"))));
    m_heading->setText(QStringLiteral("%1标题在第 %2 行%3；读取 %4 列，灰色的列不读取。%5"
                                      "如果某一列读错了，请在第一行的列表里改正。")
                           .arg(sheets)
                           .arg(m_mapping.headingRow() + 1)
                           .arg(above)
                           .arg(readColumns)
                           .arg(shape));
}

// Applies the user's choice for one column: `choice` is an index into m_choices, and one outside
// it is ignored. The report was made with the old mapping, so it is dropped before both views are
// drawn again.
void ImportWindow::mappingChosen(int column, int choice)
{
    if (choice < 0 || choice >= m_choices.size())
        return;
    m_mapping.set(column, m_choices[choice].first, m_choices[choice].second);
    m_report.reset();
    showMapping();
    showReport();
}

// m_kind is what the window was opened for and does not change here; this is what would be
// imported now. It becomes Items only when the shape box exists and stands on its second entry.
Import::Kind ImportWindow::kind() const
{
    return m_shape && m_shape->currentIndex() == 1 ? Import::Kind::Items : m_kind;
}

// Changing the shape changes what the columns can mean, so they are proposed again and not just
// redrawn.
void ImportWindow::shapeChosen()
{
    m_itemsRow->setVisible(kind() == Import::Kind::Items);
    propose();
}

// The mapping again for what is chosen now (the shape, the exam and subject of a stored paper).
void ImportWindow::propose()
{
    // The new mapping replaces the old one whole, including columns the user had corrected by
    // hand.
    if (!m_sheet.rows.isEmpty()) {
        // Works out the user's earlier answer from the mapping: the sheet itself would offer only
        // an exam number, yet the mapping reads a student number and no exam number. It must be
        // worked out before m_mapping is replaced, and it spares the user the same question again.
        const bool examNoRead = m_mapping.has(Field::StudentNo) && !m_mapping.has(Field::ExamNo)
            && Import::SheetMapping::Detect(m_sheet, kind(), {}).examNoOffered();
        GuardDb(QStringLiteral("读取文件"), [&] {
            m_mapping = kind() == Import::Kind::Items ? Import::ProposeItems(m_sheet, m_paper ? m_paper : storedPaper())
                                                      : Import::Propose(CurrentDb(), m_sheet, m_kind);
        });
        if (examNoRead)
            m_mapping.useExamNoAsStudentNo(); // as the user said when the file was read
        m_report.reset();
        showMapping();
        showReport();
    }
    // Runs without a sheet too, as a stored paper depends only on the exam and subject.
    showPaper();
}

// Looks up the paper for the exam and subject chosen. A database failure is shown and then gives
// the same result as no paper.
std::optional<Papers::Paper> ImportWindow::storedPaper() const
{
    std::optional<Papers::Paper> stored;
    GuardDb(QStringLiteral("读取试卷"),
            [&] { stored = Import::StoredPaper(CurrentDb(), ChosenName(m_exam), ChosenName(m_subject)); });
    return stored;
}

// Finds a paper the user did not give: rows in the sheet that describe the questions come before
// the stored paper. m_paper is not looked at, so callers test it first. `source` is written only
// when a paper is found.
std::optional<Papers::Paper> ImportWindow::proposedPaper(QString* source) const
{
    if (m_mapping.ok() && m_mapping.kind() == Import::Kind::Items) {
        // Needed for the call; what it collects about the sheet's paper rows is not shown here.
        Import::Report ignored;
        if (std::optional<Papers::Paper> described = Import::PaperFromSheet(m_sheet, m_mapping, ignored)) {
            if (source)
                *source = QStringLiteral("表中“满分”等行给出的试卷");
            return described;
        }
    }
    const std::optional<Papers::Paper> stored = storedPaper();
    if (stored && source)
        *source = QStringLiteral("库中的试卷");
    return stored;
}

void ImportWindow::showPaper()
{
    // Also returns in the students' window, which has no such label.
    if (!m_paperLabel || kind() != Import::Kind::Items)
        return;
    // This wording holds for m_paper; proposedPaper() overwrites it when the paper comes from
    // elsewhere.
    QString source = QStringLiteral("导入时给出的试卷");
    const std::optional<Papers::Paper> paper = m_paper ? m_paper : proposedPaper(&source);
    m_paperLabel->setText(
        paper ? QStringLiteral("试卷：%1（%2 道题，满分 %3）")
                    .arg(source)
                    .arg(paper->items.size())
                    .arg(CellText::FromNumber(paper->full()))
              : QStringLiteral("还没有试卷：请选择试卷文件，或按“填写试卷…”逐题填写满分和题型（导入时也会问）。"));
}

void ImportWindow::choosePaperFile()
{
    const QString path = AskOpenFileName(this, QStringLiteral("选择试卷表"),
                                         QStringLiteral("电子表格 (*.xlsx *.xls *.csv *.txt);;所有文件 (*)"));
    if (path.isEmpty())
        return;
    const Import::ReadSheet read = Import::ReadFile(path);
    if (!read.ok()) {
        ShowMessage(read.error, MessageStyle::Information);
        return;
    }
    Import::Report problems;
    const Papers::Paper paper = Import::ReadPaperSheet(read.sheet, problems);
    // A paper with problems is not taken over, and the one given before stays in use.
    if (!problems.ok()) {
        // The general failure comes first and may be empty, which is why the joined text is
        // trimmed; at most ten single problems follow, to keep the message readable.
        QStringList lines { problems.failure };
        lines += problems.problemLines().mid(0, 10);
        ShowMessage(QStringLiteral("试卷表 %1 不能使用：\n").arg(QFileInfo(path).fileName())
                        + lines.join(u'\n').trimmed(),
                    MessageStyle::Information);
        return;
    }
    // Must be set before propose(), which maps the question columns with it.
    m_paper = paper;
    propose();
}

// Opens the dialog on the paper known so far or, without one, on a blank paper with one item for
// each question column. Returns true only when the user accepts; run() gives up on false.
bool ImportWindow::fillInPaper()
{
    std::optional<Papers::Paper> paper = m_paper ? m_paper : proposedPaper();
    if (!paper) {
        if (!m_mapping.ok() || m_mapping.questionColumns().isEmpty()) {
            ShowMessage(QStringLiteral("请先读取一张每道题一列的成绩表。"), MessageStyle::Information);
            return false;
        }
        paper = Papers::Paper();
        // The question numbers come from the sheet's columns, so the new paper has the same
        // questions as the marks; every question starts as subjective.
        for (const Import::MappedColumn& c : m_mapping.questionColumns())
            paper->items << Papers::PaperItem {
                0, QuestionNumber::Printed(c.question), 0, Papers::ItemKind::Subjective, {}, {}, 0, {}
            };
    }
    PaperDialog dialog(*paper, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    m_paper = dialog.paper();
    propose();
    return true;
}

// Collects the choices of the window into one value. run() does this before the background work
// starts, so the work has no need to read widgets from another thread.
Import::Options ImportWindow::options(bool dryRun) const
{
    Import::Options o;
    o.kind = kind();
    if (m_subject)
        o.subject = ChosenName(m_subject);
    // Holds only a paper the user gave; one that proposedPaper() would find is not passed on here.
    o.paper = m_paper;
    if (m_exam)
        o.exam = examName();
    o.grade = ChosenName(m_grade);
    o.className = ChosenName(m_class);
    // Any index other than 1 or 2, also none at all, means Stop, the choice that leaves stored
    // marks alone.
    if (m_onExisting)
        o.onExisting = m_onExisting->currentIndex() == 1 ? Import::OnExisting::Keep
            : m_onExisting->currentIndex() == 2          ? Import::OnExisting::Replace
                                                         : Import::OnExisting::Stop;
    o.createMissing = m_createMissing->isChecked();
    o.dryRun = dryRun;
    o.fileName = QFileInfo(m_path).fileName();
    // Names the sheets this run leaves out. With sheets A, B and C, A shown and B alike, that is C
    // when the box is ticked, and B and C when it is not.
    QStringList left = m_sheetNames;
    left.removeAll(m_sheet.name);
    if (m_allSheets->isChecked()) {
        for (const Import::SheetToRead& s : m_alike)
            left.removeAll(s.sheet.name);
    }
    o.otherSheets = left;
    return o;
}

// Takes the box's text, since a typed name need not be in the list. Empty means that the exam
// comes from the sheet's own column. The exam box must exist, so callers test m_exam first.
QString ImportWindow::examName() const
{
    const QString typed = m_exam->currentText().trimmed();
    return typed == kFromExamColumn ? QString() : typed;
}

// Makes sure that what is imported is what the user saw. True only when the box still names the
// file read, it can be read, and its cells equal those in the preview. In the other cases the
// window is brought up to date or cleared, and the user has to press the button again.
bool ImportWindow::readAgain()
{
    const QString path = m_file->text().trimmed();
    // m_path is empty after a failed read, so a path typed then also counts as another file.
    if (path != m_path) {
        // Another file named since the preview: it is read and shown first.
        if (readFile())
            ShowMessage(QStringLiteral("已读取文件框中的“%1”。请看过预览，再按一次。").arg(QFileInfo(path).fileName()),
                        MessageStyle::Information);
        return false;
    }
    Import::ReadSheet read;
    {
        WaitCursor wait;
        // Names the sheet shown, so the same sheet is compared even if it is not the file's first.
        read = Import::ReadFile(path, m_sheet.name);
    }
    if (!read.ok()) {
        forgetFile(QStringLiteral("“%1”不能读取，没有预览。").arg(QFileInfo(path).fileName()));
        ShowMessage(read.error, MessageStyle::Information);
        return false;
    }
    if (!Import::SameCells(read.sheet, m_sheet)) {
        readFile(m_sheet.name);
        ShowMessage(
            QStringLiteral("“%1”在读取之后改过了，已重新读取。请看过预览，再按一次。").arg(QFileInfo(path).fileName()),
            MessageStyle::Information);
        return false;
    }
    return true;
}

// Checks or imports what the preview shows. The questions to the user come first, and each of them
// can end the run before anything is started. Only then are the options taken, because the answers
// may tick the box for new names or supply a paper.
void ImportWindow::run(bool dryRun)
{
    if (!m_mapping.ok() || !readAgain())
        return;
    // A new exam's name typed: made with the import when the user agrees.
    if (m_exam && !examName().isEmpty() && m_exam->findText(examName()) < 0 && !m_createMissing->isChecked()) {
        if (ShowMessage(QStringLiteral("还没有名为“%1”的考试。要在导入时新建这个考试吗？").arg(examName()),
                        MessageStyle::QuestionYesNo)
            != MessageAnswer::Yes)
            return;
        // The tick carries the answer: options() passes it on, and the next run with this exam
        // does not ask again.
        m_createMissing->setChecked(true);
    }
    // Marks per question need a paper: without one anywhere, the user fills it in first.
    if (kind() == Import::Kind::Items && !m_paper && !proposedPaper() && !fillInPaper())
        return;
    const QString file = QFileInfo(m_path).fileName();
    const Import::Options chosen = options(dryRun);
    // The sheet shown comes first; each of the alike sheets brings its own mapping.
    QList<Import::SheetToRead> sheets { { m_sheet, m_mapping } };
    if (m_allSheets->isChecked())
        sheets += m_alike;
    const ChangeContext context = WindowChange(QStringLiteral("导入 ") + file);
    // The rows are checked and written on a thread and a connection of their own, so that the
    // windows stay usable and the status bar can show how far it got and stop it; the sheet and
    // its mapping stay as they are meanwhile.
    auto progress
        = std::make_shared<Progress>((dryRun ? QStringLiteral("检查 ") : QStringLiteral("导入 ")) + file, true);
    std::optional<Import::Report> report;
    // A DbError leaves this starting value in place, so the tests below look at `ran` as well
    // before they call the work stopped.
    BackgroundWork::Outcome outcome = BackgroundWork::Outcome::Stopped;
    // The user can go on working meanwhile, so the controls that would change the sheet or
    // mapping, or start a second run, are held until the work has ended.
    const QList<QWidget*> held { m_read, m_browse, m_sheetBox, m_preview, m_check, m_import, m_saveReport, m_template };
    for (QWidget* w : held)
        w->setEnabled(false);
    const bool ran = GuardDb(dryRun ? QStringLiteral("检查导入") : QStringLiteral("导入"), [&] {
        outcome = BackgroundWork::run(
            progress, [&] { report = Import::Run(CurrentDb(), sheets, chosen, context, progress.get()); },
            CurrentDb().Location());
    });
    // This enables the button for saving the report as well; showReport() then sets it by whether
    // there is a report.
    for (QWidget* w : held)
        w->setEnabled(true);
    // A report is kept only from work that ran to its end. After a stop or a failure the old one
    // goes too, so it cannot pass for the result of this run.
    m_report = ran && outcome == BackgroundWork::Outcome::Done ? report : std::nullopt;
    showReport();
    if (ran && outcome == BackgroundWork::Outcome::Stopped) {
        ShowMessage(
            QStringLiteral("已停止%1，数据库没有改动。").arg(dryRun ? QStringLiteral("检查") : QStringLiteral("导入")),
            MessageStyle::Information);
        return;
    }
    // A check ends with its report in the window; the messages below are for a real import.
    if (!m_report || dryRun)
        return;
    // The short notice takes only the first line of the summary; the message after it shows all of
    // it.
    BackgroundWork::tell(QStringLiteral("%1：%2").arg(file, m_report->summary().section(u'\n', 0, 0)));
    ShowMessage(m_report->summary(), MessageStyle::Information);
    if (m_report->ok())
        GuardDb(QString(), [this] { fillChoices(); }); // exams or classes it created
}

// Draws the summary and the list of problems from m_report, and must be called after each change
// to it. Without a report the list is emptied, and a hint is shown if a sheet is ready to import.
void ImportWindow::showReport()
{
    m_saveReport->setEnabled(m_report.has_value());
    m_problems->setRowCount(0);
    if (!m_report) {
        m_summary->setText(m_mapping.ok() ? QStringLiteral("按“只检查”先看看结果（不写入数据库），或直接按“导入”。"
                                                           "一行不能导入，就什么都不导入。")
                                          : QString());
        return;
    }
    m_summary->setText(m_report->summary());
    // Problems of several sheets say which sheet each is in.
    const bool sheets = m_report->sheetsRead.size() > 1;
    QStringList headings { QStringLiteral("行"), QStringLiteral("列"), QStringLiteral("列名"), QStringLiteral("类别"),
                           QStringLiteral("说明") };
    if (sheets)
        headings.prepend(QStringLiteral("工作表"));
    // Set each time, since the table has five columns for one sheet and six when the sheet's name
    // goes in front.
    m_problems->setColumnCount(int(headings.size()));
    m_problems->setHorizontalHeaderLabels(headings);
    m_problems->setRowCount(int(m_report->problems.size()));
    for (int i = 0; i < m_report->problems.size(); ++i) {
        const Import::Problem& p = m_report->problems[i];
        // Rows and columns of problems count from 1; anything lower means that the problem has no
        // single place, and the cell stays empty.
        QStringList cells { p.row > 0 ? QString::number(p.row) : QString(),
                            p.column > 0 ? Import::Report::ColumnLetters(p.column) : QString(), p.heading,
                            Import::Report::SeverityName(p.severity), p.message };
        if (sheets)
            cells.prepend(p.sheet);
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Problems of other severities keep the table's normal background.
            if (p.severity == Import::Problem::Severity::Refused)
                item->setBackground(kRefusedColour);
            else if (p.severity == Import::Problem::Severity::Warning)
                item->setBackground(kWarningColour);
            m_problems->setItem(i, c, item);
        }
    }
    m_problems->resizeColumnsToContents();
    // The message is the last column, index 4 or, with the sheet's name in front, 5; it takes the
    // width that is left.
    m_problems->horizontalHeader()->setSectionResizeMode(int(headings.size()) - 1, QHeaderView::Stretch);
}

// Goes by m_kind, so the marks window writes the same template whichever shape is chosen.
void ImportWindow::saveTemplate()
{
    const QString name
        = m_kind == Import::Kind::Marks ? QStringLiteral("成绩导入模板.xlsx") : QStringLiteral("学生信息导入模板.xlsx");
    const QString path = AskSaveFileName(this, QStringLiteral("导出导入模板"), FileNameOf(name),
                                         QStringLiteral("Excel 工作簿 (*.xlsx)"));
    if (path.isEmpty())
        return;
    GuardDb(QStringLiteral("导出导入模板"), [&] {
        // Failure to write the file comes back as text, empty on success, while a DbError goes to
        // GuardDb(); the two are shown in different ways.
        const QString error = Import::WriteTemplate(CurrentDb(), m_kind, path);
        ShowMessage(error.isEmpty() ? QStringLiteral("模板已保存到 %1。第一行是导入能读的列名：请照着填好，再导入。")
                                          .arg(QDir::toNativeSeparators(path))
                                    : error,
                    MessageStyle::Information);
    });
}

// Offers a name made from the imported file's, without its last extension: "marks.xlsx" gives
// "marks-导入报告.csv". Without a report there is nothing to save.
void ImportWindow::saveReport()
{
    if (!m_report)
        return;
    const QString path
        = AskSaveFileName(this, QStringLiteral("保存报告"),
                          FileNameOf(QFileInfo(m_path).completeBaseName() + QStringLiteral("-导入报告.csv")),
                          QStringLiteral("CSV 文件 (*.csv)"));
    if (path.isEmpty())
        return;
    // An empty text means that the report was written.
    if (const QString error = m_report->saveCsv(path); !error.isEmpty())
        ShowMessage(error, MessageStyle::Information);
    else
        ShowMessage(QStringLiteral("报告已保存到 %1。").arg(QDir::toNativeSeparators(path)), MessageStyle::Information);
}
