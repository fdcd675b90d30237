// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/import/PaperSheet.h"

#include "core/import/CellValues.h"
#include "core/papers/AnswerKey.h"
#include "core/papers/QuestionNumber.h"

#include <QHash>

namespace Import {

namespace {

// Reads a paper's questions from two sheet layouts: ReadPaperSheet takes one row per question,
// PaperFromSheet one column per question with describing rows below the heading. Both send their
// cells through readValue, which fills one property of an item or refuses the cell, and finish
// each question with settleKind. A refused cell does not stop the reading, so one pass can report
// several problems.
const QHash<QString, PaperRow>& paperRowNames()
{
    static const QHash<QString, PaperRow> names {
        { QStringLiteral("满分"), PaperRow::Full },      { QStringLiteral("分值"), PaperRow::Full },
        { QStringLiteral("题目满分"), PaperRow::Full },  { QStringLiteral("题型"), PaperRow::Kind },
        { QStringLiteral("题目类型"), PaperRow::Kind },  { QStringLiteral("答案"), PaperRow::Key },
        { QStringLiteral("标准答案"), PaperRow::Key },   { QStringLiteral("参考答案"), PaperRow::Key },
        { QStringLiteral("正确答案"), PaperRow::Key },   { QStringLiteral("知识点"), PaperRow::Point },
        { QStringLiteral("部分分"), PaperRow::Partial }, { QStringLiteral("少选得分"), PaperRow::Partial },
        { QStringLiteral("选项数"), PaperRow::Options },
    };
    return names;
}

// Reads one value of a question: 满分, 题型, 答案, 知识点, 部分分 or 选项数. Refuses the cell when it
// cannot be read; `refuse` gets the message.
template <typename Refuse>
void readValue(Papers::PaperItem& item, PaperRow what, const SheetCell& cell, bool& kindGiven, const Refuse& refuse)
{
    // An empty cell leaves the item as it was and is not refused. Callers that need a value, as
    // both do for 满分, have to check for it themselves.
    const QString text = TextOf(cell);
    if (text.isEmpty())
        return;
    const MarkValue number = MarkOf(cell);
    switch (what) {
    case PaperRow::Full:
        if (number.kind != MarkValue::Kind::Number || !(number.value > 0))
            refuse(QStringLiteral("满分“%1”应是大于 0 的数。").arg(text));
        else
            item.full = number.value;
        return;
    case PaperRow::Partial:
        if (number.kind != MarkValue::Kind::Number || number.value < 0)
            refuse(QStringLiteral("部分分“%1”应是不小于 0 的数。").arg(text));
        else
            item.partial = number.value;
        return;
    case PaperRow::Options:
        if (number.kind != MarkValue::Kind::Number || number.value != int(number.value) || number.value < 1
            || number.value > 26)
            refuse(QStringLiteral("选项数“%1”应是 1 到 26 之间的整数。").arg(text));
        else
            item.options = int(number.value);
        return;
    case PaperRow::Kind:
        if (const std::optional<Papers::ItemKind> kind = Papers::KindFromText(text)) {
            item.kind = *kind;
            // Set only once the text was understood. After an empty or refused 题型 it stays as it
            // was, and settleKind may still choose the kind from the answer.
            kindGiven = true;
        } else {
            refuse(QStringLiteral("题型“%1”应是“客观题”或“主观题”。").arg(text));
        }
        return;
    case PaperRow::Key:
        if (const std::optional<QString> letters = AnswerKey::Letters(text))
            item.key = *letters;
        else
            refuse(QStringLiteral("答案“%1”应是选项的字母（如 B 或 ACD）。").arg(text));
        return;
    case PaperRow::Point:
        item.point = text;
        return;
    }
}

// Must run after all values of the question are read, because the key decides: without a 题型, a
// question with the key "B" becomes Objective and one with no key Subjective. A kind that was
// given is kept even if it disagrees with the key.
void settleKind(Papers::PaperItem& item, bool kindGiven)
{
    if (!kindGiven)
        item.kind = item.key.isEmpty() ? Papers::ItemKind::Subjective : Papers::ItemKind::Objective;
}

} // namespace

Papers::Paper ReadPaperSheet(const Sheet& sheet, Report& report)
{
    Papers::Paper paper;
    // The heading row: the first with 题号 and 满分.
    int headingRow = -1;
    QHash<QString, int> columns; // normalised heading → column
    // Keys are compared with normalised headings, so "满分（分）" is found as 满分. The values are the
    // names under which the columns are looked up below.
    static const QHash<QString, QString> synonyms {
        { QStringLiteral("题号"), QStringLiteral("题号") },     { QStringLiteral("题目"), QStringLiteral("题号") },
        { QStringLiteral("小题"), QStringLiteral("题号") },     { QStringLiteral("满分"), QStringLiteral("满分") },
        { QStringLiteral("分值"), QStringLiteral("满分") },     { QStringLiteral("题型"), QStringLiteral("题型") },
        { QStringLiteral("题目类型"), QStringLiteral("题型") }, { QStringLiteral("答案"), QStringLiteral("答案") },
        { QStringLiteral("标准答案"), QStringLiteral("答案") }, { QStringLiteral("参考答案"), QStringLiteral("答案") },
        { QStringLiteral("知识点"), QStringLiteral("知识点") }, { QStringLiteral("部分分"), QStringLiteral("部分分") },
        { QStringLiteral("选项数"), QStringLiteral("选项数") },
    };
    // The second condition ends the search at the first row that qualifies; later rows are not
    // compared with it.
    for (int r = 0; r < std::min(sheet.rowCount(), SheetMapping::kHeadingSearchRows) && headingRow < 0; ++r) {
        QHash<QString, int> found;
        for (int c = 0; c < sheet.rows[r].size(); ++c) {
            const QString name = synonyms.value(SheetMapping::NormaliseHeading(sheet.rows[r][c].text));
            // The first column wins when two headings mean the same: with 题号 in column 0 and 小题 in
            // column 2, column 0 is read.
            if (!name.isEmpty() && !found.contains(name))
                found.insert(name, c);
        }
        if (found.contains(QStringLiteral("题号")) && found.contains(QStringLiteral("满分"))) {
            headingRow = r;
            columns = found;
        }
    }
    if (headingRow < 0) {
        report.failure = QStringLiteral("试卷表的前 %1 行里找不到标题行（要有“题号”和“满分”两列）。")
                             .arg(SheetMapping::kHeadingSearchRows);
        return paper;
    }
    // The order here is the order in which a row's cells are read, and so the order of their
    // refusals. 题号 is missing because it is read on its own.
    static const QList<QPair<QString, PaperRow>> values {
        { QStringLiteral("满分"), PaperRow::Full },      { QStringLiteral("题型"), PaperRow::Kind },
        { QStringLiteral("答案"), PaperRow::Key },       { QStringLiteral("知识点"), PaperRow::Point },
        { QStringLiteral("部分分"), PaperRow::Partial }, { QStringLiteral("选项数"), PaperRow::Options },
    };
    const int numberColumn = columns.value(QStringLiteral("题号"));
    for (int r = headingRow + 1; r < sheet.rowCount(); ++r) {
        const QString number = TextOf(sheet.cell(r, numberColumn));
        // Only recognised columns count, so a row with nothing but a remark in some other column
        // is skipped. A row with a 满分 but no 题号 is not blank and gets refused below.
        bool blank = number.isEmpty();
        for (const auto& [name, what] : values)
            blank = blank && (!columns.contains(name) || TextOf(sheet.cell(r, columns.value(name))).isEmpty());
        if (blank)
            continue;
        Papers::PaperItem item;
        item.number = number;
        // The item is kept without its number so that the rest of the row is still checked. Rows
        // and columns are counted from 0 here and from 1 in the report, hence the + 1.
        if (number.isEmpty())
            report.refuse(r + 1, numberColumn + 1, QStringLiteral("题号"), QStringLiteral("没有题号。"));
        bool kindGiven = false;
        for (const auto& [name, what] : values) {
            if (!columns.contains(name))
                continue;
            const int c = columns.value(name);
            readValue(item, what, sheet.cell(r, c), kindGiven,
                      [&](const QString& message) { report.refuse(r + 1, c + 1, name, message); });
        }
        const int fullColumn = columns.value(QStringLiteral("满分"));
        // Tests for empty text only, since readValue passes over empty cells in silence. A cell
        // with unusable text has already been refused there and gets no second message.
        if (TextOf(sheet.cell(r, fullColumn)).isEmpty())
            report.refuse(r + 1, fullColumn + 1, QStringLiteral("满分"), QStringLiteral("没有满分。"));
        settleKind(item, kindGiven);
        paper.items << item;
    }
    // The paper as a whole is checked only while the report is ok, because a refused cell leaves
    // its item incomplete and could cause a misleading second complaint.
    if (report.ok()) {
        if (const QString problem = paper.problem(); !problem.isEmpty())
            report.failure = QStringLiteral("试卷表：") + problem;
    }
    return paper;
}

std::optional<PaperRow> PaperRowOf(const Sheet& sheet, const SheetMapping& mapping, int row)
{
    // Column 0 comes last, so a label in an identifying column is preferred. Fields that are not
    // mapped give -1 and are skipped.
    QList<int> columns { mapping.columnOf(Field::StudentNo), mapping.columnOf(Field::ExamNo),
                         mapping.columnOf(Field::Name), 0 };
    for (int c : std::as_const(columns)) {
        if (c < 0)
            continue;
        const auto it = paperRowNames().constFind(SheetMapping::NormaliseHeading(sheet.cell(row, c).text));
        if (it != paperRowNames().cend())
            return *it;
    }
    return std::nullopt;
}

std::optional<Papers::Paper> PaperFromSheet(const Sheet& sheet, const SheetMapping& mapping, Report& report)
{
    const QList<MappedColumn> questions = mapping.questionColumns();
    Papers::Paper paper;
    // One item per question column, in sheet order. From here on paper.items[j], questions[j] and
    // kindGiven[j] belong to the same column.
    for (const MappedColumn& c : questions)
        paper.items << Papers::PaperItem {
            0, QuestionNumber::Printed(c.question), 0, Papers::ItemKind::Subjective, {}, {}, 0, {}
        };
    // Kept per question across the whole loop, because 题型 and 答案 stand in different rows and may
    // come in either order; the kinds can be settled only after the last row.
    QList<bool> kindGiven(questions.size(), false);
    bool described = false;
    for (int r = mapping.headingRow() + 1; r < sheet.rowCount(); ++r) {
        const std::optional<PaperRow> what = PaperRowOf(sheet, mapping, r);
        if (!what)
            continue;
        // Only a 满分 row makes the sheet describe a paper. With 答案 rows alone the result is
        // nothing, though cells refused in those rows stay in the report.
        described = described || *what == PaperRow::Full;
        for (int j = 0; j < questions.size(); ++j) {
            const MappedColumn& c = questions[j];
            bool given = kindGiven[j];
            readValue(paper.items[j], *what, sheet.cell(r, c.index), given,
                      [&](const QString& message) { report.refuse(r + 1, c.index + 1, c.heading, message); });
            kindGiven[j] = given;
        }
    }
    if (!described)
        return std::nullopt;
    for (int j = 0; j < questions.size(); ++j) {
        settleKind(paper.items[j], kindGiven[j]);
        // Row 0 is passed because the complaint concerns the column and no single row. A 满分 cell
        // that was refused also leaves the value unset, so such a question is reported both there
        // and here.
        if (paper.items[j].full <= 0)
            report.refuse(0, questions[j].index + 1, questions[j].heading,
                          QStringLiteral("“满分”行里没有这道题的满分。"));
    }
    return paper;
}

} // namespace Import
