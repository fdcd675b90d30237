// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/controls/DataGrid.h"

#include "gui/controls/GridColumnKeeper.h"
#include "gui/controls/KeyEvents.h"
#include "gui/controls/Messages.h"
#include "gui/controls/Twips.h"
#include "gui/controls/WindowGuards.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QSet>

namespace {

// Rows looked at to tell a column of texts where the statement does not declare it.
constexpr int kKindSampleRows = 200;

} // namespace

DataGrid::DataGrid(QWidget* parent)
    : QTableView(parent)
    , m_model(new RecordSetModel(this))
{
    // The windows call a student's name 姓名, whatever the column is named.
    m_model->setHeading(QStringLiteral("名字"), QStringLiteral("姓名"));
    // While the model changes its rows, the view moves its current cell on its own; those
    // moves are not the user's. The result set says where its current row is once the change
    // is done. Connected before setModel so that these run before the view's own handlers.
    const auto begin = [this] { m_modelChanging = true; };
    const auto end = [this] { m_modelChanging = false; };
    connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this, begin);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, end);
    connect(m_model, &QAbstractItemModel::rowsAboutToBeInserted, this, begin);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, end);
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, begin);
    connect(m_model, &QAbstractItemModel::modelReset, this, end);
    setModel(m_model);
    // After the view's own handlers, which give every column its default width again.
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::applyLayout);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &DataGrid::announceRowCount);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &DataGrid::announceRowCount);
    // A cell edited in the grid that the database refuses keeps its old value; the user hears why.
    connect(m_model, &RecordSetModel::writeFailed, this,
            [](const DbError& e) { ShowDbError(e, QStringLiteral("保存修改")); });
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    // A million rows stay smooth only when no row is measured: every row has the same fixed
    // height, and a column is fitted to a sample of its rows, never to all of them.
    QHeaderView* rows = verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(qMax(fontMetrics().height() + 6, TwipsToPixelsY(300, this)));
    rows->setMinimumSectionSize(1);
    QHeaderView* columns = horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setHighlightSections(false);
    connect(columns, &QHeaderView::sectionClicked, this, &DataGrid::onHeaderClicked);
    setWordWrap(false);
    // Columns are known by their field, whatever their heading.
    m_columns = new GridColumnKeeper(
        this,
        [this](int column) {
            const RecordSetPtr& rs = m_model->recordSet();
            const int field = m_model->fieldOf(column);
            return rs && field >= 0 ? rs->FieldName(field) : QString();
        },
        false);
}

bool DataGrid::isKeyColumn(const QString& field)
{
    static const QSet<QString> keys { QStringLiteral("id"),        QStringLiteral("classid"),
                                      QStringLiteral("yearid"),    QStringLiteral("studentid"),
                                      QStringLiteral("subjectid"), QStringLiteral("examid"),
                                      QStringLiteral("userkey") };
    return keys.contains(field.toLower());
}

void DataGrid::setRecordSet(RecordSetPtr rs, const QList<RecordSetModel::GridColumn>& columns)
{
    disconnect(m_follow);
    m_model->setGridColumns(columns);
    m_model->setRecordSet(rs);
    if (rs) {
        m_follow = connect(rs.get(), &RecordSet::currentChanged, this, &DataGrid::followRecordSet);
        if (!m_filterText.isEmpty())
            applyTextFilter();
        followRecordSet(rs->AbsolutePosition());
    }
}

RecordSetPtr DataGrid::recordSet() const
{
    return m_model->recordSet();
}

RecordSetModel* DataGrid::recordSetModel() const
{
    return m_model;
}

std::optional<QString> DataGrid::ColumnText(int column) const
{
    const RecordSetPtr& rs = m_model->recordSet();
    if (!rs || rs->State() == 0)
        return std::nullopt;
    const int position = rs->AbsolutePosition();
    if (position < 0 || column < 0 || column >= rs->FieldCount())
        return std::nullopt;
    return rs->textAt(position, column);
}

void DataGrid::setSortable(bool sortable)
{
    m_sortable = sortable;
    horizontalHeader()->setSortIndicatorShown(sortable);
    horizontalHeader()->setSectionsClickable(true);
}

void DataGrid::onHeaderClicked(int column)
{
    const RecordSetPtr& rs = m_model->recordSet();
    const int field = m_model->fieldOf(column);
    if (!m_sortable || !rs || rs->State() == 0 || field < 0)
        return;
    const Qt::SortOrder order
        = rs->sortColumn() == field && rs->sortOrder() == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    // Leaving a row writes its pending change; a refusal is shown and the order stays.
    GuardDb(QStringLiteral("排序"), [&] { rs->setSort(field, order); });
}

void DataGrid::setFilterText(const QString& text)
{
    if (text == m_filterText)
        return;
    m_filterText = text;
    applyTextFilter();
}

void DataGrid::setFilterFields(const QStringList& fields)
{
    m_filterFields = fields;
    if (!m_filterText.isEmpty())
        applyTextFilter();
}

