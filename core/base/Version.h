// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The version of this build, the one a user reads and reports: "1.2.0" on the release tag v1.2.0,
// "1.2.0+5.g1a2b3c4" five commits after it, "1.0.0~37.g1a2b3c4" before the first release tag, and
// the version named in CMakeLists.txt in a tree without git (cmake/VeltraneVersion.cmake). The
// package, `--version` of both programs, 关于 and a database's record of its upgrades carry it.
QString ProgramVersion();
