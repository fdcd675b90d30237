// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/masterdata/StudentRecordsWindow.h"

#include "core/app/Permissions.h"
#include "core/base/Format.h"
#include "core/data/Database.h"
#include "core/data/NameLists.h"
#include "core/data/RecordEdit.h"
#include "core/services/FieldLimits.h"
#include "core/services/NameListService.h"
#include "core/services/StudentSearch.h"
#include "core/services/StudentService.h"
#include "gui/controls/ChildWindowHost.h"
#include "gui/controls/ClassCombos.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/ExportToExcel.h"
#include "gui/controls/GridFilterBox.h"
#include "gui/controls/LookupCombo.h"
#include "gui/controls/MdiWindows.h"
#include "gui/controls/Messages.h"
#include "gui/controls/RecordToolbar.h"
#include "gui/controls/TextField.h"
#include "gui/controls/Twips.h"
#include "gui/controls/WindowGuards.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kDesignWidth = 11295;
constexpr int kDesignHeight = 5415;
constexpr int kGridLeft = 120;
constexpr int kRowHeight = 300;

// A date picker cannot be empty; its lowest date stands for "no date of birth", shown blank,
// so that a student stored without one is not given one by a later save.
const QDate kNoDate(1900, 1, 1);

const QString kDoingSave = QStringLiteral("保存学生信息");

TextField* addText(QWidget* frame, const QString& name, bool digitsOnly, int maxLength, int left, int top, int width)
{
    auto* t = new TextField(frame);
    t->setObjectName(name);
    t->setIsNumber(digitsOnly);
    t->lineEdit()->setMaxLength(maxLength);
    t->setText(QString());
    PlaceTwips(t, left, top, width, kRowHeight);
    return t;
}

QComboBox* addCombo(QWidget* frame, const QString& name, int maxLength, int left, int top, int width)
{
    auto* c = new QComboBox(frame);
    c->setObjectName(name);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->lineEdit()->setMaxLength(maxLength);
    PlaceTwips(c, left, top, width, kRowHeight);
    return c;
}

} // namespace

