// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

class Engine;

namespace DemoSchool {

// Papers of questions for the latest `exams` exams of a school that has its marks (the demo
// school's): for every subject a paper of 25 questions making 100 (twelve objective questions of
// 3 marks, three of them with a key of two letters, four of 4 marks, nine of 4 to 8), and for every
// student with a mark the marks per question that add up to it, with the letters given to the
// objective ones. The subject marks stay as they are; each exam's subject gets its full mark of
// 100 as its own. The same for the same seed. In the caller's transaction; returns how many marks
// per question it wrote.
qint64 addPapers(Engine& engine, int exams, quint64 seed);

} // namespace DemoSchool
