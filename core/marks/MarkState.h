// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

// What a student's place in an exam and subject holds besides a mark: 缺考 (absent: did not sit
// the paper) or 免考 (exempt: excused from it). Told apart from a mark not yet entered, and left
// out of every count, total, average and rank, since a place with a state has no mark.
enum class MarkState { Absent, Exempt };

// 缺考, 免考: how the windows, slips, reports and the database (tblMarkState.State) write it.
QString MarkStateText(MarkState state);
// The state a typed or imported text means: 缺考, 缺 and 缺席 are 缺考, 免考 is 免考 (blanks at the
// edges ignored); nothing for any other text.
std::optional<MarkState> MarkStateOfText(const QString& text);

// What a place holds: a mark, a state, or nothing (also made from std::nullopt).
struct MarkOrState
{
    std::optional<double> mark;
    std::optional<MarkState> state;

    MarkOrState() = default;
    MarkOrState(std::nullopt_t) { }
    MarkOrState(double value)
        : mark(value)
    {
    }
    MarkOrState(MarkState value)
        : state(value)
    {
    }
    static MarkOrState of(double value) { return value; }
    static MarkOrState of(MarkState value) { return value; }
    bool empty() const { return !mark && !state; }
    // Compared by what the state is, never by an optional's empty payload (which GCC's
    // sanitizer build takes for a read of an uninitialised value).
    bool operator==(const MarkOrState& o) const { return mark == o.mark && stateCode() == o.stateCode(); }

private:
    int stateCode() const { return state.has_value() ? 1 + int(state.value_or(MarkState {})) : 0; }
};
