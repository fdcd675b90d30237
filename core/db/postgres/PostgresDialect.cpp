// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/db/postgres/PostgresDialect.h"

namespace {

// Every code unit from 0x80 up counts as a letter, so a Chinese name, or both halves of a
// surrogate pair, stays within one word.
bool isNameStart(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u >= 0x80;
}

// A `$` may stand inside a name but not begin one, so `a$b$` is read as one name and not as the
// start of a dollar quote.
bool isNamePart(QChar c)
{
    const char16_t u = c.unicode();
    return isNameStart(c) || (u >= '0' && u <= '9') || u == '$';
}

// ASCII digits only: digits of other scripts are letters to isNameStart().
bool isDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// The position after a text in `quote` marks starting at `i`, a doubled mark standing for one;
// with `backslashes`, a backslash escapes the next character (the server's E'...').
qsizetype skipQuoted(const QString& s, qsizetype i, QChar quote, bool backslashes = false)
{
    // Starts past the opening mark. For `'a''b'` at 0, the mark at 2 has a twin at 3, so both are
    // skipped, and the mark at 5 gives 6.
    for (++i; i < s.size(); ++i) {
        if (backslashes && s[i] == QLatin1Char('\\')) {
            ++i;
        } else if (s[i] == quote) {
            if (i + 1 < s.size() && s[i + 1] == quote)
                ++i;
            else
                return i + 1;
        }
    }
    return i;
}

// The tag of a dollar quote ("$$" or "$body$") starting at `i`, empty when there is none.
QString dollarTag(const QString& s, qsizetype i)
{
    qsizetype j = i + 1;
    if (j < s.size() && isNameStart(s[j])) {
        // isNamePart() accepts `$`, so the loop has to stop at it itself; otherwise `$body$` would
        // run past its closing mark.
        while (j < s.size() && isNamePart(s[j]) && s[j] != QLatin1Char('$'))
            ++j;
    }
    if (j < s.size() && s[j] == QLatin1Char('$'))
        return s.mid(i, j - i + 1);
    return {};
}

} // namespace

