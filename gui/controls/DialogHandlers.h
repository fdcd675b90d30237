#pragma once

// The real message boxes and input box (QMessageBox / QInputDialog), with Qt's own Chinese
// standard buttons, and an end of the program that closes the database and stops the process
// at once; installed by the program at start, never by tests. A box answers 1 OK, 2 Cancel
// (also Escape), 6 Yes, 7 No; closing a box without a button gives the style's safe answer.
void InstallDialogHandlers();
