// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/controls/GridColumnKeeper.h"

#include "gui/controls/MdiChild.h"
#include "gui/controls/WindowStateStore.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QHelpEvent>
#include <QTableView>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

namespace {

// Rows looked at to fit a column: those at the top, and as many spread over the rest; of their
// texts the widest few are measured.
constexpr int kFitSampleRows = 200;
constexpr qsizetype kMeasuredTexts = 3;
// A dragged width is written this long after the last move of the mouse.
constexpr int kSaveDelayMs = 400;

int cellMargin(const QTableView* view)
{
    return 2 * view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 8;
}

} // namespace

GridColumnKeeper::GridColumnKeeper(QTableView* view, ColumnKey key, bool followModel)
    : QObject(view)
    , m_view(view)
    , m_key(std::move(key))
    , m_saveTimer(new QTimer(this))
{
    m_saveTimer->setSingleShot(true);
    m_saveTimer->setInterval(kSaveDelayMs);
    connect(m_saveTimer, &QTimer::timeout, this, &GridColumnKeeper::save);
    connect(view->horizontalHeader(), &QHeaderView::sectionResized, this, &GridColumnKeeper::onSectionResized);
    view->viewport()->installEventFilter(this);
    if (followModel && view->model()) {
        // After the view's own handlers, which give every column its default width again.
        connect(view->model(), &QAbstractItemModel::modelReset, this, &GridColumnKeeper::apply);
        connect(view->model(), &QAbstractItemModel::layoutChanged, this, &GridColumnKeeper::apply);
        apply();
    }
}

GridColumnKeeper::~GridColumnKeeper()
{
    if (m_saveTimer->isActive())
        save();
}

QString GridColumnKeeper::keyOf(int column) const
{
    if (m_key)
        return m_key(column).toLower();
    return m_view->model()->headerData(column, Qt::Horizontal).toString().toLower();
}

QString GridColumnKeeper::windowName() const
{
    for (const QWidget* w = m_view->parentWidget(); w; w = w->parentWidget()) {
        if (qobject_cast<const MdiChild*>(w) || w->isWindow())
            return w->objectName();
    }
    return {};
}

void GridColumnKeeper::loadStored()
{
    if (m_storedLoaded || m_view->objectName().isEmpty())
        return;
    const QString window = windowName();
    if (window.isEmpty())
        return;
    m_storedLoaded = true;
    const QHash<QString, int> stored = WindowStateStore::columnWidths(window, m_view->objectName());
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        m_widths.insert(it.key(), it.value());
        m_userWidths.insert(it.key(), it.value());
    }
}

int GridColumnKeeper::fittedWidth(int column) const
{
    const QAbstractItemModel* model = m_view->model();
    const QFontMetrics text = m_view->fontMetrics();
    const QFontMetrics heading = m_view->horizontalHeader()->fontMetrics();
    const int margin = cellMargin(m_view);
    // Room for the sort indicator as well.
    int width = heading.horizontalAdvance(model->headerData(column, Qt::Horizontal).toString()) + margin + 16;
    // Measuring a text is the slow part (shaping); the widest few by a count of their characters,
    // a Chinese one counting twice, are the only ones measured.
    const auto units = [](const QString& s) {
        qsizetype n = 0;
        for (const QChar c : s)
            n += c.unicode() >= 0x2E80 ? 2 : 1;
        return n;
    };
    QList<QPair<qsizetype, QString>> widest;
    const auto consider = [&](int row) {
        const QString shown = model->data(model->index(row, column)).toString();
        const qsizetype u = units(shown);
        if (widest.size() == kMeasuredTexts && u <= widest.last().first)
            return;
        for (const auto& w : std::as_const(widest))
            if (w.second == shown)
                return;
        widest << qMakePair(u, shown);
        std::sort(widest.begin(), widest.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        if (widest.size() > kMeasuredTexts)
            widest.removeLast();
    };
    const int rows = model->rowCount();
    for (int r = 0; r < rows && r < kFitSampleRows; ++r)
        consider(r);
    if (rows > 2 * kFitSampleRows) {
        for (int i = 1; i <= kFitSampleRows; ++i)
            consider(int(qint64(rows - 1) * i / kFitSampleRows));
    }
    for (const auto& w : std::as_const(widest))
        width = qMax(width, text.horizontalAdvance(w.second) + margin);
    return qMin(width, text.averageCharWidth() * kWidestFitChars + margin);
}

void GridColumnKeeper::apply()
{
    const QAbstractItemModel* model = m_view->model();
    if (!model)
        return;
    m_applying = true;
    loadStored();
    for (int column = 0; column < model->columnCount(); ++column) {
        if (m_view->isColumnHidden(column))
            continue;
        const QString key = keyOf(column);
        if (const auto it = m_widths.constFind(key); it != m_widths.cend()) {
            m_view->setColumnWidth(column, *it);
            continue;
        }
        m_view->setColumnWidth(column, fittedWidth(column));
        // Fitted once there are rows to fit to; kept for the rows shown later.
        if (model->rowCount() > 0)
            m_widths.insert(key, m_view->columnWidth(column));
    }
    m_applying = false;
}

void GridColumnKeeper::onSectionResized(int column, int, int newSize)
{
    if (m_applying || newSize <= 0 || m_view->isColumnHidden(column) || !m_view->model())
        return;
    const QString key = keyOf(column);
    if (key.isEmpty())
        return;
    m_widths.insert(key, newSize);
    m_userWidths.insert(key, newSize);
    m_saveTimer->start();
}

void GridColumnKeeper::save()
{
    m_saveTimer->stop();
    const QString window = windowName();
    if (!window.isEmpty() && !m_userWidths.isEmpty())
        WindowStateStore::saveColumnWidths(window, m_view->objectName(), m_userWidths);
}

bool GridColumnKeeper::eventFilter(QObject* watched, QEvent* event)
{
    // The type first: the viewport's last events arrive while the view is being destroyed, when
    // it is no longer a scroll area to ask for its viewport.
    if (event->type() == QEvent::ToolTip && watched == m_view->viewport()) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = m_view->indexAt(help->pos());
        if (index.isValid()) {
            const QString shown = index.data(Qt::DisplayRole).toString();
            const QRect cell = m_view->visualRect(index);
            // Only a cell too narrow for its text: the others show it all already.
            if (!shown.isEmpty()
                && m_view->fontMetrics().horizontalAdvance(shown) + cellMargin(m_view) - 6 > cell.width()) {
                QToolTip::showText(help->globalPos(), shown, m_view->viewport(), cell);
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
