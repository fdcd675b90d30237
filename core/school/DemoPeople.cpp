// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/school/DemoPeople.h"

#include "core/school/DemoRandom.h"

#include <QStringList>

namespace DemoPeople {
namespace {

// Builds one made-up student record at a time from fixed word lists and the caller's random
// generator. makeStudent derives the enrolment year from the grade, then draws sex, name,
// birthday, phone, address, ethnic group and native place in that order, and works out the age as
// on referenceDay. The generator is the only changing state and carries on from one student to the
// next, so adding, removing or moving a draw, or changing the length of a list, can alter all the
// records that follow for the same seed.
QStringList split(const QString& text)
{
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Roughly by frequency: the front of the list is picked far more often.
const QStringList& surnames()
{
    // Split on the first call only; the list then lives until the program ends, so callers may
    // hold the reference.
    static const QStringList list = split(QStringLiteral(
        "王 李 张 刘 陈 杨 黄 赵 吴 周 徐 孙 马 朱 胡 郭 何 高 林 罗 郑 梁 谢 宋 唐 许 韩 冯 邓 曹 彭 曾 肖 田 "
        "董 袁 潘 于 蒋 蔡 余 杜 叶 程 苏 魏 吕 丁 任 沈 姚 卢 姜 崔 钟 谭 陆 汪 范 金 石 廖 贾 夏 韦 付 方 白 "
        "邹 孟 熊 秦 邱 江 尹 薛 闫 段 雷 侯 龙 史 黎 贺 顾 毛 郝 龚 邵 万 钱 武 戴 孔 汤 庞 樊 兰 殷 施 陶 洪 "
        "翟 安 颜 倪 严 牛 温 季 俞 章 鲁 葛 伍 申 尤 毕 聂 焦 向 柳 邢 岳 齐 梅 莫 庄 辛 管 祝 左 涂 谷 时 舒 "
        "耿 欧阳 司马 诸葛 上官"));
    return list;
}

const QStringList& boyCharacters()
{
    static const QStringList list = split(QStringLiteral(
        "伟 强 磊 军 洋 勇 杰 涛 斌 超 明 刚 平 辉 鹏 华 飞 鑫 波 宇 浩 凯 健 俊 帆 帅 旭 宁 龙 林 阳 建 亮 "
        "成 晨 峰 博 文 志 豪 轩 睿 泽 子 梓 然 航 哲 铭 逸 嘉 昊 天 一 宏 毅 翔 锐 远 家 诚 东 振 海 星"));
    return list;
}

const QStringList& girlCharacters()
{
    static const QStringList list = split(QStringLiteral(
        "芳 娜 敏 静 丽 艳 娟 霞 秀 玲 燕 婷 雪 琳 晶 妍 茜 倩 颖 欣 怡 萱 涵 琪 悦 瑶 佳 梦 雨 诗 思 雅 婉 "
        "彤 晓 月 慧 洁 蕾 薇 璐 菲 宁 馨 可 心 若 紫 梓 欢 语 嘉 一 子 萌 楠 蓉 丹 露 岚 曦"));
    return list;
}

const QStringList& phonePrefixes()
{
    static const QStringList list = split(QStringLiteral(
        "130 131 132 133 135 136 137 138 139 150 151 152 153 155 156 157 158 159 177 180 181 182 183 185 "
        "186 187 188 189 199"));
    return list;
}

const QStringList& districts()
{
    static const QStringList list = split(QStringLiteral("城东区 城西区 城南区 城北区 高新区 经开区"));
    return list;
}

const QStringList& streets()
{
    static const QStringList list = split(QStringLiteral(
        "人民路 解放路 建设路 中山路 和平路 新华路 文化路 胜利路 朝阳路 幸福路 光明路 青年路 长江路 黄河路 "
        "东风路 学府路 滨河路 团结路 民主路 育才路"));
    return list;
}

const QStringList& estates()
{
    static const QStringList list = split(
        QStringLiteral("阳光小区 翠苑小区 锦绣花园 金色家园 东湖小区 书香苑 和谐家园 丽景花园 龙湖小区 春天花园 "
                       "万家小区 教师新村 水岸名居 紫荆苑 幸福里"));
    return list;
}

// The first four lie near the school and are named most often.
const QStringList& nativePlaces()
{
    static const QStringList list = split(
        QStringLiteral("河南郑州 河南开封 河南洛阳 河南新乡 河北石家庄 山东济南 山东青岛 山西太原 湖北武汉 湖南长沙 "
                       "安徽合肥 江苏南京 江苏徐州 浙江杭州 陕西西安 四川成都 重庆 北京 天津 上海 广东广州 福建福州 "
                       "江西南昌 黑龙江哈尔滨 吉林长春 辽宁沈阳 甘肃兰州 广西南宁"));
    return list;
}

const QStringList& ethnicMinorities()
{
    static const QStringList list
        = split(QStringLiteral("回族 满族 壮族 蒙古族 土家族 苗族 彝族 藏族 维吾尔族 朝鲜族 侗族 白族"));
    return list;
}

// Squares a uniform number so that low indexes come up more often: with 100 entries u = 0.5 gives
// index 25, so half of the draws land in the first quarter. As u stays below 1 the index stays
// below the size, but the list must not be empty.
QString skewedPick(DemoRandom& random, const QStringList& list)
{
    const double u = random.real();
    return list[qsizetype(u * u * double(list.size()))];
}

QString digits(DemoRandom& random, int count)
{
    QString out;
    for (int i = 0; i < count; ++i)
        out += QChar(u'0' + random.below(10));
    return out;
}

int ageOn(const QDate& birthday, const QDate& day)
{
    int age = day.year() - birthday.year();
    // The difference in years is one too high until the birthday has come round: on 1 July 2025 a
    // pupil born on 2 July 2012 is 12, one born on 1 July 2012 is 13.
    if (day.month() < birthday.month() || (day.month() == birthday.month() && day.day() < birthday.day()))
        --age;
    return age;
}

} // namespace

QDate referenceDay()
{
    return QDate(kSchoolYear + 1, 7, 1);
}

Student makeStudent(DemoRandom& random, int grade, int classNo, int seat)
{
    Student s;
    const int cohort = kSchoolYear - grade;
    // Class and seat are padded to at least two digits: grade 0, class 3, seat 7 gives 20240307,
    // and the same seat in grade 2 gives 20220307.
    s.number
        = QStringLiteral("%1%2%3").arg(cohort).arg(classNo, 2, 10, QLatin1Char('0')).arg(seat, 2, 10, QLatin1Char('0'));

    const bool boy = random.chance(0.51);
    s.sex = boy ? QStringLiteral("男") : QStringLiteral("女");
    const QStringList& given = boy ? boyCharacters() : girlCharacters();
    // Every draw is a statement of its own: the order in which C++ evaluates the operands
    // of one expression is not fixed, and the records must be.
    s.name = skewedPick(random, surnames());
    s.name += random.pick(given);
    if (random.chance(0.75))
        s.name += random.pick(given);

    // A first-year pupil is twelve when the year starts; a few started a year late.
    const int lateStart = random.chance(0.04) ? 1 : 0;
    // For grade 0 the 365 possible days start at 1 September 2011, or a year earlier for a late
    // start.
    s.birthday = QDate(cohort - 13 - lateStart, 9, 1).addDays(random.below(365));
    s.age = ageOn(s.birthday, referenceDay());

    s.phone = random.pick(phonePrefixes());
    s.phone += digits(random, 8);

    const QString district = random.pick(districts());
    const QString street = random.pick(streets());
    const int houseNo = 1 + random.below(300);
    const QString estate = random.pick(estates());
    const int building = 1 + random.below(20);
    const int entrance = 1 + random.below(4);
    const int floor = 1 + random.below(18);
    const int flat = 1 + random.below(4);
    // Floor and two-digit flat join into the room number: floor 12, flat 3 reads 1203室.
    s.address = QStringLiteral("%1%2%3号%4%5栋%6单元%7%8室")
                    .arg(district, street)
                    .arg(houseNo)
                    .arg(estate)
                    .arg(building)
                    .arg(entrance)
                    .arg(floor)
                    .arg(flat, 2, 10, QLatin1Char('0'));
    s.ethnicGroup = random.chance(0.92) ? QStringLiteral("汉族") : random.pick(ethnicMinorities());
    // The skewed pick can hit the first four as well: with 28 places it does so for u below about
    // 0.38, which brings their share to about three quarters of the students.
    s.nativePlace = random.chance(0.6) ? nativePlaces()[random.below(4)] : skewedPick(random, nativePlaces());
    return s;
}

} // namespace DemoPeople
