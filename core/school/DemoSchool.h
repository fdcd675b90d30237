// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

class Engine;

// A realistic demo school, the same for the same seed on every machine: grades, classes,
// students with full records, subjects, exams and plausible marks with halves, ties and a
// few gaps (a student absent from an exam, or a single mark not recorded). The tool's `demo`
// verb and the benchmarks make their data with it.
namespace DemoSchool {

enum class Scale {
    Small, // 3 grades x 4 classes x 40 students, 6 subjects, 4 exams: about 11,000 marks
    Medium, // 6 grades x 12 classes x 45 students, 9 subjects, 4 exams: about 115,000 marks
    Large, // as Medium with 36 exams: about a million marks
    District, // ten times Large: 6 grades x 120 classes x 45 students, 9 subjects, 36 exams: about 10 million
};

std::optional<Scale> scaleFromName(const QString& name); // "small", "medium", "large", "district"

constexpr quint64 kDefaultSeed = 20240901;

struct Counts
{
    qint64 grades = 0;
    qint64 classes = 0;
    qint64 subjects = 0;
    qint64 exams = 0;
    qint64 students = 0;
    qint64 marks = 0;
    qint64 questionMarks = 0;
};

// Fills a database that has the schema and no rows yet, in the caller's transaction.
Counts fill(Engine& engine, Scale scale, quint64 seed);

// A new file at `path` with the schema, the school and the user "admin" (level 1) with the
// given stored password, all in one transaction, and papers of questions with the marks per
// question for the latest `paperExams` exams (DemoPapers.h); on failure no file is left. Refuses
// to overwrite an existing file (DbError).
Counts create(const QString& path, Scale scale, quint64 seed, const QString& storedAdminPassword, int paperExams = 0);

} // namespace DemoSchool