StudentRecordsWindow::StudentRecordsWindow(QWidget* parent)
    : MdiChild(parent)
{
    setObjectName(QStringLiteral("frmStudent"));
    setWindowTitle(QStringLiteral("学生信息录入"));

    // Two columns of four inputs; creation order is the tab order and the order in which the
    // required-field check looks at them.
    m_baseFrame = new QGroupBox(QStringLiteral("基本信息"), this);
    m_baseFrame->setObjectName(QStringLiteral("frabaseInfo"));
    PlaceTwips(m_baseFrame, 120, 0, 7215, 1935);
    const int labelL = 150, inputL = 1050, labelR = 3650, inputR = 4560, inputW = 2400;
    const int rows[] = { 330, 720, 1110, 1500 };

    PlaceLabelBeside(m_baseFrame, QStringLiteral("学号"), labelL, rows[0]);
    m_number = addText(m_baseFrame, QStringLiteral("UsrText1"), true, FieldLimits::StudentNo, inputL, rows[0], inputW);
    m_number->setFieldName(QStringLiteral("学号"));
    PlaceLabelBeside(m_baseFrame, QStringLiteral("所在班级"), labelR, rows[0]);
    m_class = addCombo(m_baseFrame, QStringLiteral("ComClass"), FieldLimits::Name, inputR, rows[0], inputW);

    PlaceLabelBeside(m_baseFrame, QStringLiteral("所在年级"), labelL, rows[1]);
    m_year = new LookupCombo(m_baseFrame);
    m_year->setObjectName(QStringLiteral("ComYear"));
    m_year->setList(NameListService::List::Year);
    if (QLineEdit* typed = m_year->comboBox()->lineEdit())
        typed->setMaxLength(FieldLimits::Name);
    PlaceTwips(m_year, inputL, rows[1], inputW, kRowHeight);
    PlaceLabelBeside(m_baseFrame, QStringLiteral("姓  名"), labelR, rows[1]);
    m_name = addText(m_baseFrame, QStringLiteral("UsrText5"), false, FieldLimits::Name, inputR, rows[1], inputW);

    PlaceLabelBeside(m_baseFrame, QStringLiteral("年 龄"), labelL, rows[2]);
    m_age = addText(m_baseFrame, QStringLiteral("UsrText2"), true, FieldLimits::Short, inputL, rows[2], inputW);
    m_age->setFieldName(QStringLiteral("年龄"));
    PlaceLabelBeside(m_baseFrame, QStringLiteral("性  别"), labelR, rows[2]);
    m_sex = addCombo(m_baseFrame, QStringLiteral("usrCombo4"), FieldLimits::Short, inputR, rows[2], inputW);
    m_sex->addItems({ QStringLiteral("男"), QStringLiteral("女") });
    m_sex->setEditText(QStringLiteral("男"));

    PlaceLabelBeside(m_baseFrame, QStringLiteral("民  族"), labelL, rows[3]);
    m_nation = addText(m_baseFrame, QStringLiteral("UsrText7"), false, FieldLimits::Name, inputL, rows[3], inputW);
    PlaceLabelBeside(m_baseFrame, QStringLiteral("联系电话"), labelR, rows[3]);
    m_phone = addText(m_baseFrame, QStringLiteral("UsrText3"), true, FieldLimits::Phone, inputR, rows[3], inputW);
    m_phone->setFieldName(QStringLiteral("联系电话"));

    m_otherFrame = new QGroupBox(QStringLiteral("其  它"), this);
    m_otherFrame->setObjectName(QStringLiteral("fracomInfo"));
    PlaceTwips(m_otherFrame, 7455, 0, 3720, 1935);
    const int otherInputL = 1150, otherInputW = 2400;
    PlaceLabelBeside(m_otherFrame, QStringLiteral("家庭地址"), 150, rows[0]);
    m_address = addText(m_otherFrame, QStringLiteral("UsrText10"), false, FieldLimits::FreeText, otherInputL, rows[0],
                        otherInputW);
    PlaceLabelBeside(m_otherFrame, QStringLiteral("出生年月日"), 150, rows[1]);
    m_birth = new QDateEdit(m_otherFrame);
    m_birth->setObjectName(QStringLiteral("DTPicker1"));
    m_birth->setCalendarPopup(true);
    m_birth->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_birth->setMinimumDate(kNoDate);
    m_birth->setSpecialValueText(QStringLiteral(" "));
    m_birth->setDate(QDate::currentDate());
    PlaceTwips(m_birth, otherInputL, rows[1], otherInputW, kRowHeight);
    PlaceLabelBeside(m_otherFrame, QStringLiteral("籍贯"), 150, rows[2]);
    m_native = addText(m_otherFrame, QStringLiteral("UsrText4"), false, FieldLimits::Name, otherInputL, rows[2],
                       otherInputW);

    m_print = new QPushButton(QStringLiteral("打印明细"), this);
    m_print->setObjectName(QStringLiteral("isButton2"));
    PlaceTwips(m_print, 120, 2040, 1095, 330);

    m_bar = new RecordToolbar(this);
    m_bar->setObjectName(QStringLiteral("usrBar1"));
    PlaceTwips(m_bar, 1335, 2055);

    m_trend = new QPushButton(QStringLiteral("成绩走势"), this);
    m_trend->setObjectName(QStringLiteral("cmdTrend"));
    // At the right, as far in from the window's edge as 打印明细 is at the left.
    PlaceTwips(m_trend, 10080, 2040, 1095, 330);

    m_dg = new DataGrid(this);
    m_dg->setObjectName(QStringLiteral("dg"));
    // The order of the students carries no meaning: a click on a heading sorts them.
    m_dg->setSortable(true);
    // The class and grade keys are shown as their names, and found by them.
    RecordSetModel* model = m_dg->recordSetModel();
    model->setDisplayOverride(QStringLiteral("ClassID"),
                              [names = m_classNames](const QVariant& id) { return names->value(id.toLongLong()); });
    model->setHeading(QStringLiteral("ClassID"), QStringLiteral("班级"));
    model->setDisplayOverride(QStringLiteral("YearID"),
                              [names = m_gradeNames](const QVariant& id) { return names->value(id.toLongLong()); });
    model->setHeading(QStringLiteral("YearID"), QStringLiteral("年级"));
    m_filterBox = new GridFilterBox(m_dg, QStringLiteral("学号、姓名、班级、年级、电话、地址等"), this);
    // The filter box takes the top of the grid's designed place, the grid the rest of it.
    PlaceTwips(m_filterBox, kGridLeft, 2400);
    m_filterBox->adjustSize();
    PlaceTwips(m_dg, kGridLeft, 2400, 10795, 2015);
    const int filterHeight = m_filterBox->height();
    m_dg->setGeometry(m_dg->x(), m_dg->y() + filterHeight, m_dg->width(), m_dg->height() - filterHeight);

    connect(m_print, &QPushButton::clicked, this, [this] { ExportGrid(m_dg, QStringLiteral("学生信息")); });
    // The trend of the student the grid shows as current.
    connect(m_trend, &QPushButton::clicked, this, [this] {
        if (const std::optional<QString> number = m_dg->ColumnText(1))
            ShowChildWindow(this, QStringLiteral("frmStudentTrend"), *number);
    });
    connect(m_bar, &RecordToolbar::AddNew, this, &StudentRecordsWindow::onAddNew);
    connect(m_bar, &RecordToolbar::Cancel, this, &StudentRecordsWindow::onCancel);
    connect(m_bar, &RecordToolbar::Edit, this, &StudentRecordsWindow::onEdit);
    connect(m_bar, &RecordToolbar::DelData, this, &StudentRecordsWindow::onDelData);
    connect(m_bar, &RecordToolbar::Save, this, &StudentRecordsWindow::onSave);
    connect(m_dg, &DataGrid::RowColChange, this,
            [this] { GuardDb(QStringLiteral("读取学生信息"), [this] { LoadData(); }); });
    // The grid only shows and picks rows: whatever is typed into it is discarded.
    connect(m_dg, &DataGrid::KeyPress, this, [](int& keyAscii) { keyAscii = 0; });

    ResizeTwips(this, kDesignWidth, kDesignHeight);
}

