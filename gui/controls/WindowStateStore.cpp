// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/controls/WindowStateStore.h"

#include "core/app/Session.h"
#include "gui/controls/OutsideWorld.h"

#include <QSettings>
#include <QUrl>

namespace WindowStateStore {

namespace {

// The user's group: the login name with A–Z folded, as the database compares names, and
// escaped, so that no name can reach into another group.
QString userGroup()
{
    QString name = session().CurrentUserName;
    for (QChar& c : name) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    // QSettings takes a slash in a key for a group separator; percent-encoding turns "a/b" into
    // "user-a%2Fb", which stays one group.
    return QStringLiteral("user-") + QString::fromLatin1(QUrl::toPercentEncoding(name));
}

// Makes one part of a settings key out of any name. The encoded text is plain ASCII, so the
// Latin-1 step loses nothing.
QString escaped(const QString& part)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(part));
}

bool loggedIn()
{
    return !session().CurrentUserName.isEmpty();
}

// Runs `f` on the store, inside the user's group; writes reach the file before it returns.
template <typename F> auto withUser(F&& f)
{
    QSettings settings(outsideWorld().windowStateFile, QSettings::IniFormat);
    settings.beginGroup(userGroup());
    // The result is returned by value, and the destructor of `settings` then writes what is
    // pending. A group that `f` opens and does not close ends with the object too.
    return f(settings);
}

} // namespace

QByteArray mainWindowGeometry()
{
    if (!loggedIn())
        return {};
    return withUser([](QSettings& s) { return s.value(QStringLiteral("main/geometry")).toByteArray(); });
}

QByteArray mainWindowState()
{
    if (!loggedIn())
        return {};
    return withUser([](QSettings& s) { return s.value(QStringLiteral("main/state")).toByteArray(); });
}

void saveMainWindow(const QByteArray& geometry, const QByteArray& state)
{
    if (!loggedIn())
        return;
    withUser([&](QSettings& s) {
        s.setValue(QStringLiteral("main/geometry"), geometry);
        s.setValue(QStringLiteral("main/state"), state);
    });
}

std::optional<QSize> childSize(const QString& window)
{
    if (!loggedIn())
        return std::nullopt;
    const QSize size = withUser(
        [&](QSettings& s) { return s.value(QStringLiteral("windows/%1/size").arg(escaped(window))).toSize(); });
    // A missing entry reads as an invalid size, and a width or height of zero is refused as well,
    // so a caller never gets a size that would hide the window.
    if (!size.isValid() || size.isEmpty())
        return std::nullopt;
    return size;
}

void saveChildSize(const QString& window, const QSize& size)
{
    if (!loggedIn() || window.isEmpty())
        return;
    withUser([&](QSettings& s) { s.setValue(QStringLiteral("windows/%1/size").arg(escaped(window)), size); });
}

QHash<QString, int> columnWidths(const QString& window, const QString& grid)
{
    QHash<QString, int> widths;
    if (!loggedIn())
        return widths;
    withUser([&](QSettings& s) {
        // Escaped names can hold sequences such as %2F. The two-argument arg() fills both places
        // in one pass, so a sequence in the first name is not taken for a place marker.
        s.beginGroup(QStringLiteral("grids/%1.%2").arg(escaped(window), escaped(grid)));
        for (const QString& key : s.childKeys()) {
            // Text that is no number reads as 0 and is dropped with the other widths that are not
            // positive.
            const int width = s.value(key).toInt();
            if (width > 0)
                widths.insert(QUrl::fromPercentEncoding(key.toLatin1()), width);
        }
        return 0;
    });
    // The field names come back in lower case, as saveColumnWidths() wrote them, so look them up
    // that way.
    return widths;
}

void saveColumnWidths(const QString& window, const QString& grid, const QHash<QString, int>& widths)
{
    if (!loggedIn() || grid.isEmpty())
        return;
    withUser([&](QSettings& s) {
        s.beginGroup(QStringLiteral("grids/%1.%2").arg(escaped(window), escaped(grid)));
        // Only the columns given are written; a width stored earlier for another column stays.
        for (auto it = widths.cbegin(); it != widths.cend(); ++it)
            s.setValue(escaped(it.key().toLower()), it.value());
    });
}

} // namespace WindowStateStore
