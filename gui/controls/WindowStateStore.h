// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHash>
#include <QSize>
#include <QString>

#include <optional>

// What each program user (by login name) left of the windows on this computer account: the
// main window's size, place and state, the size of each child window the user resized, and the
// column widths of each grid. Kept in a settings file of its own in the account's
// configuration folder (OutsideWorld::windowStateFile); the school's UserDefault.ini is not
// touched. Nothing is kept while nobody is logged in.
//
// Login names are told apart as the database tells them apart (A–Z without regard to case).
namespace WindowStateStore {

QByteArray mainWindowGeometry();
QByteArray mainWindowState();
void saveMainWindow(const QByteArray& geometry, const QByteArray& state);

// The size the user gave a child window (by its object name); nothing when it fills the
// main window as it opens.
std::optional<QSize> childSize(const QString& window);
void saveChildSize(const QString& window, const QSize& size);

// The column widths the user chose in a grid, by field name.
QHash<QString, int> columnWidths(const QString& window, const QString& grid);
void saveColumnWidths(const QString& window, const QString& grid, const QHash<QString, int>& widths);

} // namespace WindowStateStore