bool StudentRecordsWindow::Load()
{
    if (!CheckPermission(Gate::RecordWindows))
        return false;
    FillMdiClient(this);
    const bool opened = GuardDb(QStringLiteral("读取学生信息"), [this] {
        // The number the search window left serves this one opening.
        ChildWindowHost* host = ChildWindowHost::of(this);
        const QString selected = host ? host->openingItem(objectName()).toString() : QString();
        m_rs = selected.isEmpty() ? StudentSearch::all(CurrentDb()) : StudentSearch::withNumber(CurrentDb(), selected);
        if (host)
            host->setOpeningItem(objectName(), {});
    });
    if (!opened)
        return false;
    if (!GuardDb(QStringLiteral("读取班级"), [this] { readKeyNames(); }))
        return false;
    m_dg->setRecordSet(m_rs);
    ApplyTitleBanner();
    return true;
}

void StudentRecordsWindow::ShowItem(const QVariant& studentNo)
{
    if (m_bar->CurrentSate() != 0) {
        ShowMessage(QStringLiteral("正在新增或修改学生信息，请先保存或取消，再显示其他学生。"),
                    MessageStyle::Information);
        return;
    }
    GuardDb(QStringLiteral("读取学生信息"), [&] {
        const RecordSetPtr previous = m_rs;
        m_rs = StudentSearch::withNumber(CurrentDb(), studentNo.toString());
        m_dg->setRecordSet(m_rs);
        if (previous && previous != m_rs)
            previous->Close();
        LoadData();
    });
}

