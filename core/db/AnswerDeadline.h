// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How long the program waits for a database server's answer before it gives the connection up.
// A link can stop answering without closing (a pooler or a router that hangs, a peer whose
// kernel still acknowledges): TCP keepalives see nothing wrong then, and without a limit an
// action would wait for ever. Each wait for an answer of the server (a statement's result, the
// next part of one) may last this long; then the statement is cancelled, the connection closed,
// the action fails with a message, and the next action connects again. One value for the
// process, set from the settings file (ServerAnswerSeconds) at start.
namespace AnswerDeadline {

constexpr int kDefaultSeconds = 30;
constexpr int kMinSeconds = 1;
constexpr int kMaxSeconds = 3600;

int seconds();
// Outside kMinSeconds..kMaxSeconds the default holds.
void setSeconds(int seconds);

} // namespace AnswerDeadline
