#pragma once

#include <utility>

/// Runs each statement in turn; a statement that throws is skipped and the next one runs.
/// Used only by the handlers that must go on past a failing statement.
template <typename... Statements> void resumeNext(Statements &&...statements)
{
    auto runOne = [](auto &&statement) {
        try {
            std::forward<decltype(statement)>(statement)();
        } catch (...) {
        }
    };
    (runOne(std::forward<Statements>(statements)), ...);
}
