// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/scores/NoteBox.h"

// Holds LF line ends inside the editor and converts at the edges: setText() turns CR LF into LF,
// and Text() reverses it.
NoteBox::NoteBox(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setLineWrapMode(QPlainTextEdit::NoWrap);
}

QString NoteBox::Text() const
{
    return toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

void NoteBox::setText(const QString& text)
{
    setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}
