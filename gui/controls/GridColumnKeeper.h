// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class QAbstractItemModel;
class QTableView;
class QTimer;

// What every grid of the program does with its columns, for any table view and model: each
// column fits its content the first time it has rows (measured on a sample of them, never on a
// million); a width the user drags is kept for that user (WindowStateStore, by window, grid and
// column) and given again to every result shown later; a cell too narrow for its text shows
// the whole text as its tooltip.
//
// A column is known by a key: by default its heading, for a result set its field name.
class GridColumnKeeper : public QObject
{
    Q_OBJECT
public:
    using ColumnKey = std::function<QString(int column)>;
    // With `followModel`, the widths are given after every reset of the view's model; without it
    // the owner calls apply() itself.
    explicit GridColumnKeeper(QTableView* view, ColumnKey key = {}, bool followModel = true);
    ~GridColumnKeeper() override;

    // Gives every column in view its width: the user's, the one fitted before, or fitted now.
    void apply();
    // Writes the widths the user dragged now, not after the short wait.
    void save();

    // The widest a column grows to fit its content, in average characters.
    static constexpr int kWidestFitChars = 24;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString keyOf(int column) const;
    int fittedWidth(int column) const;
    void loadStored();
    void onSectionResized(int column, int oldSize, int newSize);
    QString windowName() const;

    QTableView* m_view;
    ColumnKey m_key;
    bool m_applying = false;
    bool m_storedLoaded = false;
    QHash<QString, int> m_widths; // lower-case key: width given (fitted or the user's)
    QHash<QString, int> m_userWidths; // those the user dragged
    QTimer* m_saveTimer;
};
