#include "core/data/RecordSet.h"

#include "core/data/Database.h"
#include "core/data/TextColumnIndex.h"
#include "core/db/DbError.h"
#include "core/db/Engine.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

RecordSet::Shared::~Shared() = default;

TextColumnIndex& RecordSet::Shared::textIndex(int column)
{
    for (const auto& index : textIndexes) {
        if (index->column() == column) {
            index->extend(*table);
            return *index;
        }
    }
    textIndexes.push_back(std::make_unique<TextColumnIndex>(column));
    textIndexes.back()->extend(*table);
    return *textIndexes.back();
}

RecordSet::RecordSet(std::shared_ptr<Shared> shared, std::weak_ptr<Database> db)
    : m_shared(std::move(shared))
    , m_db(std::move(db))
{
    m_pos = rows().empty() ? -1 : 0;
}

RecordSetPtr RecordSet::create(std::unique_ptr<ResultTable> table, const QString& baseTable, int keyColumn,
                               std::weak_ptr<Database> db)
{
    auto shared = std::make_shared<Shared>();
    shared->live.resize(size_t(table->rowCount()));
    for (int i = 0; i < table->rowCount(); ++i)
        shared->live[size_t(i)] = i;
    shared->table = std::move(table);
    shared->baseTable = baseTable;
    shared->keyColumn = keyColumn;
    return RecordSetPtr(new RecordSet(std::move(shared), std::move(db)));
}

RecordSetPtr RecordSet::ReadOnly(std::unique_ptr<ResultTable> table)
{
    return create(std::move(table), {}, -1, {});
}

bool RecordSet::derivedRows() const
{
    return !m_filter.isEmpty() || !m_text.text.isEmpty() || m_sortColumn >= 0;
}

const std::vector<int>& RecordSet::rows() const
{
    if (!derivedRows())
        return m_shared->live;
    // The rows changed through a clone (or the filters did): derive them again.
    if (m_visibleGeneration != m_shared->generation)
        computeVisible();
    return m_visible;
}

void RecordSet::computeVisible() const
{
    const ResultTable& t = *m_shared->table;
    std::vector<int> out;
    if (m_filter.isEmpty()) {
        out = m_shared->live;
    } else {
        QVector<int> cols;
        for (const auto& c : m_filter)
            cols << t.indexOf(c.first);
        for (int r : m_shared->live) {
            bool pass = true;
            for (int i = 0; i < m_filter.size() && pass; ++i)
                pass = t.matches(r, cols[i], m_filter[i].second);
            if (pass)
                out.push_back(r);
        }
    }
    m_baseCount = out.size();
    if (!m_text.text.isEmpty())
        keepTextMatches(out);
    if (m_sortColumn >= 0)
        sortRows(out);
    m_visible.swap(out);
    m_visibleGeneration = m_shared->generation;
}

void RecordSet::keepTextMatches(std::vector<int>& rows) const
{
    const ResultTable& t = *m_shared->table;
    // Whether each distinct value of each column shows the text: decided once per value.
    struct Column
    {
        const TextColumnIndex* index;
        std::vector<char> shows;
    };
    std::vector<Column> columns;
    for (int c : m_text.columns) {
        if (c < 0 || c >= t.columnCount())
            continue;
        const TextColumnIndex& index = m_shared->textIndex(c);
        const auto display = m_text.display.constFind(c);
        std::vector<char> shows(size_t(index.distinctCount()));
        for (int id = 0; id < index.distinctCount(); ++id) {
            const int sample = index.sampleRow(quint32(id));
            const QString text
                = display != m_text.display.cend() ? (*display)(t.value(sample, c)) : t.textAt(sample, c);
            shows[size_t(id)] = text.contains(m_text.text, Qt::CaseInsensitive);
        }
        columns.push_back({ &index, std::move(shows) });
    }
    const auto fails = [&columns](int r) {
        for (const Column& c : columns) {
            if (c.shows[c.index->idOf(r)])
                return false;
        }
        return true;
    };
    rows.erase(std::remove_if(rows.begin(), rows.end(), fails), rows.end());
}

