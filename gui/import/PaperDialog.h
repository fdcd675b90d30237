// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/papers/Paper.h"

#include <QDialog>

class QTableWidget;

// 试卷: the questions of a paper as a sheet of marks per question heads them, each with its 满分,
// 题型, 答案 and 知识点 to fill in (a paper already known fills them first). OK only when every
// question has a 满分 above 0 and every 答案 is letters; what is wrong is said in a message.
class PaperDialog : public QDialog
{
    Q_OBJECT
public:
    PaperDialog(const Papers::Paper& paper, QWidget* parent = nullptr);

    // The paper as filled in; valid after the dialog was accepted.
    const Papers::Paper& paper() const { return m_paper; }

    void accept() override;

private:
    QTableWidget* m_table;
    Papers::Paper m_paper;
};