void StudentRecordsWindow::Activate()
{
    GuardDb(QStringLiteral("读取班级"), [this] {
        // Classes and grades may have been renamed in their own windows meanwhile.
        readKeyNames();
        // While a student is being added or edited the inputs hold unsaved typing: the class
        // list is refreshed around it and the row is not copied over it.
        if (m_bar->CurrentSate() != 0) {
            const QString typed = m_class->currentText();
            FillClassCombo(m_class);
            m_class->setEditText(typed);
            return;
        }
        FillClassCombo(m_class);
        LoadData();
    });
}

void StudentRecordsWindow::LoadData()
{
    if (m_bar->CurrentSate() == 2 && m_newRecord)
        return;
    if (!m_rs || m_rs->State() == 0 || m_rs->RecordCount() == 0 || m_rs->AbsolutePosition() < 0)
        return;
    auto text = [this](const char16_t* column) { return DefaultText(m_rs->Fields(QString::fromUtf16(column))); };
    m_number->setText(text(u"学号"));
    m_name->setText(text(u"名字"));
    m_sex->setEditText(text(u"性别"));
    m_age->setText(text(u"年龄"));
    m_phone->setText(text(u"联系电话"));
    m_address->setText(text(u"家庭地址"));
    m_nation->setText(text(u"民族"));
    m_native->setText(text(u"籍贯"));
    setBirthDate(m_rs->Fields(QStringLiteral("出生年月日")));

    // A student without a class or grade key shows an empty name there.
    const QVariant classId = m_rs->Fields(QStringLiteral("ClassID"));
    m_class->setEditText(
        classId.isNull() ? QString() : NameLists::nameOf(CurrentDb(), NameLists::List::Class, classId.toLongLong()));
    const QVariant yearId = m_rs->Fields(QStringLiteral("YearID"));
    m_year->setText(yearId.isNull() ? QString()
                                    : NameLists::nameOf(CurrentDb(), NameLists::List::Year, yearId.toLongLong()));
}

void StudentRecordsWindow::ClearData()
{
    for (TextField* t : { m_number, m_name, m_age, m_phone, m_address, m_nation, m_native })
        t->setText(QString());
    m_sex->setEditText(QString());
    m_class->setEditText(QString());
    // No date of birth until one is chosen: a student saved without one gets none.
    setBirthDate({});
}

QVariant StudentRecordsWindow::birthDate() const
{
    const QDate d = m_birth->date();
    return d == kNoDate ? QVariant() : QVariant(d);
}

void StudentRecordsWindow::setBirthDate(const QVariant& date)
{
    const QDate d = date.toDate();
    m_birth->setDateTime(QDateTime(date.isNull() || !d.isValid() ? kNoDate : d, QTime(0, 0)));
}

void StudentRecordsWindow::resizeEvent(QResizeEvent* event)
{
    MdiChild::resizeEvent(event);
    // The filter box stands where the grid began, the grid right below it.
    m_filterBox->move(TwipsToPixelsX(kGridLeft, this), m_bar->y() + m_bar->height());
    FitBelowToolbar(m_dg, this, m_filterBox, kGridLeft);
}

void StudentRecordsWindow::readKeyNames()
{
    *m_classNames = NameListService::namesById(CurrentDb(), NameListService::List::Class);
    *m_gradeNames = NameListService::namesById(CurrentDb(), NameListService::List::Year);
    m_dg->viewport()->update();
}

void StudentRecordsWindow::onAddNew()
{
    ClearData();
    m_newRecord = true;
    m_dg->setEnabled(true);
}

void StudentRecordsWindow::onCancel()
{
    // Cancelling ends a pending addition: a later edit changes the row it edits, never
    // appends one.
    m_newRecord = false;
    m_dg->setEnabled(true);
}

void StudentRecordsWindow::onEdit()
{
    // The row being edited stays the current one until the save or the cancel.
    m_dg->setEnabled(false);
}

