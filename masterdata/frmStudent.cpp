#include "frmStudent.h"

#include "ClassCombos.h"
#include "DataGrid.h"
#include "DbError.h"
#include "ExportToExcel.h"
#include "Format.h"
#include "Helpers.h"
#include "MdiWindows.h"
#include "Messages.h"
#include "Permissions.h"
#include "Placement.h"
#include "RequiredFields.h"
#include "Session.h"
#include "Twips.h"
#include "UsrText.h"
#include "WindowGuards.h"
#include "clsCurrentDb.h"
#include "usrBar.h"
#include "usrCombo.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <cmath>

namespace {

constexpr int kDesignWidth = 11295;
constexpr int kDesignHeight = 5415;
constexpr int kGridLeft = 120;
constexpr int kGridRightMargin = 500;
constexpr int kGridBottomMargin = 1000;
constexpr int kRowHeight = 300;

// A date picker cannot be empty; its lowest date stands for "no date of birth", shown blank,
// so that a student stored without one is not given one by a later save.
const QDate kNoDate(1900, 1, 1);

const QString kDoingSave = QStringLiteral("保存学员信息");

UsrText* addText(QWidget* frame, const QString& name, bool digitsOnly, int left, int top, int width)
{
    auto* t = new UsrText(frame);
    t->setObjectName(name);
    t->setProperty("Tag", QStringLiteral("1"));
    t->setIsNumber(digitsOnly);
    t->setText(QString());
    PlaceTwips(t, left, top, width, kRowHeight);
    return t;
}

QComboBox* addCombo(QWidget* frame, const QString& name, int left, int top, int width)
{
    auto* c = new QComboBox(frame);
    c->setObjectName(name);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    PlaceTwips(c, left, top, width, kRowHeight);
    return c;
}

// The age as the number column stores it: a whole number when it is one.
QVariant ageValue(const QString& text, bool* ok)
{
    const double v = text.toDouble(ok);
    if (!*ok || !std::isfinite(v)) {
        *ok = false;
        return {};
    }
    if (v == std::floor(v) && std::abs(v) < 1e15)
        return QVariant(qint64(v));
    return QVariant(v);
}

} // namespace

