// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/papers/PaperAnalysis.h"

#include "core/base/ScoreKey.h"

#include <algorithm>
#include <cmath>

namespace Papers {

int PaperAnalysis::GroupSize(int students)
{
    // Integer arithmetic rounds 27% half up: 10 students give 320 / 100 = 3, 50 give 1400 / 100 =
    // 14, and a single student gives 0, which is raised to 1.
    return std::max(1, (27 * students + 50) / 100);
}

QString PaperAnalysis::DifficultyBand(double p)
{
    // Rounded first, so that a rate a hair off 0.4 or 0.7 through floating point lands on the
    // limit; both limits belong to 中.
    const double v = RoundedScore(p);
    if (v < 0.4)
        return QStringLiteral("难");
    return v <= 0.7 ? QStringLiteral("中") : QStringLiteral("易");
}

QString PaperAnalysis::DiscriminationBand(double d)
{
    // 0.7 - 0.4 comes out as 0.29999999999999993 in doubles; without the rounding it would be 尚可
    // instead of 良. A negative value ends as 差.
    const double v = RoundedScore(d);
    if (v >= 0.4)
        return QStringLiteral("优");
    if (v >= 0.3)
        return QStringLiteral("良");
    return v >= 0.2 ? QStringLiteral("尚可") : QStringLiteral("差");
}

QString PaperAnalysis::WholeGrade()
{
    return QStringLiteral("全年级");
}

// These texts repeat the limits and formulas used in this class (GroupSize(), the two bands,
// figuresOf(), Compute()), so a change to one of those needs a change here.
QStringList PaperAnalysis::Definitions()
{
    return {
        QStringLiteral("人数：所选班级或年级中有本试卷小题成绩的学生（参加了考试的学生）；记为缺考或免考的学生和"
                       "没有小题成绩的学生不计入。"),
        QStringLiteral("平均分：这些学生一道题得分的平均；全卷为卷面总分（各题得分之和）的平均。"),
        QStringLiteral("得分率 = 平均分 ÷ 满分；难度 P 即得分率。P < 0.4 为难，0.4 ≤ P ≤ 0.7 为中，P > 0.7 为易。"),
        QStringLiteral("满分率、零分率：得满分、得 0 分的人数所占比例。标准差为总体标准差。"),
        QStringLiteral(
            "区分度 D（极端分组法）：按卷面总分从高到低排列（总分相同的按学号从小到大），前 n 名为高分组、后 n "
            "名为低分组，n = 0.27 × 人数，四舍五入取整，至少为 1；D =（高分组平均分 − 低分组平均分）÷ 满分。"
            "D ≥ 0.4 为优，0.3 ≤ D < 0.4 为良，0.2 ≤ D < 0.3 为尚可，D < 0.2 为差。"),
        QStringLiteral(
            "相关系数：一道题的得分与卷面总分（含本题）的皮尔逊相关系数 r；只有 0 分和满分两种得分的题即点二列相关。"
            "得分或总分都相同时 r 无定义，记作 —。"),
        QStringLiteral(
            "信度 α（克隆巴赫系数）= k ÷ (k − 1) ×（1 − 各题得分方差之和 ÷ 总分方差），k 为题数，方差为总体方差；"
            "k < 2 或总分都相同时无定义，记作 —。"),
        QStringLiteral("选项分布：选了某个选项的人数占人数的比例（多选题一个学生可选几个选项）；“未作答”为没有记录作答"
                       "字母的人数比例；"
                       "带 * 的是答案。"),
        QStringLiteral("班级对比：各班每道题的得分率，与全年级得分率之差用颜色标出（低于年级为红，高于年级为绿）。"),
        QStringLiteral("知识点得分率 = 属于该知识点的各题得分之和 ÷ 这些题满分之和 ÷ 人数。"),
        QStringLiteral("总分分布：按试卷满分的十分之一分段，每段含下限、不含上限，满分计入最高一段。"),
    };
}

const QString& PaperAnalysis::scopeName() const
{
    // Static, because the function returns a reference that must outlive the call.
    static const QString grade = WholeGrade();
    return m_klass.isEmpty() ? grade : m_klass;
}

std::optional<double> PaperAnalysis::meanOf(const QList<int>& students, int item) const
{
    // `students` holds positions in m_marks->students, and an item below 0 stands for the totals.
    // An empty group has no mean, which callers must tell apart from a mean of 0.
    if (students.isEmpty())
        return std::nullopt;
    double sum = 0;
    for (int s : students)
        sum += item < 0 ? m_marks->students[s].total : m_marks->students[s].marks[item];
    return sum / students.size();
}

// The figures of question `item` (-1: the paper's totals) over `students`.
Figures PaperAnalysis::figuresOf(const QList<int>& students, int item) const
{
    Figures f;
    f.sat = int(students.size());
    // With nobody in the group only the count is set and the other figures keep their defaults,
    // which avoids dividing by zero.
    if (students.isEmpty())
        return f;
    const QList<PaperMarks::Student>& all = m_marks->students;
    const double full = item < 0 ? m_marks->paper.full() : m_marks->paper.items[item].full;
    const auto markOf = [&](int s) { return item < 0 ? all[s].total : all[s].marks[item]; };
    const double n = students.size();
    double sum = 0;
    int fulls = 0;
    int zeros = 0;
    bool varies = false;
    for (int s : students) {
        const double m = markOf(s);
        sum += m;
        // Marks are compared by their ScoreKey(), an integer, so that drift in the last digits of
        // a sum does not hide a full mark.
        fulls += ScoreKey(m) == ScoreKey(full) ? 1 : 0;
        zeros += ScoreKey(m) == 0 ? 1 : 0;
        // Comparing each mark with the first student's is enough to tell whether they are all
        // equal.
        varies = varies || ScoreKey(m) != ScoreKey(markOf(students.front()));
    }
    const double mean = sum / n;
    f.mean = mean;
    f.rate = mean / full;
    f.fullRate = fulls / n;
    f.zeroRate = zeros / n;
    double squares = 0;
    double totalMean = 0;
    for (int s : students)
        totalMean += all[s].total;
    totalMean /= n;
    double totalSquares = 0;
    double products = 0;
    bool totalsVary = false;
    for (int s : students) {
        // When all marks are equal the deviation is set to exactly 0, because the mean itself may
        // drift: three marks of 0.1 average 0.10000000000000002.
        const double d = varies ? markOf(s) - mean : 0;
        const double t = all[s].total - totalMean;
        squares += d * d;
        totalSquares += t * t;
        products += d * t;
        totalsVary = totalsVary || ScoreKey(all[s].total) != ScoreKey(all[students.front()].total);
    }
    f.deviation = std::sqrt(squares / n);
    // Both sides must vary, or the root would be 0 and the division undefined. The factor 1/n is
    // left out above and below the line, where it cancels.
    if (varies && totalsVary)
        f.correlation = products / std::sqrt(squares * totalSquares);

    // The extreme groups: by total from the highest, equal totals by 学号.
    QList<int> order = students;
    // The tie-break by number makes the groups the same on each run when equal totals straddle a
    // group's edge.
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const qint64 ka = ScoreKey(all[a].total);
        const qint64 kb = ScoreKey(all[b].total);
        return ka != kb ? ka > kb : all[a].number < all[b].number;
    });
    // The group size is at least 1 and the list is not empty here, so both means exist. With a
    // single student both groups are that student and the result is 0.
    const int g = GroupSize(int(order.size()));
    const std::optional<double> high = meanOf(order.mid(0, g), item);
    const std::optional<double> low = meanOf(order.mid(order.size() - g), item);
    // On a question of 5 points, a high group averaging 4 and a low group averaging 1.5 give 2.5 /
    // 5 = 0.5.
    f.discrimination = (*high - *low) / full;
    return f;
}

