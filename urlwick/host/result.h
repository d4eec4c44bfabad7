#pragma once

#include "hosterror.h"

#include <utility>
#include <variant>

// The outcome of a host call that gives back a value: the value, or the error that the call
// raised to its caller instead.
template <typename T>
class [[nodiscard]] Result
{
public:
    Result(T value) : outcome(std::move(value)) {}
    Result(HostError error) : outcome(std::move(error)) {}

    explicit operator bool() const { return std::holds_alternative<T>(outcome); }
    const T &value() const { return std::get<T>(outcome); }
    const HostError &error() const { return std::get<HostError>(outcome); }

private:
    std::variant<T, HostError> outcome;
};
