// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

// The program's own icon, compiled into the program in every size it is drawn in (16 to 256
// pixels), for the title bars and the task bar.
QIcon AppIcon();
