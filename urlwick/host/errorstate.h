#pragma once

#include "hosterror.h"

#include <optional>
#include <utility>

// Resume-next error trapping made explicit: each step runs through trap(); a step that fails is
// abandoned where it failed, its failure is recorded here, and the caller goes on with its next
// step. Only the last failure is kept.
class ErrorState
{
public:
    template <typename Step>
    void trap(Step &&step)
    {
        if (std::optional<HostError> failure = std::forward<Step>(step)())
            recorded = *std::move(failure);
    }

    bool holdsError() const { return recorded.number != ErrorNumber::None; }
    ErrorNumber number() const { return recorded.number; }
    const QString &description() const { return recorded.description; }

private:
    HostError recorded;
};
