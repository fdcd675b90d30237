// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFont>
#include <QVariantMap>
#include <QWidget>

class QLineEdit;

// The single-line text field of the data windows: an inner QLineEdit "txtText1" that fills
// the control, with a focus colour, select-all on focus, Enter as a move to the next field
// and an optional digits-only mode. A host marks it required in its RequiredFields.
class TextField : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE setText USER true)
    Q_PROPERTY(int isStyle READ isStyle WRITE setIsStyle)
    Q_PROPERTY(QColor isColorGetFocus READ isColorGetFocus WRITE setIsColorGetFocus)
    Q_PROPERTY(bool isChangeColorGetFocus READ isChangeColorGetFocus WRITE setIsChangeColorGetFocus)
    Q_PROPERTY(bool isNumber READ isNumber WRITE setIsNumber)
public:
    explicit TextField(QWidget* parent = nullptr);
    ~TextField() override;

    // 0: Enter moves on; 1: select all on focus; 2: both; other: neither.
    int isStyle() const;
    void setIsStyle(int style);
    QColor isColorGetFocus() const; // default RGB(236, 231, 222)
    void setIsColorGetFocus(const QColor& c);
    bool isChangeColorGetFocus() const; // default true
    void setIsChangeColorGetFocus(bool on);
    bool isNumber() const; // default false
    void setIsNumber(bool on);
    // What the field is for (年龄, 成绩…): the refusal of a character that is no digit names it.
    QString fieldName() const;
    void setFieldName(const QString& name);

    // Passed through to the inner box.
    QString Text() const;
    void setText(const QString& text);
    QColor BackColor() const;
    void setBackColor(const QColor& c);
    QColor ForeColor() const;
    void setForeColor(const QColor& c);
    bool Enabled() const;
    void setEnabledState(bool on);
    QFont Font() const;
    void setFontValue(const QFont& f);
    int Appearance() const; // 0 flat, 1 three-dimensional
    void setAppearance(int a);
    int Alignment() const; // 0 left, 1 right, 2 centred
    void setAlignment(int a);

    QLineEdit* lineEdit() const;

    // The control's saved settings under their keys ("BackColor", "ForeColor", "Enabled",
    // "Font", "Appearance", "Alignment", "Text", "isStyle", "isColorGetFocus", "IsNumber",
    // "isChangeColorGetFocus"); a key missing from `saved` takes its default ("Text1" for
    // Text, the system window colours, the host's font...).
    void ReadProperties(const QVariantMap& saved);
    QVariantMap WriteProperties() const;

    // The system colour for window backgrounds, which the box returns to when it loses the focus.
    static QColor SystemWindowColor();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

signals:
    // Arguments passed by reference may be changed by the host (a key press set to 0 is
    // cancelled). Raised in this order for Enter: EnterClick, then KeyPress; the queued move
    // to the next field happens after both.
    void Click();
    void DblClick();
    void KeyDown(int& keyCode, int& shift);
    void KeyPress(int& keyAscii);
    void KeyUp(int& keyCode, int& shift);
    void MouseDown(int& button, int& shift, float& x, float& y);
    void MouseMove(int& button, int& shift, float& x, float& y);
    void MouseUp(int& button, int& shift, float& x, float& y);
    void EnterClick();
    // The host window's own focus events, as for any control.
    void GotFocus();
    void LostFocus();

private:
    class Private;
    Private* d;
};
