// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPlainTextEdit>

// A multi-line text box whose text separates its lines by CR LF, as the result notes do: what
// a note puts in comes back unchanged, and lines the user types read the same way.
class NoteBox : public QPlainTextEdit
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE setText USER true)
public:
    explicit NoteBox(QWidget* parent = nullptr);

    QString Text() const;
    void setText(const QString& text);
};
