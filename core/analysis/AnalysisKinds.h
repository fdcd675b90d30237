// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/analysis/WorkTables.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Engine;
class ResultTable;

// The four analyses of the score windows as data: what each window shows and asks for, what
// `veltrane-admin analyse` calls it, and which working table it reads. The windows and the tool
// both read this table, so a kind differs from another only here.
struct AnalysisKind
{
    // How a kind uses the subject choice.
    enum class Subject {
        Chosen, // the analysis is of one subject
        Absent, // the window has no subject choice
        Ignored, // the window has the choice, but the analysis is over every subject
    };

    QString formName; // frmViewExam ...
    QString toolName; // student-subject ...
    QString caption; // the window's caption: its menu item
    QString heading; // Label5
    QString markHeading; // what DgCj calls the Mark column: 成绩, or 总分 for a total
    bool student; // picks a student (with "年级统计"), else a class
    Subject subject;
    // The working table the analysis reads, brought up to date when the window opens.
    std::optional<WorkTables::Table> workTable;
    // What DgCj shows when the window opens (what openRecordSet takes).
    QString openingRows;
    // The label before the rank in the note, of a class analysis and of a grade analysis.
    QString rankLabel;
    QString gradeRankLabel;

    bool usesSubject() const { return subject == Subject::Chosen; }
    QString rankLabelFor(bool wholeGrade) const { return wholeGrade ? gradeRankLabel : rankLabel; }

    // Reads the rows of `openingRows` faster than the statement does, where a kind has such a
    // read (the same rows); empty: the statement is read.
    std::function<std::unique_ptr<ResultTable>(Engine&)> readOpeningRows {};
};

// The four kinds, in the order of their menu entries.
const QList<AnalysisKind>& AnalysisKinds();
// Nullptr for a name that is not one of the four.
const AnalysisKind* AnalysisKindOfForm(const QString& formName);
const AnalysisKind* AnalysisKindOfTool(const QString& toolName);