QString PostgresDialect::foldName(const QString& name)
{
    QString out = name;
    for (QChar& c : out) {
        // Letters outside A-Z stay as they are. The keys of Spellings are made with this function,
        // so every lookup must fold with it too.
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return out;
}

QString PostgresDialect::quote(const QString& name, const Spellings& spellings)
{
    // A name the database does not know is quoted exactly as given, letter case included.
    QString spelled = spellings.value(foldName(name), name);
    spelled.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + spelled + QLatin1Char('"');
}

// Compares exactly, so the command must be upper case, as translate() delivers it. The engine
// answers true by forgetting its kept statements and reading the catalog again.
bool PostgresDialect::changesSchema(const QString& command)
{
    return command == QLatin1String("CREATE") || command == QLatin1String("ALTER") || command == QLatin1String("DROP")
        || command == QLatin1String("COMMENT") || command == QLatin1String("GRANT")
        || command == QLatin1String("REVOKE");
}

// One pass over the text: each branch below takes one token, copies or rewrites it into `out`, and
// reports it to the ORDER BY and INSERT tracking. With tblExam and Mark known, `INSERT INTO
// tblexam (mark) VALUES (?)` becomes `INSERT INTO "tblExam" ("Mark") VALUES ($1)`.
PostgresDialect::Translation PostgresDialect::translate(const QString& sql, const Spellings& spellings)
{
    Translation t;
    QString out;
    out.reserve(sql.size() + 16);

    // What the last words were, for AS labels and the target of an INSERT.
    QString previousWord; // upper case, empty after anything but a word
    // Moves forward only: INSERT, INTO, the table, then either a parenthesis that opens the column
    // list or another word, which means there is none.
    enum class Insert { None, WantInto, WantTable, WantColumns, InColumns, Done } insert = Insert::None;

    // The file engine sorts an empty value below every other, the server above: each item of
    // an ORDER BY list that says nothing of empty values gets NULLS FIRST (ascending) or NULLS
    // LAST (descending), so that both engines give the same order, and so the same ranks.
    struct OrderList
    {
        int depth; // of the parentheses the list stands in
        bool item = false; // the current item has begun
        bool descending = false;
        bool nulls = false; // the item says where empty values go
    };
    // A stack, since a subquery or a window inside an ORDER BY item can have a list of its own.
    QList<OrderList> orders;
    int depth = 0;
    // Only tokens at the list's own depth concern it: the comma in `ORDER BY coalesce(a, b)` does
    // not end the item.
    const auto inOrderList = [&] { return !orders.isEmpty() && orders.last().depth == depth; };
    const auto endItem = [&] {
        OrderList& o = orders.last();
        if (o.item && !o.nulls) {
            // Goes in before trailing white space: `ORDER BY a DESC LIMIT 5` becomes `ORDER BY a
            // DESC NULLS LAST LIMIT 5`. An item that has not begun gets nothing.
            qsizetype end = out.size();
            while (end > 0 && out[end - 1].isSpace())
                --end;
            out.insert(end, o.descending ? QLatin1String(" NULLS LAST") : QLatin1String(" NULLS FIRST"));
        }
        o = OrderList { o.depth };
    };
    // A word that can end the list must be reported before it is copied to `out`, because
    // endItem() inserts at the end of what is there.
    const auto orderToken = [&](const QString& upperWord) {
        if (!inOrderList())
            return;
        // ROWS, RANGE and GROUPS begin the frame that follows a window's ORDER BY.
        static const QStringList ends {
            QStringLiteral("LIMIT"), QStringLiteral("OFFSET"),    QStringLiteral("FETCH"),  QStringLiteral("FOR"),
            QStringLiteral("UNION"), QStringLiteral("INTERSECT"), QStringLiteral("EXCEPT"), QStringLiteral("ROWS"),
            QStringLiteral("RANGE"), QStringLiteral("GROUPS"),    QStringLiteral("WINDOW"), QStringLiteral("RETURNING")
        };
        OrderList& o = orders.last();
        if (ends.contains(upperWord)) {
            endItem();
            orders.removeLast();
        } else if (upperWord == QLatin1String("DESC")) {
            o.descending = true;
        } else if (upperWord == QLatin1String("ASC")) {
            o.descending = false;
        } else if (upperWord == QLatin1String("NULLS")) {
            o.nulls = true;
        } else {
            o.item = true;
        }
    };

    const auto word = [&](const QString& name, bool quoted) {
        if (t.command.isEmpty())
            t.command = name.toUpper();
        // For `Mark AS Total` this keeps total -> Total, from which the engine restores the
        // column's name in the result.
        if (!quoted && previousWord == QLatin1String("AS"))
            t.labels.insert(foldName(name), name);
        const QString spelled = quoted ? name : spellings.value(foldName(name), name);
        switch (insert) {
        case Insert::WantInto:
            if (!quoted && name.compare(QLatin1String("INTO"), Qt::CaseInsensitive) == 0)
                insert = Insert::WantTable;
            break;
        case Insert::WantTable:
            t.insertTable = spelled;
            insert = Insert::WantColumns;
            break;
        case Insert::WantColumns:
            insert = Insert::Done; // VALUES, SELECT, DEFAULT...: no column list
            break;
        case Insert::InColumns:
            t.insertColumns << spelled;
            break;
        default:
            break;
        }
        // A quoted name is never a keyword, so `"AS"` or `"ORDER"` must not affect the word after
        // it.
        previousWord = quoted ? QString() : name.toUpper();
    };

    for (qsizetype i = 0; i < sql.size();) {
        const QChar c = sql[i];
        const QChar next = i + 1 < sql.size() ? sql[i + 1] : QChar();
        if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            end = end < 0 ? sql.size() : end;
            out += QStringView(sql).mid(i, end - i);
            i = end;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            end = end < 0 ? sql.size() : end + 2;
            out += QStringView(sql).mid(i, end - i);
            i = end;
        } else if (c == QLatin1Char('\'')) {
            // The E has already been copied as a word. It counts only when no name character
            // precedes it; in `E'it\'s'` the escaped mark must not end the text.
            const bool escapes = i > 0 && (sql[i - 1] == QLatin1Char('E') || sql[i - 1] == QLatin1Char('e'))
                && (i < 2 || !isNamePart(sql[i - 2]));
            const qsizetype end = skipQuoted(sql, i, c, escapes);
            orderToken({});
            out += QStringView(sql).mid(i, end - i);
            i = end;
            previousWord.clear();
        } else if (c == QLatin1Char('"')) {
            const qsizetype end = skipQuoted(sql, i, c);
            out += QStringView(sql).mid(i, end - i);
            QString name = sql.mid(i + 1, end - i - 2);
            name.replace(QLatin1String("\"\""), QLatin1String("\""));
            orderToken({});
            word(name, true);
            i = end;
        } else if (c == QLatin1Char('$') && !isDigit(next)) {
            const QString tag = dollarTag(sql, i);
            if (tag.isEmpty()) {
                out += c;
                ++i;
                continue;
            }
            // The body ends only at the same tag, so question marks and names within it are not
            // touched.
            qsizetype end = sql.indexOf(tag, i + tag.size());
            end = end < 0 ? sql.size() : end + tag.size();
            out += QStringView(sql).mid(i, end - i);
            i = end;
            previousWord.clear();
        } else if (c == QLatin1Char('?')) {
            qsizetype j = i + 1;
            while (j < sql.size() && isDigit(sql[j]))
                ++j;
            int number = ++t.parameters;
            if (j > i + 1) {
                number = sql.mid(i + 1, j - i - 1).toInt();
                // A numbered `?` takes back the count just added and raises it only to its own
                // number: `?, ?1` needs one value, while `?, ?3` needs three and a plain `?` after
                // it becomes $4.
                t.parameters = std::max(t.parameters - 1, number);
            }
            orderToken({});
            out += QLatin1Char('$') + QString::number(number);
            i = j;
            previousWord.clear();
        } else if (isNameStart(c)) {
            qsizetype j = i + 1;
            while (j < sql.size() && isNamePart(sql[j]))
                ++j;
            const QString name = sql.mid(i, j - i);
            const QString upper = name.toUpper();
            // Asked before word() replaces previousWord. The list is pushed only after BY has been
            // handled, so BY is not taken for its first item.
            const bool orderBy = upper == QLatin1String("BY") && previousWord == QLatin1String("ORDER");
            orderToken(upper);
            const auto known = spellings.constFind(foldName(name));
            // A name the database spells in lower case needs no quotes, since the server folds it
            // to that form anyway.
            if (known != spellings.cend() && *known != foldName(name))
                out += quote(*known, {});
            else
                out += name;
            word(name, false);
            if (orderBy)
                orders << OrderList { depth };
            // Comes after word(), so that INSERT itself is not examined as the word that should be
            // INTO.
            if (t.command == QLatin1String("INSERT") && insert == Insert::None)
                insert = Insert::WantInto;
            i = j;
        } else if (isDigit(c) || (c == QLatin1Char('.') && isDigit(next))) {
            qsizetype j = i;
            while (j < sql.size() && (isDigit(sql[j]) || sql[j] == QLatin1Char('.')))
                ++j;
            if (j < sql.size() && (sql[j] == QLatin1Char('e') || sql[j] == QLatin1Char('E'))) {
                qsizetype k = j + 1;
                if (k < sql.size() && (sql[k] == QLatin1Char('+') || sql[k] == QLatin1Char('-')))
                    ++k;
                // The exponent belongs to the number only when digits follow; otherwise the `e` is
                // left to be read as a name.
                if (k < sql.size() && isDigit(sql[k])) {
                    j = k;
                    while (j < sql.size() && isDigit(sql[j]))
                        ++j;
                }
            }
            orderToken({});
            out += QStringView(sql).mid(i, j - i);
            i = j;
            previousWord.clear();
        } else {
            // Must precede the change of depth below: in `OVER (ORDER BY Mark DESC)` the closing
            // parenthesis still finds the list at depth 1, and NULLS LAST goes in before it.
            if (inOrderList() && (c == QLatin1Char(',') || c == QLatin1Char(')') || c == QLatin1Char(';'))) {
                endItem();
                if (c != QLatin1Char(','))
                    orders.removeLast();
            } else if (!c.isSpace()) {
                orderToken({});
            }
            if (c == QLatin1Char('('))
                ++depth;
            else if (c == QLatin1Char(')'))
                --depth;
            if (c == QLatin1Char('=') && next == QLatin1Char('=')) {
                // The file engine's "==" is the server's "=".
                out += c;
                i += 2;
            } else {
                out += c;
                ++i;
            }
            // White space keeps the previous word, so ORDER and BY may stand on separate lines;
            // punctuation between them breaks the pair.
            if (!c.isSpace())
                previousWord.clear();
            if (c == QLatin1Char('(') && insert == Insert::WantColumns)
                insert = Insert::InColumns;
            else if (c == QLatin1Char(')') && insert == Insert::InColumns)
                insert = Insert::Done;
        }
    }
    // A list that runs to the end of the statement met no token to close it, so its last item is
    // completed here.
    while (!orders.isEmpty()) {
        if (inOrderList())
            endItem();
        orders.removeLast();
    }
    t.text = out.toUtf8();
    return t;
}
