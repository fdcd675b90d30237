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

    // The system-information tool of this platform; empty where the platform has none.
    static QString SystemInfoProgram();

private:
    void showSystemInfo();
};