frmStudent::frmStudent(QWidget* parent)
    : MdiChild(parent)
{
    setObjectName(QStringLiteral("frmStudent"));
    setWindowTitle(QStringLiteral("学员信息录入"));

    // Two columns of four inputs; creation order is the tab order and the order in which the
    // required-field check looks at them.
    m_baseFrame = new QGroupBox(QStringLiteral("基本信息"), this);
    m_baseFrame->setObjectName(QStringLiteral("frabaseInfo"));
    PlaceTwips(m_baseFrame, 120, 0, 7215, 1935);
    const int labelL = 150, inputL = 1050, labelR = 3650, inputR = 4560, inputW = 2400;
    const int rows[] = { 330, 720, 1110, 1500 };

    PlaceLabel(m_baseFrame, QStringLiteral("学号"), labelL, rows[0] + 45);
    m_number = addText(m_baseFrame, QStringLiteral("UsrText1"), true, inputL, rows[0], inputW);
    PlaceLabel(m_baseFrame, QStringLiteral("所在班级"), labelR, rows[0] + 45);
    m_class = addCombo(m_baseFrame, QStringLiteral("ComClass"), inputR, rows[0], inputW);
    m_class->setProperty("Tag", QStringLiteral("1"));

    PlaceLabel(m_baseFrame, QStringLiteral("所在年级"), labelL, rows[1] + 45);
    m_year = new usrCombo(m_baseFrame);
    m_year->setObjectName(QStringLiteral("ComYear"));
    m_year->setDataSource(QStringLiteral("Select 年级名称  from tblYear"));
    PlaceTwips(m_year, inputL, rows[1], inputW, kRowHeight);
    PlaceLabel(m_baseFrame, QStringLiteral("姓  名"), labelR, rows[1] + 45);
    m_name = addText(m_baseFrame, QStringLiteral("UsrText5"), false, inputR, rows[1], inputW);

    PlaceLabel(m_baseFrame, QStringLiteral("年 龄"), labelL, rows[2] + 45);
    m_age = addText(m_baseFrame, QStringLiteral("UsrText2"), true, inputL, rows[2], inputW);
    PlaceLabel(m_baseFrame, QStringLiteral("性  别"), labelR, rows[2] + 45);
    m_sex = addCombo(m_baseFrame, QStringLiteral("usrCombo4"), inputR, rows[2], inputW);
    m_sex->addItems({ QStringLiteral("男"), QStringLiteral("女") });
    m_sex->setEditText(QStringLiteral("男"));

    PlaceLabel(m_baseFrame, QStringLiteral("民  族"), labelL, rows[3] + 45);
    m_nation = addText(m_baseFrame, QStringLiteral("UsrText7"), false, inputL, rows[3], inputW);
    PlaceLabel(m_baseFrame, QStringLiteral("联系电话"), labelR, rows[3] + 45);
    m_phone = addText(m_baseFrame, QStringLiteral("UsrText3"), true, inputR, rows[3], inputW);

    m_otherFrame = new QGroupBox(QStringLiteral("其  它"), this);
    m_otherFrame->setObjectName(QStringLiteral("fracomInfo"));
    PlaceTwips(m_otherFrame, 7455, 0, 3720, 1935);
    const int otherInputL = 1150, otherInputW = 2400;
    PlaceLabel(m_otherFrame, QStringLiteral("家庭地址"), 150, rows[0] + 45);
    m_address = addText(m_otherFrame, QStringLiteral("UsrText10"), false, otherInputL, rows[0], otherInputW);
    PlaceLabel(m_otherFrame, QStringLiteral("出生年月日"), 150, rows[1] + 45);
    m_birth = new QDateEdit(m_otherFrame);
    m_birth->setObjectName(QStringLiteral("DTPicker1"));
    m_birth->setProperty("Tag", QStringLiteral("1"));
    m_birth->setCalendarPopup(true);
    m_birth->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_birth->setMinimumDate(kNoDate);
    m_birth->setSpecialValueText(QStringLiteral(" "));
    m_birth->setDate(QDate::currentDate());
    PlaceTwips(m_birth, otherInputL, rows[1], otherInputW, kRowHeight);
    PlaceLabel(m_otherFrame, QStringLiteral("籍贯"), 150, rows[2] + 45);
    m_native = addText(m_otherFrame, QStringLiteral("UsrText4"), false, otherInputL, rows[2], otherInputW);

    m_print = new QPushButton(QStringLiteral("打印明细"), this);
    m_print->setObjectName(QStringLiteral("isButton2"));
    PlaceTwips(m_print, 120, 2040, 1095, 330);

    m_bar = new usrBar(this);
    m_bar->setObjectName(QStringLiteral("usrBar1"));
    PlaceTwips(m_bar, 1335, 2055);

    m_dg = new DataGrid(this);
    m_dg->setObjectName(QStringLiteral("dg"));
    PlaceTwips(m_dg, kGridLeft, 2400, kDesignWidth - kGridRightMargin, kDesignHeight - 2400 - kGridBottomMargin);

    connect(m_print, &QPushButton::clicked, this, [this] { ExportToExcel(m_dg->recordSet()); });
    connect(m_bar, &usrBar::AddNew, this, &frmStudent::onAddNew);
    connect(m_bar, &usrBar::Cancel, this, &frmStudent::onCancel);
    connect(m_bar, &usrBar::Edit, this, &frmStudent::onEdit);
    connect(m_bar, &usrBar::DelData, this, &frmStudent::onDelData);
    connect(m_bar, &usrBar::Save, this, &frmStudent::onSave);
    connect(m_dg, &DataGrid::RowColChange, this,
            [this] { GuardDb(QStringLiteral("读取学员信息"), [this] { LoadData(); }); });
    // The grid only shows and picks rows: whatever is typed into it is discarded.
    connect(m_dg, &DataGrid::KeyPress, this, [](int& keyAscii) { keyAscii = 0; });

    resize(TwipsToPixelsX(kDesignWidth, this), TwipsToPixelsY(kDesignHeight, this));
}

bool frmStudent::Load()
{
    if (!CheckPermission(Gate::RecordWindows))
        return false;
    FillMdiClient(this);
    const bool opened = GuardDb(QStringLiteral("读取学员信息"), [this] {
        // The number the search window left is used once.
        const QString selected = session().SelectedStudentNo;
        if (!selected.isEmpty())
            m_rs = CurrentDb().OpenRecordset(QStringLiteral("SELECT * FROM tblStudent WHERE 学号 = ?"), { selected });
        else
            m_rs = CurrentDb().OpenRecordset(QStringLiteral("SELECT * FROM tblStudent"));
        session().SelectedStudentNo.clear();
    });
    if (!opened)
        return false;
    m_dg->setRecordSet(m_rs);
    ApplyTitleBanner();
    return true;
}

