#pragma once

#include "Banner.h"
#include "DbError.h"
#include "Permissions.h"

#include <QString>

#include <functional>

class QComboBox;
class QWidget;

// 1440 twips make one logical inch.
int TwipsToPixelsX(int twips, const QWidget* widget = nullptr);
int TwipsToPixelsY(int twips, const QWidget* widget = nullptr);
int PixelsToTwipsX(int pixels, const QWidget* widget = nullptr);
int PixelsToTwipsY(int pixels, const QWidget* widget = nullptr);

// Adds "-" + AppBanner() to the caption of every open window (top-level windows and the
// main window's children) whose caption does not carry it yet.
void ApplyTitleBanner();

// Moves a child window to the top left of the main window's client area, gives it the whole
// area, then ApplyTitleBanner(). Works on the QMdiSubWindow that holds `child`.
void FillMdiClient(QWidget* child);

// Shows (opening if need be) the child window of the main window with this object name
// ("frmStudent"...). Installed by the main window; a no-op without one.
void SetChildWindowOpener(std::function<void(const QString& name)> opener);
void ShowChildWindow(const QString& name);

// The required-field check: walks the window's UsrText controls and plain text boxes (line
// edits that are not part of another control, and multi-line text boxes) in the window's tab
// order, the order in which Tab visits them (creation order unless the window called
// setTabOrder); the first whose "Tag" property is "1" and whose text is exactly empty gets the
// message "必填项,不允许为空!" and the focus, and the check returns false.
bool CheckRequiredFields(QWidget* window);

// Class combos: text emptied, list cleared, every class name added (the search window's
// version first adds "全部班级" and shows it).
void FillClassCombo(QComboBox* combo);
void FillClassComboWithAll(QComboBox* combo);

// -1 keeps the window above all others, -2 ends that; other flags do nothing.
void SetTopMost(QWidget* window, int flag);

// The real message boxes and input box (QMessageBox / QInputDialog), with Qt's own Chinese
// standard buttons, and an end of the program that closes the database and stops the process
// at once; installed by the program at start, never by tests. A box answers 1 OK, 2 Cancel
// (also Escape), 6 Yes, 7 No; closing a box without a button gives the style's safe answer.
void InstallDialogHandlers();

// The one permission check of the windows: true when the session's level passes `gate`,
// otherwise the gate's refusal (information icon) and false. Record windows call it with
// Gate::RecordWindows first thing in Load() and return false when it refuses.
bool CheckPermission(Gate gate);

// Runs `work`; a DbError it throws is shown (ShowDbError with `doing`) and false returned.
// Every handler that touches the database runs through this or the application's catch-all.
bool GuardDb(const QString& doing, const std::function<void()>& work);