void RecordSet::sortRows(std::vector<int>& rows) const
{
    const ResultTable& t = *m_shared->table;
    const int col = m_sortColumn;
    if (col >= t.columnCount())
        return;
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Per row: its group (empty, number, text), its number, and the collation key of its text.
    struct Key
    {
        int group;
        double number;
        qsizetype text; // index into texts, -1 for none
    };
    std::vector<Key> keys(t.rowCount() > 0 ? size_t(t.rowCount()) : 0);
    std::vector<QCollatorSortKey> texts;
    for (int r : rows) {
        Key& k = keys[size_t(r)];
        switch (t.kind(r, col)) {
        case ResultTable::Kind::Null:
            k = { 0, 0, -1 };
            break;
        case ResultTable::Kind::Int:
        case ResultTable::Kind::Real:
            k = { 1, t.numberAt(r, col), -1 };
            break;
        case ResultTable::Kind::Date:
            k = { 1, double(t.value(r, col).toDate().toJulianDay()), -1 };
            break;
        case ResultTable::Kind::DateTime:
            k = { 1, double(t.value(r, col).toDateTime().toMSecsSinceEpoch()), -1 };
            break;
        default:
            k = { 2, 0, qsizetype(texts.size()) };
            texts.push_back(collator.sortKey(t.textAt(r, col)));
            break;
        }
    }
    const auto less = [&](int a, int b) {
        const Key& x = keys[size_t(a)];
        const Key& y = keys[size_t(b)];
        if (x.group != y.group)
            return x.group < y.group;
        if (x.group == 1)
            return x.number < y.number;
        if (x.group == 2)
            return texts[size_t(x.text)].compare(texts[size_t(y.text)]) < 0;
        return false;
    };
    if (m_sortOrder == Qt::AscendingOrder)
        std::stable_sort(rows.begin(), rows.end(), less);
    else
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) { return less(b, a); });
}

int RecordSet::RecordCountBeforeTextFilter() const
{
    if (!m_open)
        return 0;
    if (m_text.text.isEmpty())
        return RecordCount();
    rows();
    return int(m_baseCount);
}

void RecordSet::rearrange(const std::function<void()>& change, bool keepCurrent)
{
    requireOpen();
    commitPendingEdit();
    const int current = (keepCurrent && AbsolutePosition() >= 0) ? rows()[size_t(m_pos)] : -1;
    emit aboutToReset();
    change();
    m_visibleGeneration = ~quint64(0);
    const std::vector<int>& now = rows();
    const auto it = current < 0 ? now.end() : std::find(now.begin(), now.end(), current);
    m_pos = it != now.end() ? int(it - now.begin()) : (now.empty() ? -1 : 0);
    emit reset();
    emit currentChanged(AbsolutePosition());
}

void RecordSet::setTextFilter(const TextFilter& filter)
{
    rearrange([&] { m_text = filter; }, true);
}

void RecordSet::setSort(int column, Qt::SortOrder order)
{
    rearrange(
        [&] {
            m_sortColumn = column < 0 ? -1 : column;
            m_sortOrder = order;
        },
        true);
}

int RecordSet::RecordCount() const
{
    return m_open ? int(rows().size()) : 0;
}

bool RecordSet::atEOF() const
{
    return !m_open || m_pos >= RecordCount() || RecordCount() == 0;
}

bool RecordSet::atBOF() const
{
    return !m_open || m_pos < 0 || RecordCount() == 0;
}

void RecordSet::setPosition(int position)
{
    const int n = RecordCount();
    position = std::clamp(position, -1, n);
    if (n == 0)
        position = -1;
    if (position == m_pos)
        return;
    m_pos = position;
    emit currentChanged(AbsolutePosition());
}

void RecordSet::commitPendingEdit()
{
    if (m_editMode != EditMode::None)
        Update();
}

void RecordSet::MoveFirst()
{
    commitPendingEdit();
    setPosition(0);
}

void RecordSet::MoveNext()
{
    commitPendingEdit();
    if (m_pos < RecordCount())
        setPosition(m_pos + 1);
}

void RecordSet::MovePrevious()
{
    commitPendingEdit();
    if (m_pos >= 0)
        setPosition(m_pos - 1);
}

void RecordSet::MoveLast()
{
    commitPendingEdit();
    setPosition(RecordCount() - 1);
}

int RecordSet::AbsolutePosition() const
{
    return (atBOF() || atEOF()) ? -1 : m_pos;
}

void RecordSet::setAbsolutePosition(int position)
{
    if (position == m_pos)
        return;
    commitPendingEdit();
    if (position < 0 || position >= RecordCount())
        return;
    setPosition(position);
}

int RecordSet::FieldCount() const
{
    return m_shared->table->columnCount();
}

