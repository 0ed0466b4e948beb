// The error a user can cause.
#pragma once

#include <stdexcept>
#include <string>

#include "document/message.h"

namespace mz {

// Base of every error a user can cause (bad file, unwritable folder, a raster
// a command cannot handle). what() is a complete sentence for the user, in
// English; message() is the same sentence ready to be translated.
class MezorinError : public std::runtime_error {
public:
    explicit MezorinError(const std::string& text) : std::runtime_error(text), message_(Message::Verbatim(text)) {}
    explicit MezorinError(const char* text) : MezorinError(std::string(text)) {}
    explicit MezorinError(Message message) : std::runtime_error(message.text()), message_(std::move(message)) {}

    const Message& message() const { return message_; }

private:
    Message message_;
};

}  // namespace mz
