// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/masterdata/StudentSearchWindow.h"

#include "core/data/Database.h"
#include "core/services/StudentSearch.h"
#include "gui/controls/ChildWindowHost.h"
#include "gui/controls/ClassCombos.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/GridRowCount.h"
#include "gui/controls/MdiWindows.h"
#include "gui/controls/Messages.h"
#include "gui/controls/TextField.h"
#include "gui/controls/Twips.h"
#include "gui/controls/WindowGuards.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

constexpr int kDesignWidth = 11745;
constexpr int kDesignHeight = 6210;
// The row of controls at the top; its buttons stand a little taller than the boxes.
constexpr int kTop = 120;
constexpr int kRowHeight = 300;
constexpr int kButtonTop = 105;
constexpr int kButtonHeight = 330;
const QString kDoingSearch = QStringLiteral("查找学生");
const QString kRecordsWindow = QStringLiteral("frmStudent");

QPushButton* addButton(QWidget* parent, const QString& name, const QString& caption, int left, int width)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    PlaceTwips(b, left, kButtonTop, width, kButtonHeight);
    return b;
}

} // namespace

StudentSearchWindow::StudentSearchWindow(QWidget* parent)
    : MdiChild(parent)
{
    setObjectName(QStringLiteral("frmFind"));
    setWindowTitle(QStringLiteral("学生信息查找"));

    PlaceLabelBeside(this, QStringLiteral("信息"), 120, kTop)->setObjectName(QStringLiteral("lbl"));
    m_text = new TextField(this);
    m_text->setObjectName(QStringLiteral("UsrText1"));
    m_required.add(m_text);
    m_text->setText(QString());
    PlaceTwips(m_text, 600, kTop, 1800, kRowHeight);

    m_class = new QComboBox(this);
    m_class->setObjectName(QStringLiteral("ComClass"));
    m_class->setEditable(true);
    m_class->setInsertPolicy(QComboBox::NoInsert);
    PlaceTwips(m_class, 2520, kTop, 1800, kRowHeight);

    m_filter = addButton(this, QStringLiteral("isButton1"), QStringLiteral("筛选"), 4440, 795);

    auto* group = new QButtonGroup(this);
    const QString captions[] = { QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("年龄") };
    const int lefts[] = { 5400, 6240, 7080 };
    QRadioButton* options[3];
    for (int i = 0; i < 3; ++i) {
        options[i] = new QRadioButton(captions[i], this);
        options[i]->setObjectName(QStringLiteral("OptOp(%1)").arg(i));
        PlaceTwips(options[i], lefts[i], kTop, 800, kRowHeight);
        group->addButton(options[i], i);
    }
    m_byNumber = options[0];
    m_byName = options[1];
    m_byAge = options[2];
    m_byNumber->setChecked(true);

    m_find = addButton(this, QStringLiteral("cmdFind"), QStringLiteral("查找"), 8040, 795);
    m_all = addButton(this, QStringLiteral("cmdAll"), QStringLiteral("全部"), 8955, 795);
    m_trend = addButton(this, QStringLiteral("cmdTrend"), QStringLiteral("成绩走势"), 9870, 1095);

    const QString hint = QStringLiteral("双击显示学生对应信息");
    PlaceLabel(this, hint, 120, 540)->setObjectName(QStringLiteral("Label1"));

    m_dg = new DataGrid(this);
    m_dg->setObjectName(QStringLiteral("dg"));
    m_dg->setToolTip(hint);
    // The window has no resize rule: the grid keeps its designed place and size.
    PlaceTwips(m_dg, 120, 840, 9495, 5415);
    // The students found come in no meaningful order: a click on a heading sorts them.
    m_dg->setSortable(true);
    // How many were found, on the hint's line at the grid's right edge.
    auto* count = new GridRowCount(m_dg, this);
    count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PlaceTwips(count, 6615, 540, 3000, 270);

    connect(m_filter, &QPushButton::clicked, this, &StudentSearchWindow::onFilter);
    connect(m_find, &QPushButton::clicked, this, &StudentSearchWindow::onFind);
    connect(m_all, &QPushButton::clicked, this, [this] { loadAll(); });
    // The trend of the student of the current row.
    connect(m_trend, &QPushButton::clicked, this, [this] {
        if (const std::optional<QString> number = m_dg->ColumnText(1))
            ShowChildWindow(this, QStringLiteral("frmStudentTrend"), *number);
    });
    connect(m_dg, &DataGrid::RowColChange, this, &StudentSearchWindow::onRowChange);
    connect(m_dg, &DataGrid::DblClick, this, &StudentSearchWindow::onDoubleClick);

    ResizeTwips(this, kDesignWidth, kDesignHeight);
}