QString RecordSet::FieldName(int col) const
{
    return m_shared->table->columns().value(col).name;
}

int RecordSet::FieldIndex(const QString& name) const
{
    return m_shared->table->indexOf(name);
}

int RecordSet::columnOrThrow(const QString& name) const
{
    const int col = FieldIndex(name);
    if (col < 0)
        throw DbError(DbError::Kind::Other, QStringLiteral("结果中没有列 %1").arg(name));
    return col;
}

void RecordSet::requireOpen() const
{
    if (!m_open)
        throw DbError(DbError::Kind::Other, QStringLiteral("记录集已经关闭"));
}

int RecordSet::physicalRow() const
{
    requireOpen();
    if (atBOF() || atEOF())
        throw DbError(DbError::Kind::Other, QStringLiteral("没有当前记录 (BOF 或 EOF)"));
    return rows()[size_t(m_pos)];
}

QVariant RecordSet::Fields(int col) const
{
    requireOpen();
    if (col < 0 || col >= FieldCount())
        throw DbError(DbError::Kind::Other, QStringLiteral("结果中没有第 %1 列").arg(col));
    if (auto it = m_edit.find(col); it != m_edit.end())
        return it->second;
    if (m_editMode == EditMode::Adding)
        return {};
    return m_shared->table->value(physicalRow(), col);
}

QVariant RecordSet::Fields(const QString& name) const
{
    return Fields(columnOrThrow(name));
}

void RecordSet::setField(int col, const QVariant& value)
{
    requireOpen();
    requireUpdatable();
    if (col < 0 || col >= FieldCount())
        throw DbError(DbError::Kind::Other, QStringLiteral("结果中没有第 %1 列").arg(col));
    const auto& c = m_shared->table->columns()[col];
    if (c.table.compare(m_shared->baseTable, Qt::CaseInsensitive) != 0 || c.origin.isEmpty())
        throw DbError(DbError::Kind::ReadOnlyResult, QStringLiteral("列 %1 不能修改").arg(c.name));
    if (col == m_shared->keyColumn)
        throw DbError(DbError::Kind::ReadOnlyResult, QStringLiteral("主键列 %1 由数据库分配").arg(c.name));
    if (m_editMode == EditMode::None) {
        physicalRow(); // there must be a row to change
        m_editMode = EditMode::Editing;
    }
    m_edit[col] = value;
}

void RecordSet::setField(const QString& name, const QVariant& value)
{
    setField(columnOrThrow(name), value);
}

bool RecordSet::isUpdatable() const
{
    return !m_shared->baseTable.isEmpty() && m_shared->keyColumn >= 0;
}

QString RecordSet::baseTable() const
{
    return m_shared->baseTable;
}

void RecordSet::requireUpdatable() const
{
    if (!isUpdatable())
        throw DbError(DbError::Kind::ReadOnlyResult, QStringLiteral("这个结果来自查询或多个表, 不能修改"));
}

std::shared_ptr<Database> RecordSet::database() const
{
    auto db = m_db.lock();
    if (!db)
        throw DbError(DbError::Kind::NotConnected, QStringLiteral("数据库连接已经关闭"));
    return db;
}

void RecordSet::AddNew()
{
    requireOpen();
    requireUpdatable();
    commitPendingEdit();
    m_edit.clear();
    m_editMode = EditMode::Adding;
}

void RecordSet::CancelUpdate()
{
    m_edit.clear();
    m_editMode = EditMode::None;
}

std::unique_ptr<ResultTable> RecordSet::reread(Database& db, const QVariant& key) const
{
    Engine& e = db.engine();
    const ResultTable& t = *m_shared->table;
    QStringList select;
    for (const auto& c : t.columns()) {
        if (c.table.compare(m_shared->baseTable, Qt::CaseInsensitive) == 0 && !c.origin.isEmpty())
            select << e.quoteIdentifier(c.origin);
        else
            select << QStringLiteral("NULL");
    }
    const QString keyName = t.columns()[m_shared->keyColumn].origin;
    return e.query(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
            .arg(select.join(QStringLiteral(", ")), e.quoteIdentifier(m_shared->baseTable), e.quoteIdentifier(keyName)),
        { key });
}

