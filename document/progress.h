// Progress and message interfaces that every long operation reports through.
#pragma once

#include <cstdint>
#include <string>

#include "document/error.h"

namespace mz {

// Raised when a command sets a negative progress maximum.
class ProgressRangeError : public MezorinError {
public:
    using MezorinError::MezorinError;
};

// The one progress bar of all long commands: minimum 0, a maximum, a position
// and a step of 1. Stepping past the maximum starts again from the minimum;
// setting a position clamps it to the range. Subclasses draw it in changed().
class Progress {
public:
    virtual ~Progress() = default;

    // A negative maximum is an error that stops the command.
    void setMax(std::int32_t max);
    void setPosition(std::int32_t position);
    // Advances by the step (1); past the maximum the bar wraps to the minimum.
    void stepIt();
    // The other way commands advance: position + 1, clamped to the maximum.
    void advance() { setPosition(position_ + 1); }

    std::int32_t min() const { return 0; }
    std::int32_t max() const { return max_; }
    std::int32_t position() const { return position_; }

protected:
    virtual void changed() {}

private:
    std::int32_t max_ = 100;
    std::int32_t position_ = 0;
};

// Where a command's messages go: a modal box titled "Mezorin" in the window,
// standard output in the command-line program. Text is UTF-8.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void showMessage(const std::string& text) = 0;
    // A message that a front end may show in the user's language; in English
    // unless it does.
    virtual void report(const Message& message) { showMessage(message.text()); }
};

}  // namespace mz
