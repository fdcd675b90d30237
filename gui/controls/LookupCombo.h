// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/services/NameListService.h"

#include <QWidget>

class QComboBox;

// The look-up combo: an editable QComboBox "Combo1" whose list holds the names of one name list
// (NameListService::entries), read again each time the control is shown, and only while
// somebody is logged in. Leaving it with a text that no entry contains asks whether to add it
// and raises NoDataOpenForm on Yes.
class LookupCombo : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE setText USER true)
public:
    explicit LookupCombo(QWidget* parent = nullptr);
    ~LookupCombo() override;

    NameListService::List list() const; // default: the grades
    void setList(NameListService::List list);
    bool Enabled() const;
    void setEnabledState(bool on);
    QString Text() const;
    void setText(const QString& text);
    // Reloads the list's names; a failing read is reported, not thrown.
    void DataShow();
    // An empty entry first in the list, for a choice that may be left open (a filter's "any").
    void setOffersEmpty(bool offers);

    QComboBox* comboBox() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void Click();
    void DblClick();
    void KeyDown(int& keyCode, int& shift);
    void KeyPress(int& keyAscii);
    void KeyUp(int& keyCode, int& shift);
    void NoDataOpenForm();
    void GotFocus();
    void LostFocus();

private:
    class Private;
    Private* d;
};