PaperAnalysis PaperAnalysis::Compute(const PaperMarks& marks, const QString& klass)
{
    PaperAnalysis a;
    // Only the address is kept, and lostItems() reads through it later, so `marks` must outlive
    // the returned analysis.
    a.m_marks = &marks;
    a.m_klass = klass;
    const int items = int(marks.paper.items.size());
    const int scopeClass = klass.isEmpty() ? -1 : marks.classIndex(klass);
    a.m_classStudents = QList<QList<int>>(marks.classes.size());
    QList<int> grade;
    for (int i = 0; i < marks.students.size(); ++i) {
        grade << i;
        // A student's `klass` is a position in marks.classes and is used as an index unchecked, so
        // it must be in range.
        a.m_classStudents[marks.students[i].klass] << i;
        if (klass.isEmpty() || marks.students[i].klass == scopeClass)
            a.m_scope << i;
    }
    if (!klass.isEmpty() && scopeClass < 0)
        a.m_scope.clear();

    // The questions come first, since α below adds up their deviations.
    for (int j = 0; j < items; ++j)
        a.m_items << a.figuresOf(a.m_scope, j);
    a.m_total = a.figuresOf(a.m_scope, -1);
    a.m_total.correlation.reset(); // the totals with themselves say nothing

    // Cronbach's α with population variances.
    if (items >= 2 && a.m_total.deviation && *a.m_total.deviation > 0 && a.m_total.sat > 0) {
        bool totalsVary = false;
        for (int s : std::as_const(a.m_scope))
            totalsVary
                = totalsVary || ScoreKey(marks.students[s].total) != ScoreKey(marks.students[a.m_scope.front()].total);
        if (totalsVary) {
            double itemVariances = 0;
            // The deviations can be read without a test: the scope has students here, so
            // figuresOf() set one for each question.
            for (const Figures& f : std::as_const(a.m_items))
                itemVariances += *f.deviation * *f.deviation;
            const double k = items;
            // Two questions with variance 1 each and totals with variance 3 give 2 / 1 × (1 − 2 /
            // 3), about 0.67.
            a.m_alpha = k / (k - 1) * (1 - itemVariances / (*a.m_total.deviation * *a.m_total.deviation));
        }
    }

    // The distribution of totals.
    a.m_distribution = QList<int>(10, 0);
    const double width = marks.paper.full() / 10;
    for (int s : std::as_const(a.m_scope)) {
        // For a full mark of 150 a band is 15 wide: 44.5 falls in band 2 and 45 in band 3, where
        // the small addend keeps it if the quotient comes out just short. 150 itself gives 10 and
        // is clamped into the last band, 9.
        int band = width > 0 ? int(std::floor(RoundedScore(marks.students[s].total) / width + 1e-9)) : 0;
        a.m_distribution[std::clamp(band, 0, 9)] += 1;
    }

    // The options chosen.
    for (int j = 0; j < items; ++j) {
        const PaperItem& item = marks.paper.items[j];
        if (!item.objective())
            continue;
        OptionShares o;
        // Subjective questions get no entry, so a position in m_options is not a question's
        // position; `item` holds that.
        o.item = j;
        QList<int> counts(item.optionCount(), 0);
        int unanswered = 0;
        for (int s : std::as_const(a.m_scope)) {
            const QString& answer = marks.students[s].answers[j];
            if (answer.isEmpty())
                ++unanswered;
            // An answer of several letters counts once for each, so the shares of a question can
            // add up to more than 1. A letter beyond the options is counted nowhere, nor as
            // unanswered.
            for (const QChar c : answer) {
                const int option = c.unicode() - u'A';
                if (option >= 0 && option < counts.size())
                    counts[option] += 1;
            }
        }
        const double n = a.m_scope.size();
        for (int c : std::as_const(counts))
            o.shares << (n > 0 ? c / n : 0);
        o.unanswered = n > 0 ? unanswered / n : 0;
        a.m_options << o;
    }

    // Every class against the grade.
    const auto ratesOf = [&](const QString& name, const QList<int>& students) {
        ClassRates r;
        r.klass = name;
        r.sat = int(students.size());
        for (int j = 0; j < items; ++j) {
            // A class without students keeps its row, with its rates unset.
            const std::optional<double> mean = a.meanOf(students, j);
            r.rates << (mean ? std::optional<double>(*mean / marks.paper.items[j].full) : std::nullopt);
        }
        if (const std::optional<double> mean = a.meanOf(students, -1))
            r.total = *mean / marks.paper.full();
        return r;
    };
    for (int k = 0; k < marks.classes.size(); ++k)
        a.m_classes << ratesOf(marks.classes[k], a.m_classStudents[k]);
    // The grade's row comes last, after the classes, and covers all students whatever `klass` was
    // asked for.
    a.m_classes << ratesOf(WholeGrade(), grade);
    for (int k = 0; k < marks.classes.size(); ++k) {
        a.m_classMeans << QList<std::optional<double>>();
        // Indexed by class, then by question; lostItems() looks the means up in that order.
        for (int j = 0; j < items; ++j)
            a.m_classMeans[k] << a.meanOf(a.m_classStudents[k], j);
    }
    for (int j = 0; j < items; ++j)
        a.m_gradeMeans << a.meanOf(grade, j);

    // Knowledge points, in the order the paper first names them.
    QList<QList<int>> columns;
    // `columns` holds the students behind each heading of m_pointColumns, so both must be filled
    // in the same order: the classes or the one asked for, then the grade.
    if (klass.isEmpty()) {
        a.m_pointColumns = marks.classes;
        columns = a.m_classStudents;
    } else {
        a.m_pointColumns << klass;
        columns << a.m_scope;
    }
    a.m_pointColumns << WholeGrade();
    columns << grade;
    QStringList points;
    for (const PaperItem& item : marks.paper.items) {
        if (!item.point.isEmpty() && !points.contains(item.point))
            points << item.point;
    }
    for (const QString& point : std::as_const(points)) {
        PointRates p;
        p.point = point;
        QList<int> its;
        for (int j = 0; j < items; ++j) {
            if (marks.paper.items[j].point == point) {
                its << j;
                p.numbers << marks.paper.items[j].number;
                p.full += marks.paper.items[j].full;
            }
        }
        for (const QList<int>& students : std::as_const(columns)) {
            if (students.isEmpty()) {
                // An empty column still adds an entry, or the later rates would move under the
                // wrong heading.
                p.rates << std::nullopt;
                continue;
            }
            double sum = 0;
            for (int s : students) {
                for (int j : std::as_const(its))
                    sum += marks.students[s].marks[j];
            }
            // For questions worth 4 and 6, two students earning 5 and 8 on them together give 13 /
            // (10 × 2) = 0.65.
            p.rates << sum / (p.full * students.size());
        }
        a.m_points << p;
    }
    return a;
}

QList<LostItem> PaperAnalysis::lostItems(int student) const
{
    QList<LostItem> out;
    // `student` is a position in the marks' list of students, not a database id.
    const PaperMarks::Student& s = m_marks->students[student];
    for (int j = 0; j < m_marks->paper.items.size(); ++j) {
        if (ScoreKey(s.marks[j]) >= ScoreKey(m_marks->paper.items[j].full))
            continue;
        // The class mean is that of the student's own class, even when the analysis was made for
        // another scope. value() gives an unset mean for a position out of range.
        out << LostItem { j, s.marks[j], m_classMeans.value(s.klass).value(j), m_gradeMeans.value(j) };
    }
    return out;
}

} // namespace Papers
