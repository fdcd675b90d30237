// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

// The About box: the product's title, version and licence, a description, a warning, "确定" (also
// on Enter and Escape) and "系统信息(&S)...". Controls: lblTitle, lblVersion, lblLicence,
// lblDescription, lblDisclaimer, cmdOK, cmdSysInfo.
class AboutDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);

    // What "系统信息" shows: the program's version, the database in use and its engine's version,
    // Qt's version and the data folder, one to a line.
    static QString SystemInfoText();

private:
    void showSystemInfo();
};