StudentSearchWindow::~StudentSearchWindow()
{
    if (m_rs)
        m_rs->Close();
}

bool StudentSearchWindow::Load()
{
    bool loaded = false;
    GuardDb(QStringLiteral("读取学生信息"), [this, &loaded] {
        FillClassComboWithAll(m_class);
        FillMdiClient(this);
        ListViewLoadData();
        loaded = true;
    });
    return loaded;
}

void StudentSearchWindow::loadAll()
{
    // "全部" runs the whole load again; the search text and the option keep their values.
    GuardDb(QStringLiteral("读取学生信息"), [this] {
        FillClassComboWithAll(m_class);
        FillMdiClient(this);
        ListViewLoadData();
    });
}

void StudentSearchWindow::ListViewLoadData(RecordSetPtr rows)
{
    if (!rows)
        rows = StudentSearch::all(CurrentDb());
    const RecordSetPtr previous = m_rs;
    m_rs = rows;
    // The grid placing itself on the first row of a new list is not the user's choice of a
    // student: only rows the user moves to are handed over.
    m_binding = true;
    m_dg->setRecordSet(m_rs);
    m_binding = false;
    if (previous)
        previous->Close();
}

std::optional<QString> StudentSearchWindow::classChosen() const
{
    const QString text = m_class->currentText();
    if (text == AllClassesChoice())
        return std::nullopt;
    return text;
}

void StudentSearchWindow::search(StudentSearch::By by)
{
    GuardDb(kDoingSearch, [&] {
        RecordSetPtr rows;
        // The text is used as typed, not trimmed.
        const ServiceResult result = StudentSearch::find(CurrentDb(), { classChosen(), by, m_text->Text() }, &rows);
        if (!result.ok()) {
            ShowMessage(result.message(), MessageStyle::Information);
            m_text->setFocus();
            return;
        }
        ListViewLoadData(rows);
    });
}

void StudentSearchWindow::onFilter()
{
    search(StudentSearch::By::ClassOnly);
}

void StudentSearchWindow::onFind()
{
    if (!m_required.check())
        return;
    search(m_byAge->isChecked()        ? StudentSearch::By::Age
               : m_byName->isChecked() ? StudentSearch::By::Name
                                       : StudentSearch::By::Number);
}

void StudentSearchWindow::handOver(const QString& number)
{
    if (ChildWindowHost* host = ChildWindowHost::of(this))
        host->setOpeningItem(kRecordsWindow, number);
}

void StudentSearchWindow::onRowChange()
{
    if (m_binding)
        return;
    if (const std::optional<QString> number = m_dg->ColumnText(1))
        handOver(*number);
}

void StudentSearchWindow::onDoubleClick()
{
    // Each step that has nothing to work on (an empty grid, no current row) is skipped.
    m_text->setFocus();
    const std::optional<QString> number = m_dg->ColumnText(1);
    if (number) {
        m_text->setText(*number);
        handOver(*number);
    }
    // The records window shows the student double-clicked, also when it is open already.
    ShowChildWindow(this, kRecordsWindow, number ? QVariant(*number) : QVariant());
}
