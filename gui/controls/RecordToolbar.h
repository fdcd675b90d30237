// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QPushButton;

// The record toolbar: 新增 编辑 删除 保存 取消 关闭 (IsBAddNew, IsBEdit, IsBDelData, IsBSave,
// IsBCancel, IsBClose) with the states 0 browsing, 1 adding, 2 editing. Every click raises
// its event first; the state and the buttons change only after the host's handler returned,
// so a host still sees the old state inside its handler.
class RecordToolbar : public QWidget
{
    Q_OBJECT
public:
    explicit RecordToolbar(QWidget* parent = nullptr);
    ~RecordToolbar() override;

    // The delete confirmation: true at once for an empty text, otherwise asks
    // "您确定要删除 " + text + " 的信息?" (Yes/No), with `detail` on a line of its own below
    // when given, and returns false only for No.
    bool DelInfo(const QString& text, const QString& detail = {});
    // The host's verdict on the save it is handling.
    void SaveStatic(bool ok);
    int CurrentSate() const;
    void AddNewEnable();

    QPushButton* button(const QString& objectName) const;

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;

signals:
    void AddNew();
    void Cancel();
    void DelData();
    void Edit();
    void Save();
    void CloseForm();

private:
    class Private;
    Private* d;
};
