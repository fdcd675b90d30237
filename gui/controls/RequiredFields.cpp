// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/controls/RequiredFields.h"

#include "gui/controls/Messages.h"
#include "gui/controls/TextField.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <optional>

namespace {

// A line edit that belongs to another control (a TextField, an editable combo, a spin or date
// box) is that control's business, not a text box of the window.
bool isPlainLineEdit(const QLineEdit* edit)
{
    const QWidget* parent = edit->parentWidget();
    return !(qobject_cast<const TextField*>(parent) || qobject_cast<const QComboBox*>(parent)
             || qobject_cast<const QAbstractSpinBox*>(parent));
}

// The text of a control that the required-field check examines; nothing for other controls.
std::optional<QString> requiredFieldText(QWidget* w)
{
    if (auto* u = qobject_cast<TextField*>(w))
        return u->Text();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return isPlainLineEdit(e) ? std::optional<QString>(e->text()) : std::nullopt;
    if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        return p->toPlainText();
    if (auto* t = qobject_cast<QTextEdit*>(w))
        return t->toPlainText();
    return std::nullopt;
}

} // namespace

RequiredFields::RequiredFields(QWidget* window)
    : m_window(window)
{
}

void RequiredFields::add(QWidget* field)
{
    if (field && !contains(field))
        m_fields << field;
}

bool RequiredFields::contains(const QWidget* field) const
{
    return m_fields.contains(field);
}

bool RequiredFields::check() const
{
    // The focus chain holds every widget of the top-level window in tab order; the window's
    // own controls are its descendants in that ring.
    for (QWidget* w = m_window->nextInFocusChain(); w && w != m_window; w = w->nextInFocusChain()) {
        if (!m_window->isAncestorOf(w) || !contains(w))
            continue;
        const std::optional<QString> text = requiredFieldText(w);
        if (text && text->isEmpty()) {
            ShowMessage(QStringLiteral("必填项,不允许为空!"), MessageStyle::Information);
            w->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    return true;
}
