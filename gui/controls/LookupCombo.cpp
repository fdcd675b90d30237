// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/controls/LookupCombo.h"
#include "core/data/Database.h"

#include "core/app/Session.h"
#include "gui/controls/KeyEvents.h"
#include "gui/controls/Messages.h"
#include "gui/controls/Twips.h"
#include "gui/controls/WindowGuards.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

// Wraps an editable combo and turns its events into signals whose listeners can swallow a key or
// put another character in its place. The event filter feeds this class: a press raises KeyDown,
// then KeyPress if it types something, and a true result stops the event before the combo sees it.
// Focus events keep `inside` up to date, so that GotFocus and LostFocus come in pairs, and leaving
// ends in the question about an unknown text. Each new showing reloads the entries and empties the
// field.
class LookupCombo::Private
{
public:
    LookupCombo* q;
    QComboBox* combo = nullptr;
    NameListService::List list = NameListService::List::Year;
    // True while the question is on screen, so that a focus change it causes cannot ask a second
    // time.
    bool asking = false;
    bool offersEmpty = false;
    bool inside = false; // the field has the focus (also while its window is in the background)

    // Leaving the field: a text that no entry contains (the entries joined, each followed by
    // "|", searched as one text) is offered for adding.
    void left()
    {
        // With the entries 一班 and 二班 the joined text is "一班|二班|". A part such as 班 counts as
        // known, and so does an empty field, so neither is asked about.
        QString all;
        for (int i = 0; i < combo->count(); ++i)
            all += combo->itemText(i) + QLatin1Char('|');
        if (all.contains(combo->currentText()) || asking)
            return;
        asking = true;
        const MessageAnswer answer
            = ShowMessage(QStringLiteral("输入数据在数据库中不存在 是否要加入?"), MessageStyle::QuestionYesNo);
        asking = false;
        if (answer == MessageAnswer::Yes)
            emit q->NoDataOpenForm();
    }

    bool keyPress(QKeyEvent* e)
    {
        int code = KeyEvents::keyCode(e);
        int shift = KeyEvents::shiftState(e->modifiers());
        // The numbers go out by reference: a listener that sets the code to 0 swallows the key,
        // and KeyPress is then not raised.
        emit q->KeyDown(code, shift);
        if (code == 0)
            return true;
        const int typed = KeyEvents::typedCharacter(e);
        // Arrows, function keys and Tab go on to the combo, which handles them as usual.
        if (typed == 0)
            return false;
        int kept = typed;
        emit q->KeyPress(kept);
        if (kept == KeyEvents::Enter) {
            KeyEvents::postTab();
            return true; // Enter adds nothing to the list and never reaches a default button
        }
        if (kept == 0)
            return true;
        // The original press must be stopped here, or the typed character would appear beside its
        // replacement.
        if (kept != typed) {
            KeyEvents::typeCharacter(combo->lineEdit(), kept);
            return true;
        }
        return false;
    }
};

LookupCombo::LookupCombo(QWidget* parent)
    : QWidget(parent)
    , d(new Private { this })
{
    d->combo = new QComboBox(this);
    d->combo->setObjectName(QStringLiteral("Combo1"));
    d->combo->setEditable(true);
    // Without this Qt would add the typed text to the list on Enter.
    d->combo->setInsertPolicy(QComboBox::NoInsert);
    d->combo->installEventFilter(this);
    // Keys and focus reach the combo, which is its line edit's focus proxy, but a double click in
    // the text lands on the line edit. So both are watched.
    d->combo->lineEdit()->installEventFilter(this);
    setFocusProxy(d->combo);
    // Qt emits activated only for a choice the user makes, so refilling the list raises no Click.
    connect(d->combo, &QComboBox::activated, this, [this] { emit Click(); });
    setFixedHeight(TwipsToPixelsY(300, this));
    // No layout holds the combo; resizeEvent repeats this to keep it filling the control.
    d->combo->setGeometry(0, 0, width(), height());
}

LookupCombo::~LookupCombo()
{
    // Private is not a QObject, so no parent deletes it. The combo is a child widget and goes with
    // this one.
    delete d;
}

NameListService::List LookupCombo::list() const
{
    return d->list;
}

void LookupCombo::setList(NameListService::List list)
{
    d->list = list;
}

bool LookupCombo::Enabled() const
{
    // Asks about the combo's own state only: a disabled window around the control does not make
    // this false.
    return d->combo->isEnabledTo(this);
}

void LookupCombo::setEnabledState(bool on)
{
    d->combo->setEnabled(on);
}

QString LookupCombo::Text() const
{
    return d->combo->currentText();
}

void LookupCombo::setText(const QString& text)
{
    d->combo->setEditText(text);
}

void LookupCombo::DataShow()
{
    // Nobody logged in yet: there is no list to show (and no database to ask).
    if (session().CurrentUserName.isEmpty())
        return;
    GuardDb(QStringLiteral("读取下拉列表"), [this] {
        // Read before the clearing, so that a read that throws leaves the old entries in place.
        const QStringList entries = NameListService::entries(CurrentDb(), d->list);
        d->combo->clear();
        if (d->offersEmpty)
            d->combo->addItem(QString());
        d->combo->addItems(entries);
        // Qt makes the first item added to an empty combo the current one. This takes that back,
        // and a text set before the showing is gone as well.
        d->combo->setCurrentIndex(-1);
        d->combo->setEditText(QString());
    });
}

void LookupCombo::setOffersEmpty(bool offers)
{
    d->offersEmpty = offers;
}

QComboBox* LookupCombo::comboBox() const
{
    return d->combo;
}

QSize LookupCombo::sizeHint() const
{
    return { d->combo->sizeHint().width(), TwipsToPixelsY(300, this) };
}

QSize LookupCombo::minimumSizeHint() const
{
    return { d->combo->minimumSizeHint().width(), TwipsToPixelsY(300, this) };
}

void LookupCombo::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Showing again after the window system restored the window is not a new showing.
    if (!event->spontaneous())
        DataShow();
}

void LookupCombo::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    d->combo->setGeometry(0, 0, width(), height());
}

bool LookupCombo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == d->combo) {
        switch (event->type()) {
        case QEvent::KeyPress:
            return d->keyPress(static_cast<QKeyEvent*>(event));
        case QEvent::KeyRelease: {
            auto* k = static_cast<QKeyEvent*>(event);
            int code = KeyEvents::keyCode(k);
            int shift = KeyEvents::shiftState(k->modifiers());
            emit KeyUp(code, shift);
            return code == 0;
        }
        case QEvent::FocusIn:
            // Coming back from the drop-down list or another program finds `inside` still true and
            // raises no second GotFocus.
            if (!d->inside) {
                d->inside = true;
                emit GotFocus();
            }
            break;
        case QEvent::FocusOut: {
            const auto r = static_cast<QFocusEvent*>(event)->reason();
            // The drop-down list opening, or another program taking over, is not leaving.
            if (r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason || !d->inside)
                break;
            // Cleared before the signal and the question, so that a further FocusOut while they
            // run is not taken for another leaving.
            d->inside = false;
            emit LostFocus();
            // A field that lost the focus because it was hidden asks nothing, though LostFocus has
            // been raised.
            if (isVisible())
                d->left();
            break;
        }
        default:
            break;
        }
    } else if (watched == d->combo->lineEdit() && event->type() == QEvent::MouseButtonDblClick) {
        emit DblClick();
    }
    return QWidget::eventFilter(watched, event);
}
