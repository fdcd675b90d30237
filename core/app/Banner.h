// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The banner that titles every message box and ends every window caption.
QString AppBanner();
// The product name: the About box and the two plain message boxes carry it.
QString AppTitle();
// The version of this build (ProgramVersion, core/base/Version.h).
QString AppVersion();
