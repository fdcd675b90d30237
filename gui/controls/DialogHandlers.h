#pragma once

// The real message boxes and input box (QMessageBox / QInputDialog), with Qt's own Chinese
// standard buttons, and an end of the program that closes the database and stops the process
// at once; installed by the program at start, never by tests. A box answers with the button
// clicked (Escape: the style's safe answer); closing it without a button gives that answer too.
void InstallDialogHandlers();
