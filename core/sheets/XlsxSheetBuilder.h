// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/sheets/NumberFormat.h"
#include "core/sheets/Sheet.h"
#include "core/sheets/XlsxRichText.h"

#include <QXmlStreamReader>

// Builds the rows of a sheet from the tokens of its worksheet part, cell by cell: positions
// (given or implied), the kinds of cells, shared strings by index, number formats by style,
// merged cells. Refuses, with a message in `*error`, positions outside a sheet, shared strings
// that are not there and more cells than SheetLimits::MaxCells.
class XlsxSheetBuilder
{
public:
    XlsxSheetBuilder(const QList<NumberFormat>& styles, const QList<QString>& strings, bool date1904,
                     const QString& file, const QString& part, QString* error);

    // False, with `*error` set, to stop.
    bool onToken(const QXmlStreamReader& xml);

    Sheet sheet;

private:
    bool start(const QXmlStreamReader& xml);
    bool startCell(const QXmlStreamReader& xml);
    bool end(const QXmlStreamReader& xml);
    SheetCell makeCell();
    bool place(const SheetCell& cell);
    bool merge(const QXmlStreamReader& xml);
    bool fail(const QString& what);

    const QList<NumberFormat>& m_styles;
    const QList<QString>& m_strings;
    const bool m_date1904;
    const QString& m_file;
    const QString& m_part;
    QString* m_error;

    bool m_inData = false;
    bool m_inRow = false;
    bool m_inCell = false;
    bool m_inValue = false;
    bool m_inInline = false;
    bool m_inFormula = false;
    bool m_hasFormula = false; // the cell has an <f>
    QString m_formula; // of <f>
    bool m_badString = false;
    int m_row = -1; // of the last <row>
    int m_column = -1; // of the last cell
    int m_cellRow = 0;
    int m_style = 0;
    // The cell's t attribute.
    enum class Type : quint8 { Number, Shared, Inline, Formula, Boolean, Error, Date };
    Type m_type = Type::Number;
    QString m_text; // of <v>
    XlsxRichText m_inline;
    qint64 m_cells = 0;
};