void frmStudent::Activate()
{
    GuardDb(QStringLiteral("读取班级"), [this] {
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

void frmStudent::LoadData()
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
    m_class->setEditText(classId.isNull()
                             ? QString()
                             : DefaultText(LookupValue(QStringLiteral("tblClass"), QStringLiteral("班级名称"),
                                                       { { QStringLiteral("ID"), classId } })));
    const QVariant yearId = m_rs->Fields(QStringLiteral("YearID"));
    m_year->setText(yearId.isNull() ? QString()
                                    : DefaultText(LookupValue(QStringLiteral("tblYear"), QStringLiteral("年级名称"),
                                                              { { QStringLiteral("ID"), yearId } })));
}

void frmStudent::ClearData()
{
    for (UsrText* t : { m_number, m_name, m_age, m_phone, m_address, m_nation, m_native })
        t->setText(QString());
    m_sex->setEditText(QString());
    m_class->setEditText(QString());
    // The picker shows the date only; a time of day would keep it from ever equalling the
    // "no date" value again.
    m_birth->setDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
}

QVariant frmStudent::birthDate() const
{
    const QDate d = m_birth->date();
    return d == kNoDate ? QVariant() : QVariant(d);
}

void frmStudent::setBirthDate(const QVariant& date)
{
    const QDate d = date.toDate();
    m_birth->setDateTime(QDateTime(date.isNull() || !d.isValid() ? kNoDate : d, QTime(0, 0)));
}

void frmStudent::resizeEvent(QResizeEvent* event)
{
    MdiChild::resizeEvent(event);
    FitBelowToolbar(m_dg, this, m_bar, kGridLeft);
}

void frmStudent::onAddNew()
{
    ClearData();
    m_newRecord = true;
    m_dg->setEnabled(true);
}

void frmStudent::onCancel()
{
    // Cancelling ends a pending addition: a later edit changes the row it edits, never
    // appends one.
    m_newRecord = false;
    m_dg->setEnabled(true);
}

void frmStudent::onEdit()
{
    // The row being edited stays the current one until the save or the cancel.
    m_dg->setEnabled(false);
}

void frmStudent::onDelData()
{
    const std::optional<QString> name = m_dg->ColumnText(2);
    if (!name || !m_rs)
        return;
    if (m_bar->DelInfo(QStringLiteral("名称:") + *name))
        GuardDb(QStringLiteral("删除学员信息"), [this] { m_rs->Delete(); });
}

void frmStudent::onSave()
{
    const int state = m_bar->CurrentSate();
    if (!CheckRequiredFields(this)) {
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

void frmStudent::refuseDuplicateNumber(const QString& number)
{
    ShowMessage(QStringLiteral("库中已经存在 ") + number + QStringLiteral(" 学号的信息! 无法保存..."),
                MsgStyle::Information);
    m_number->setFocus();
}

bool frmStudent::checkAndSave(int state)
{
    if (LookupValue(QStringLiteral("tblClass"), QStringLiteral("ID"),
                    { { QStringLiteral("班级名称"), m_class->currentText() } })
            .isNull()) {
        ShowMessage(QStringLiteral("您选择的班级信息错误,请确认"), MsgStyle::Information);
        return false;
    }
    bool ageOk = false;
    ageValue(m_age->Text(), &ageOk);
    if (!ageOk) {
        ShowMessage(QStringLiteral("您输入的年龄不是数字,请确认"), MsgStyle::Information);
        m_age->setFocus();
        return false;
    }
    const bool adding = m_newRecord || state == 1;
    if (!adding && (!m_rs || m_rs->AbsolutePosition() < 0)) {
        ShowMessage(QStringLiteral("请先在表格中选择要修改的学员!"), MsgStyle::Information);
        return false;
    }

    // Whatever row the number belongs to, it must not be another student's: an addition
    // checks every row, an edit every row but the one it changes (so keeping the number
    // passes, and a number changed to another student's is refused).
    const QString number = m_number->Text();
    const QVariant other = adding
        ? CurrentDb().Scalar(QStringLiteral("SELECT ID FROM tblStudent WHERE 学号 = ?"), { number })
        : CurrentDb().Scalar(QStringLiteral("SELECT ID FROM tblStudent WHERE 学号 = ? AND ID <> ?"),
                             { number, m_rs->Fields(QStringLiteral("ID")) });
    if (!other.isNull()) {
        refuseDuplicateNumber(number);
        return false;
    }

    try {
        SaveData();
    } catch (const DbError& e) {
        m_rs->CancelUpdate();
        // Another computer stored the number in the meantime: the unique index refused it.
        if (e.kind() == DbError::Kind::Constraint)
            refuseDuplicateNumber(number);
        else
            ShowDbError(e, kDoingSave);
        return false;
    }
    return true;
}

void frmStudent::SaveData()
{
    // Read every input first: appending the row moves the grid, which refills the inputs.
    bool ageOk = false;
    const QList<QPair<QString, QVariant>> values {
        { QStringLiteral("学号"), m_number->Text() },     { QStringLiteral("名字"), m_name->Text() },
        { QStringLiteral("性别"), m_sex->currentText() }, { QStringLiteral("年龄"), ageValue(m_age->Text(), &ageOk) },
        { QStringLiteral("联系电话"), m_phone->Text() },  { QStringLiteral("家庭地址"), m_address->Text() },
        { QStringLiteral("民族"), m_nation->Text() },     { QStringLiteral("籍贯"), m_native->Text() },
        { QStringLiteral("出生年月日"), birthDate() },
    };
    const QVariant classId = LookupValue(QStringLiteral("tblClass"), QStringLiteral("ID"),
                                         { { QStringLiteral("班级名称"), m_class->currentText() } });
    const QVariant yearId = LookupValue(QStringLiteral("tblYear"), QStringLiteral("ID"),
                                        { { QStringLiteral("年级名称"), m_year->Text() } });

    if (m_newRecord)
        m_rs->AddNew();
    for (const auto& [column, value] : values)
        m_rs->setField(column, value);
    // A name that is not in its table leaves the key as it was (empty in a new row).
    if (!classId.isNull())
        m_rs->setField(QStringLiteral("ClassID"), classId);
    if (!yearId.isNull())
        m_rs->setField(QStringLiteral("YearID"), yearId);
    m_rs->Update();
}