void RecordSet::Update()
{
    if (m_editMode == EditMode::None)
        return;
    requireOpen();
    requireUpdatable();
    auto db = database();
    const ResultTable& t = *m_shared->table;
    const QString keyName = t.columns()[m_shared->keyColumn].origin;
    std::unique_ptr<ResultTable> fresh;

    db->Transaction([&] {
        Engine& e = db->engine();
        QStringList names;
        QVariantList values;
        for (const auto& [col, value] : m_edit) {
            names << e.quoteIdentifier(t.columns()[col].origin);
            values << value;
        }
        QVariant key;
        const QString table = e.quoteIdentifier(m_shared->baseTable);
        if (m_editMode == EditMode::Adding) {
            if (names.isEmpty()) {
                e.execute(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table), {});
            } else {
                QStringList marks;
                for (int i = 0; i < names.size(); ++i)
                    marks << QStringLiteral("?");
                e.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                          values);
            }
            key = e.lastInsertKey();
        } else {
            key = t.value(physicalRow(), m_shared->keyColumn);
            if (!names.isEmpty()) {
                QStringList sets;
                for (const QString& n : names)
                    sets << n + QStringLiteral(" = ?");
                values << key;
                const qint64 changed
                    = e.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                                    .arg(table, sets.join(QStringLiteral(", ")), e.quoteIdentifier(keyName)),
                                values);
                if (changed == 0)
                    throw DbError(DbError::Kind::RowGone, QStringLiteral("这条记录已经被其他用户删除, 无法保存"));
            }
        }
        fresh = reread(*db, key);
    });

    const EditMode mode = m_editMode;
    m_edit.clear();
    m_editMode = EditMode::None;
    if (!fresh || fresh->rowCount() == 0)
        return;
    if (mode == EditMode::Adding)
        appendFetched(*fresh);
    else
        replaceFetched(physicalRow(), *fresh);
}

void RecordSet::appendFetched(const ResultTable& fresh)
{
    ResultTable& table = *m_shared->table;
    const int position = RecordCount();
    emit aboutToInsertRow(position);
    const int row = table.appendRow();
    table.copyRow(row, fresh, 0);
    m_shared->live.push_back(row);
    const bool wasCurrent = m_visibleGeneration == m_shared->generation;
    ++m_shared->generation;
    if (derivedRows() && wasCurrent) {
        // A new row stays visible whatever the filters say, and last whatever the order says,
        // as the user just made it.
        m_visible.push_back(row);
        ++m_baseCount;
        m_visibleGeneration = m_shared->generation;
    }
    emit rowInserted(position);
    m_pos = position;
    emit currentChanged(position);
}

void RecordSet::replaceFetched(int row, const ResultTable& fresh)
{
    m_shared->table->copyRow(row, fresh, 0);
    m_shared->textIndexes.clear();
    const std::vector<int>& visible = rows();
    const auto it = std::find(visible.begin(), visible.end(), row);
    if (it != visible.end())
        emit rowChanged(int(it - visible.begin()));
}

void RecordSet::removeRow(int row)
{
    const std::vector<int>& visible = rows();
    const auto it = std::find(visible.begin(), visible.end(), row);
    const int position = it == visible.end() ? -1 : int(it - visible.begin());
    if (position >= 0)
        emit aboutToRemoveRow(position);
    auto& live = m_shared->live;
    live.erase(std::find(live.begin(), live.end(), row));
    const bool wasCurrent = m_visibleGeneration == m_shared->generation;
    ++m_shared->generation;
    if (derivedRows() && wasCurrent && position >= 0) {
        m_visible.erase(m_visible.begin() + position);
        --m_baseCount;
        m_visibleGeneration = m_shared->generation;
    }
    if (position < 0)
        return;
    emit rowRemoved(position);
    const int n = RecordCount();
    if (position < m_pos)
        --m_pos;
    else if (position == m_pos)
        m_pos = n == 0 ? -1 : std::min(position, n - 1);
    emit currentChanged(AbsolutePosition());
}

void RecordSet::PlaceRow(int position, const ResultTable& from, int fromRow)
{
    requireOpen();
    if (!m_filter.isEmpty() || position < 0 || position > int(m_shared->live.size()))
        throw DbError(DbError::Kind::Other, QStringLiteral("无法把记录放到第 %1 行").arg(position));
    ResultTable& table = *m_shared->table;
    const auto place = [&] {
        const int row = table.appendRow();
        table.copyRow(row, from, fromRow);
        m_shared->live.insert(m_shared->live.begin() + position, row);
        ++m_shared->generation;
    };
    if (derivedRows()) {
        // Narrowed or sorted rows are derived again; the row finds its place among them.
        rearrange(place, true);
        return;
    }
    emit aboutToInsertRow(position);
    place();
    if (m_pos >= position)
        ++m_pos;
    emit rowInserted(position);
}