QVector<int> DataGrid::filterColumns() const
{
    QVector<int> out;
    const RecordSetPtr& rs = m_model->recordSet();
    if (!rs)
        return out;
    if (!m_filterFields.isEmpty()) {
        for (const QString& f : m_filterFields) {
            if (const int c = rs->FieldIndex(f); c >= 0)
                out << c;
        }
        return out;
    }
    const ResultTable& table = rs->table();
    for (int column = 0; column < m_model->columnCount(); ++column) {
        const int field = m_model->fieldOf(column);
        if (field < 0 || out.contains(field))
            continue;
        const QString name = rs->FieldName(field);
        if (m_model->displayTextOf(name)) {
            out << field;
            continue;
        }
        if (isKeyColumn(name))
            continue;
        // A column of texts: declared so, or (an expression of a view) holding a text first.
        const QString declared = table.columns()[field].declType;
        bool texts = declared.contains(QLatin1String("TEXT"), Qt::CaseInsensitive)
            || declared.contains(QLatin1String("CHAR"), Qt::CaseInsensitive);
        if (declared.isEmpty()) {
            for (int r = 0; r < table.rowCount() && r < kKindSampleRows; ++r) {
                if (table.kind(r, field) != ResultTable::Kind::Null) {
                    texts = table.kind(r, field) == ResultTable::Kind::Text;
                    break;
                }
            }
        }
        if (texts)
            out << field;
    }
    return out;
}

void DataGrid::applyTextFilter()
{
    const RecordSetPtr& rs = m_model->recordSet();
    if (!rs || rs->State() == 0)
        return;
    RecordSet::TextFilter filter;
    filter.text = m_filterText;
    filter.columns = filterColumns();
    for (int c : std::as_const(filter.columns)) {
        if (auto shown = m_model->displayTextOf(rs->FieldName(c)))
            filter.display.insert(c, std::move(shown));
    }
    GuardDb(QStringLiteral("筛选表格"), [&] { rs->setTextFilter(filter); });
}

int DataGrid::shownRows() const
{
    return m_model->rowCount();
}

int DataGrid::totalRows() const
{
    const RecordSetPtr& rs = m_model->recordSet();
    return rs ? rs->RecordCountBeforeTextFilter() : 0;
}

void DataGrid::announceRowCount()
{
    emit rowCountChanged(shownRows(), totalRows());
}

void DataGrid::applyLayout()
{
    const RecordSetPtr& rs = m_model->recordSet();
    for (int column = 0; column < m_model->columnCount(); ++column) {
        const int field = m_model->fieldOf(column);
        const QString name = rs && field >= 0 ? rs->FieldName(field) : QString();
        setColumnHidden(column, isKeyColumn(name) && !m_model->displayTextOf(name));
    }
    m_columns->apply();
    if (m_sortable) {
        const int sorted = rs && rs->State() != 0 ? rs->sortColumn() : -1;
        int sortedColumn = -1;
        for (int column = 0; column < m_model->columnCount() && sorted >= 0; ++column) {
            if (m_model->fieldOf(column) == sorted)
                sortedColumn = column;
        }
        horizontalHeader()->setSortIndicator(sortedColumn, rs ? rs->sortOrder() : Qt::AscendingOrder);
    }
    announceRowCount();
}

void DataGrid::followRecordSet(int position)
{
    if (m_syncing)
        return;
    m_syncing = true;
    if (position < 0 || position >= m_model->rowCount()) {
        selectionModel()->clearCurrentIndex();
        clearSelection();
    } else {
        // The current cell stays in its column, or goes to the first column in view: a current
        // cell in a hidden column would keep the keys from moving it.
        int column = currentIndex().column();
        if (column < 0 || isColumnHidden(column)) {
            column = 0;
            while (column < m_model->columnCount() - 1 && isColumnHidden(column))
                ++column;
        }
        const QModelIndex target = m_model->index(position, qMin(column, m_model->columnCount() - 1));
        selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(target);
    }
    m_syncing = false;
    // The row under the current cell changed while the cell itself stayed (the last row was
    // deleted and the one above became current).
    if (m_pendingRowColChange) {
        m_pendingRowColChange = false;
        emit RowColChange();
    }
}

void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (m_modelChanging) {
        m_pendingRowColChange = true;
        return;
    }
    const RecordSetPtr& rs = m_model->recordSet();
    if (!m_syncing && rs && rs->State() != 0 && current.isValid() && current.row() != rs->AbsolutePosition()) {
        m_syncing = true;
        // Leaving a row writes its pending change; a refusal is shown and the grid goes on.
        GuardDb(QStringLiteral("保存修改"), [&] { rs->setAbsolutePosition(current.row()); });
        m_syncing = false;
    }
    if (current.row() != previous.row() || current.column() != previous.column()) {
        m_pendingRowColChange = false;
        emit RowColChange();
    }
}

void DataGrid::keyPressEvent(QKeyEvent* event)
{
    const int typed = KeyEvents::typedCharacter(event);
    // Every typed character goes to the host first; one it sets to 0 is discarded.
    if (typed != 0) {
        int code = typed;
        emit KeyPress(code);
        if (code == 0) {
            event->accept();
            return;
        }
        if (code != typed) {
            QKeyEvent changed(event->type(), event->key(), event->modifiers(), QString(QChar(char16_t(code))),
                              event->isAutoRepeat(), ushort(event->count()));
            QTableView::keyPressEvent(&changed);
            event->setAccepted(changed.isAccepted());
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    emit DblClick();
}
