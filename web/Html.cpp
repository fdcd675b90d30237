// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/Html.h"

#include "core/app/Banner.h"

// Builds pages as strings: render() puts the frame around a body, and table(), hidden() and
// message() make parts of one. These escape their own texts, but Page::body goes in as it stands,
// so whoever builds it escapes each text exactly once; a second pass would turn "&lt;" into
// "&amp;lt;".
QString Html::escape(const QString& text)
{
    QString out;
    // An eighth more than the text leaves room for a few entities, 90 characters for 80; a longer
    // result just grows.
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += QStringLiteral("&amp;");
            break;
        case u'<':
            out += QStringLiteral("&lt;");
            break;
        case u'>':
            out += QStringLiteral("&gt;");
            break;
        case u'"':
            out += QStringLiteral("&quot;");
            break;
        case u'\'':
            out += QStringLiteral("&#39;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString Html::render(const Page& page)
{
    QString html = QStringLiteral("<!doctype html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
                                  "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                                  "<title>%1</title><link rel=\"stylesheet\" href=\"/static/style.css\">")
                       .arg(escape(page.title + QStringLiteral(" - ") + AppTitle()));
    if (page.sheetScript)
        html += QStringLiteral("<script src=\"/static/sheet.js\" defer></script>");
    html += QStringLiteral("</head><body><header><a class=\"home\" href=\"/\">%1</a>").arg(escape(AppTitle()));
    // The token goes into the form because a logout is a POST that must carry it to close the
    // session.
    if (!page.logoutPath.isEmpty()) {
        html += QStringLiteral("<form class=\"logout\" method=\"post\" action=\"%1\">%2<span>%3</span>"
                               "<button type=\"submit\">退出</button></form>")
                    .arg(escape(page.logoutPath), hidden(QStringLiteral("csrf"), QString::fromLatin1(page.csrf)),
                         escape(page.user));
    }
    // One arg() call with both values fills the places in a single pass, so a "%2" in the title
    // stays text; chained calls would put the body there.
    html += QStringLiteral("</header><main><h1>%1</h1>%2</main></body></html>\n").arg(escape(page.title), page.body);
    return html;
}

QString Html::table(const Reports::ReportTable& t, const QString& cssClass)
{
    QString html = QStringLiteral("<div class=\"scroll\"><table class=\"%1\">").arg(escape(cssClass));
    if (!t.title.isEmpty())
        html += QStringLiteral("<caption>%1</caption>").arg(escape(t.title));
    html += QStringLiteral("<thead><tr>");
    for (const auto& c : t.columns)
        html += QStringLiteral("<th>%1</th>").arg(escape(c.heading));
    html += QStringLiteral("</tr></thead><tbody>");
    for (int r = 0; r < t.rows.size(); ++r) {
        html += QStringLiteral("<tr>");
        // Goes by the columns, so a row has as many cells as there are headings.
        for (int c = 0; c < t.columns.size(); ++c) {
            // Columns of a kind other than Text are marked with the class n for the style sheet.
            const bool number = t.columns[c].kind != Reports::ReportColumn::Kind::Text;
            html += QStringLiteral("<td%1>%2</td>")
                        .arg(number ? QStringLiteral(" class=\"n\"") : QString(), escape(t.cellText(r, c)));
        }
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</tbody></table></div>");
    return html;
}

QString Html::hidden(const QString& name, const QString& value)
{
    return QStringLiteral("<input type=\"hidden\" name=\"%1\" value=\"%2\">").arg(escape(name), escape(value));
}

QString Html::message(const QString& text, const QString& kind)
{
    return QStringLiteral("<p class=\"%1\" role=\"status\">%2</p>").arg(escape(kind), escape(text));
}