void RecordSet::TakeRow(int position)
{
    requireOpen();
    if (!m_filter.isEmpty() || position < 0 || position >= int(m_shared->live.size()))
        throw DbError(DbError::Kind::Other, QStringLiteral("没有第 %1 行").arg(position));
    const auto take = [&] {
        m_shared->live.erase(m_shared->live.begin() + position);
        ++m_shared->generation;
    };
    if (derivedRows()) {
        rearrange(take, true);
        return;
    }
    emit aboutToRemoveRow(position);
    take();
    emit rowRemoved(position);
    const int n = RecordCount();
    if (position < m_pos || m_pos >= n)
        --m_pos;
    if (n == 0)
        m_pos = -1;
}

int RecordSet::Find(const Conditions& conditions, int from) const
{
    if (!m_open)
        return -1;
    const ResultTable& t = *m_shared->table;
    QVector<int> cols;
    for (const auto& c : conditions) {
        cols << t.indexOf(c.first);
        if (cols.back() < 0)
            return -1;
    }
    const std::vector<int>& visible = rows();
    for (size_t p = size_t(std::max(0, from)); p < visible.size(); ++p) {
        bool pass = true;
        for (int i = 0; i < conditions.size() && pass; ++i)
            pass = t.matches(visible[p], cols[i], conditions[i].second);
        if (pass)
            return int(p);
    }
    return -1;
}

void RecordSet::Resync(const QVariant& key)
{
    requireOpen();
    requireUpdatable();
    auto db = database();
    const std::unique_ptr<ResultTable> fresh = reread(*db, key);
    int row = -1;
    for (int r : m_shared->live) {
        if (m_shared->table->matches(r, m_shared->keyColumn, key)) {
            row = r;
            break;
        }
    }
    if (fresh->rowCount() == 0) {
        if (row >= 0)
            removeRow(row);
    } else if (row >= 0) {
        replaceFetched(row, *fresh);
    } else {
        appendFetched(*fresh);
    }
}

void RecordSet::Delete()
{
    requireOpen();
    requireUpdatable();
    if (m_editMode == EditMode::Adding) {
        CancelUpdate();
        return;
    }
    CancelUpdate();
    const int row = physicalRow();
    const QVariant key = m_shared->table->value(row, m_shared->keyColumn);
    auto db = database();
    db->Transaction([&] {
        Engine& e = db->engine();
        // A row that someone else deleted first is gone as wanted; no error for that.
        e.execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                      .arg(e.quoteIdentifier(m_shared->baseTable),
                           e.quoteIdentifier(m_shared->table->columns()[m_shared->keyColumn].origin)),
                  { key });
    });

    removeRow(row);
}

void RecordSet::setFilter(const Conditions& conditions)
{
    requireOpen();
    for (const auto& c : conditions)
        columnOrThrow(c.first);
    rearrange([&] { m_filter = conditions; }, false);
}

RecordSetPtr RecordSet::Clone() const
{
    requireOpen();
    return RecordSetPtr(new RecordSet(m_shared, m_db));
}

RecordSetPtr RecordSet::Snapshot(int maxRows) const
{
    requireOpen();
    const ResultTable& from = *m_shared->table;
    auto copy = std::make_unique<ResultTable>(from.columns());
    const std::vector<int>& shown = rows();
    const size_t n = maxRows < 0 ? shown.size() : std::min(shown.size(), size_t(maxRows));
    for (size_t p = 0; p < n; ++p)
        copy->copyRow(copy->appendRow(), from, shown[p]);
    return ReadOnly(std::move(copy));
}

void RecordSet::Close()
{
    if (!m_open)
        return;
    emit aboutToReset();
    CancelUpdate();
    m_open = false;
    m_pos = -1;
    emit reset();
}

QVariant RecordSet::valueAt(int position, int col) const
{
    return m_shared->table->value(rows()[size_t(position)], col);
}

ResultTable::Kind RecordSet::kindAt(int position, int col) const
{
    return m_shared->table->kind(rows()[size_t(position)], col);
}

QString RecordSet::textAt(int position, int col) const
{
    return m_shared->table->textAt(rows()[size_t(position)], col);
}

const ResultTable& RecordSet::table() const
{
    return *m_shared->table;
}
