// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>

class QWidget;

// The fields of a window that may not be left empty, which the window keeps as a member and
// checks before it saves or searches.
//
// The check examines the TextField controls and plain text boxes (line edits that are not part
// of another control, and multi-line text boxes) among the required fields, in the window's tab
// order, the order in which Tab visits them (creation order unless the window called
// setTabOrder): the first whose text is exactly empty gets the message "必填项,不允许为空!" and
// the focus, and the check returns false. Other controls (combo boxes, date boxes) may be marked
// required but never hold the check up.
class RequiredFields
{
public:
    // `window` is the window whose tab order the check follows; the fields are its descendants.
    explicit RequiredFields(QWidget* window);

    void add(QWidget* field);
    bool contains(const QWidget* field) const;

    bool check() const;

private:
    QWidget* m_window;
    // Descendants of the window, which outlive this member of it; only compared, never used.
    QList<const QWidget*> m_fields;
};