void StudentRecordsWindow::onDelData()
{
    const std::optional<QString> name = m_dg->ColumnText(2);
    if (!name || !m_rs)
        return;
    GuardDb(QStringLiteral("删除学生信息"), [&] {
        const QVariant id = m_rs->Fields(QStringLiteral("ID"));
        // The marks of a student are seen only with the student: they go with it, also those
        // recorded on another computer while the question stands open.
        ServiceResult result = StudentService::checkRemove(CurrentDb(), id.toLongLong());
        if (result.ok()) {
            const QString detail = result.count() > 0
                ? QStringLiteral("该学生的 %1 条成绩也将一起删除。").arg(result.count())
                : QString();
            if (!m_bar->DelInfo(QStringLiteral("名称:") + *name, detail))
                return;
            result = StudentService::remove(CurrentDb(), id.toLongLong(), WindowChange(QStringLiteral("学生信息录入")));
        }
        if (!result.ok())
            ShowMessage(result.message(), MessageStyle::Information);
        RecordEdit::resync(m_rs, id);
    });
}

void StudentRecordsWindow::onSave()
{
    const int state = m_bar->CurrentSate();
    // Which fields a student must have is the service's one rule (学号, 姓名, 年级, 班级), said
    // in one message before anything is looked up.
    if (const ServiceResult required = StudentService::checkRequired(inputs()); !required.ok()) {
        showRefusal(required);
        m_bar->SaveStatic(false);
        return;
    }
    bool saved = false;
    GuardDb(kDoingSave, [&] { saved = checkAndSave(state); });
    // The toolbar goes back to browsing only once the student is stored.
    m_bar->SaveStatic(saved);
    if (saved) {
        m_newRecord = false;
        m_dg->setEnabled(true);
    }
}

void StudentRecordsWindow::showRefusal(const ServiceResult& refusal)
{
    ShowMessage(refusal.message(), MessageStyle::Information);
    const QHash<QString, QWidget*> inputs {
        { QStringLiteral("学号"), m_number },    { QStringLiteral("名字"), m_name },
        { QStringLiteral("性别"), m_sex },       { QStringLiteral("年龄"), m_age },
        { QStringLiteral("联系电话"), m_phone }, { QStringLiteral("家庭地址"), m_address },
        { QStringLiteral("民族"), m_nation },    { QStringLiteral("籍贯"), m_native },
        { QStringLiteral("ClassID"), m_class },  { QStringLiteral("YearID"), m_year },
    };
    if (QWidget* input = inputs.value(refusal.field()))
        input->setFocus();
}

bool StudentRecordsWindow::checkAndSave(int state)
{
    const bool adding = m_newRecord || state == 1;
    if (!adding && (!m_rs || m_rs->AbsolutePosition() < 0)) {
        ShowMessage(QStringLiteral("请先在表格中选择要修改的学生!"), MessageStyle::Information);
        return false;
    }
    return SaveData(adding);
}

StudentRecord StudentRecordsWindow::inputs() const
{
    StudentRecord s;
    s.number = m_number->Text();
    s.name = m_name->Text();
    s.sex = m_sex->currentText();
    s.age = m_age->Text();
    s.phone = m_phone->Text();
    s.address = m_address->Text();
    s.nation = m_nation->Text();
    s.nativePlace = m_native->Text();
    s.birthDate = birthDate();
    s.className = m_class->currentText();
    s.gradeName = m_year->Text();
    return s;
}

bool StudentRecordsWindow::SaveData(bool adding)
{
    // The service checks the class, the age and the number, and writes, in one transaction: no
    // other computer can store the number or delete the class in between.
    const QVariant id = adding ? QVariant() : m_rs->Fields(QStringLiteral("ID"));
    const ServiceResult result = adding ? StudentService::add(CurrentDb(), inputs())
                                        : StudentService::update(CurrentDb(), id.toLongLong(), inputs());
    if (result.ok()) {
        // A new student is appended as the current row, whose values the inputs then show.
        RecordEdit::resync(m_rs, result.key());
        return true;
    }
    showRefusal(result);
    if (result.refusal() != ServiceResult::Refusal::RowGone)
        return false;
    // Deleted on another computer: nothing left to edit.
    RecordEdit::resync(m_rs, id);
    return true;
}
