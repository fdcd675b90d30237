#include "DataGrid.h"

#include "KeyEvents.h"
#include "Messages.h"
#include "Twips.h"
#include "WindowGuards.h"

#include <QHeaderView>
#include <QKeyEvent>

DataGrid::DataGrid(QWidget* parent)
    : QTableView(parent)
    , m_model(new RecordSetModel(this))
{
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
    // A cell edited in the grid that the database refuses keeps its old value; the user hears why.
    connect(m_model, &RecordSetModel::writeFailed, this,
            [](const DbError& e) { ShowDbError(e, QStringLiteral("保存修改")); });
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    // A million rows stay smooth only when no row is measured: every row has the same fixed
    // height and columns are sized once by the header, never to their contents.
    QHeaderView* rows = verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(qMax(fontMetrics().height() + 6, TwipsToPixelsY(300, this)));
    rows->setMinimumSectionSize(1);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    setWordWrap(false);
}

void DataGrid::setRecordSet(RecordSetPtr rs, const QList<RecordSetModel::GridColumn>& columns)
{
    disconnect(m_follow);
    m_model->setGridColumns(columns);
    m_model->setRecordSet(rs);
    if (rs) {
        m_follow = connect(rs.get(), &RecordSet::currentChanged, this, &DataGrid::followRecordSet);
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

void DataGrid::followRecordSet(int position)
{
    if (m_syncing)
        return;
    m_syncing = true;
    if (position < 0 || position >= m_model->rowCount()) {
        selectionModel()->clearCurrentIndex();
        clearSelection();
    } else {
        const int column = qMax(0, currentIndex().column());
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
