// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/import/ImportReport.h"
#include "core/import/ImportService.h"
#include "gui/controls/MdiChild.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// 导入学生信息 and 导入成绩: a spreadsheet (.xlsx, .xls, .csv) read, its columns shown as they will
// be read (the user may correct what each column is), every row checked, then everything
// imported in one go or nothing; the summary and the report of every problem by row and column,
// which can be saved as CSV. One class for both, told apart by what it imports. 导入成绩 takes
// either a column per subject or, as 小题成绩, a column per question of one subject's paper: the
// paper from a paper sheet, the sheet's own 满分 rows, the stored one, or filled in by the user.
//
// What is checked or imported is always the file the file box names, read again as it is now:
// a file that cannot be read (or was read no more) leaves no preview, mapping or button that
// acts on one. The other sheets of the file with the same columns may be read with it, in one
// import; the report names the file and the sheets read and left. "导出导入模板" saves a workbook
// with the headings the import reads (and the school's subjects).
class ImportWindow : public MdiChild
{
    Q_OBJECT
public:
    static ImportWindow* create(const QString& formName, QWidget* parent = nullptr);
    ImportWindow(Import::Kind kind, QWidget* parent = nullptr);

    bool Load() override;
    void Activate() override;

    // The rows shown in the preview at most.
    static constexpr int kPreviewRows = 20;

    // Reads the file named in the file box (its chosen sheet, or the first); false when it could
    // not, which is said and leaves nothing read.
    bool readFile(const QString& sheetName = {});
    const Import::SheetMapping& mapping() const { return m_mapping; }
    const std::optional<Import::Report>& report() const { return m_report; }

    // The kind of the rows read: students, subject marks, or marks per question.
    Import::Kind kind() const;
    const std::optional<Papers::Paper>& chosenPaper() const { return m_paper; }

private:
    void fillChoices();
    void shapeChosen();
    void propose();
    void showPaper();
    void choosePaperFile();
    bool fillInPaper();
    // The paper the import would go by before the user gave one: the sheet's rows, else the stored one.
    std::optional<Papers::Paper> proposedPaper(QString* source = nullptr) const;
    // The paper stored for the exam and subject chosen.
    std::optional<Papers::Paper> storedPaper() const;
    void browse();
    void showMapping();
    void mappingChosen(int column, int choice);
    void run(bool dryRun);
    // The file named in the box, read again for a check or an import: false (and said) when it
    // is not the one read, cannot be read now, or changed since the preview.
    bool readAgain();
    // Forgets the file read: no preview, no mapping, no report.
    void forgetFile(const QString& why);
    void showReport();
    void saveReport();
    void saveTemplate();
    // The exam chosen or typed; empty for the 考试 column.
    QString examName() const;
    Import::Options options(bool dryRun) const;

    Import::Kind m_kind;
    QLineEdit* m_file;
    QPushButton* m_browse;
    QComboBox* m_sheetBox;
    QPushButton* m_read;
    QComboBox* m_exam = nullptr;
    QComboBox* m_grade;
    QComboBox* m_class;
    QComboBox* m_onExisting = nullptr;
    QComboBox* m_shape = nullptr; // cboShape: 各科成绩 or 小题成绩
    QComboBox* m_subject = nullptr;
    QLabel* m_paperLabel = nullptr;
    QPushButton* m_paperFile = nullptr;
    QPushButton* m_paperFill = nullptr;
    QWidget* m_itemsRow = nullptr;
    std::optional<Papers::Paper> m_paper; // given by a paper sheet or filled in
    QCheckBox* m_createMissing;
    QLabel* m_heading;
    QTableWidget* m_preview;
    QPushButton* m_check;
    QPushButton* m_import;
    QLabel* m_summary;
    QTableWidget* m_problems;
    QPushButton* m_saveReport;
    QPushButton* m_template; // cmdTemplate
    QCheckBox* m_allSheets; // chkAllSheets: the other sheets of the same columns too

    QString m_path; // the file read
    Sheet m_sheet;
    QStringList m_sheetNames; // every sheet of the file
    QList<Import::SheetToRead> m_alike; // its other sheets of the same columns
    Import::SheetMapping m_mapping;
    // The choices of each column's list: a field, and the subject for a subject's marks.
    QList<QPair<Import::Field, QString>> m_choices;
    std::optional<Import::Report> m_report;
};
