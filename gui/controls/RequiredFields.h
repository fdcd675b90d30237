#pragma once

class QWidget;

// The required-field check: walks the window's TextField controls and plain text boxes (line
// edits that are not part of another control, and multi-line text boxes) in the window's tab
// order, the order in which Tab visits them (creation order unless the window called
// setTabOrder); the first whose "Tag" property is "1" and whose text is exactly empty gets the
// message "必填项,不允许为空!" and the focus, and the check returns false.
bool CheckRequiredFields(QWidget* window);
