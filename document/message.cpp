/*
 * Turns a message, a pattern whose arguments are messages themselves, into text by working down
 * that tree. Verbatim messages are the leaves that no translator touches.
 */
#include "document/message.h"

namespace mz {

Message Message::Verbatim(std::string text) {
    Message m;
    m.pattern_ = std::move(text);
    m.verbatim_ = true;
    return m;
}

std::string Message::text() const {
    return text([](const std::string&) { return std::string(); });
}

std::string Message::text(const Translator& translate) const {
    if (verbatim_) return pattern_;
    std::vector<std::string> filled;
    filled.reserve(arguments_.size());
    for (const Message& argument : arguments_) filled.push_back(argument.text(translate));
    std::string translated = translate(pattern_);
    // An empty translation means there is none, and the pattern itself is filled; text() without a
    // translator relies on this.
    return FillPattern(translated.empty() ? pattern_ : translated, filled);
}

void Message::replaceVerbatim(const std::string& from, const std::string& to) {
    if (verbatim_) {
        // An empty `from` would match at every position and the loop would never end.
        if (from.empty()) return;
        // Goes on after the inserted text, so a `to` that contains `from` isn't replaced again.
        for (std::size_t at = 0; (at = pattern_.find(from, at)) != std::string::npos; at += to.size())
            pattern_.replace(at, from.size(), to);
        return;
    }
    for (Message& argument : arguments_) argument.replaceVerbatim(from, to);
}

std::string FillPattern(const std::string& pattern, const std::vector<std::string>& arguments) {
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // One digit only: "%12" is the first argument followed by "2". A number without an
        // argument stays as written.
        if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const auto index = static_cast<std::size_t>(pattern[i + 1] - '1');
            if (index < arguments.size()) {
                out += arguments[index];
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

}  // namespace mz
