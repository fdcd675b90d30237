// SPDX-License-Identifier: GPL-3.0-or-later
// The PDF report of a class's paper: a paper of 25 questions (12 objective, every question with a
// knowledge point) on two pages at most, its figures and tables readable as text.
#include "core/papers/PaperAnalysis.h"
#include "printing/PaperReportRenderer.h"
#include "tests/support/PdfText.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace Papers;

// Builds the marks of one exam by formula, has them analysed for one of four classes, writes the
// report as a PDF and reads that PDF back. The marks and answers depend on the loop indices alone,
// so the input is the same on every run. The PDF lies in a temporary folder that goes away with
// the test object.
class TestPaperReport : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void twentyFiveQuestionsOnTwoPages()
    {
        PaperMarks marks;
        marks.exam = QStringLiteral("期末");
        marks.subject = QStringLiteral("数学");
        marks.grade = QStringLiteral("初二");
        marks.hasPaper = true;
        marks.classes
            = { QStringLiteral("一班"), QStringLiteral("二班"), QStringLiteral("三班"), QStringLiteral("四班") };
        for (int j = 0; j < 25; ++j) {
            PaperItem item;
            // Numbers run from 1 to 20, then from 21(1) to 21(5). The last question is 21(5), so
            // finding it below shows that the list reached its end.
            item.number = j < 20 ? QString::number(j + 1) : QStringLiteral("21(%1)").arg(j - 19);
            item.full = j < 12 ? 5 : 8;
            item.kind = j < 12 ? ItemKind::Objective : ItemKind::Subjective;
            // mid() stops at the end of the string: j = 0 gives AB and j = 6 gives CD, but j = 3
            // gives D alone.
            item.key = j < 12 ? QStringLiteral("ABCD").mid(j % 4, j % 3 == 0 ? 2 : 1) : QString();
            // Four questions share a point, and only j = 24 gives 知识点7.
            item.point = QStringLiteral("知识点%1").arg(j / 4 + 1);
            marks.paper.items << item;
        }
        for (int s = 0; s < 160; ++s) {
            PaperMarks::Student student;
            student.id = s + 1;
            student.number = QString::number(20240001 + s);
            student.klass = s % 4;
            for (int j = 0; j < 25; ++j) {
                const double full = marks.paper.items[j].full;
                student.marks << std::min(full, double((s * 7 + j * 3) % int(full + 1)));
                // Subjective questions get an empty answer, so that marks and answers share the
                // index j.
                student.answers << (j < 12 ? QString(QChar(u'A' + (s + j) % 4)) : QString());
                student.total += student.marks.last();
            }
            marks.students << student;
        }
        const PaperAnalysis analysis = PaperAnalysis::Compute(marks, QStringLiteral("二班"));
        const QString pdf = m_dir.filePath(QStringLiteral("二班.pdf"));
        QCOMPARE(PaperReportRenderer(analysis).writePdf(pdf), QString());
        QVERIFY(PdfText::pages(pdf) <= 2);
        const QString text = PdfText::text(pdf);
        for (const QString& part :
             { QStringLiteral("期末 数学 初二 二班 试卷分析"), QStringLiteral("21(5)"), QStringLiteral("知识点7"),
               QStringLiteral("选项分布"), QStringLiteral("总分分布"), QStringLiteral("信度α") })
            QVERIFY2(text.contains(part), qPrintable(part));
    }
};

QTEST_MAIN(TestPaperReport)
#include "tst_paperreport.moc"
