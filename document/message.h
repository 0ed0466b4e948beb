// Messages for the user, in English and ready to be translated.
#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// Marks `text` as a pattern of the translation catalogues: lupdate is told to
// collect MZ_TEXT(context, text) as it collects QT_TRANSLATE_NOOP. The
// program uses the text as it is; the window looks it up in `context`, which
// is always "Message".
#define MZ_TEXT(context, text) text

namespace mz {

// A sentence for the user: an English pattern in which %1 to %9 stand for its
// arguments, each of them either verbatim text (a file name, a number, a
// library's own message) or a message in turn. text() is the English the
// command line prints; the window gives each pattern to its catalogue first.
class Message {
public:
    // Turns a pattern into the user's language ("" when it has none for it).
    using Translator = std::function<std::string(const std::string& pattern)>;

    Message() = default;
    // `pattern` is a literal marked with MZ_TEXT, or a text from a fixed set
    // the catalogues list (the system's error texts); the arguments are
    // Messages, strings (verbatim) or integers.
    template <class... Arguments>
    explicit Message(std::string pattern, Arguments&&... arguments) : pattern_(std::move(pattern)) {
        arguments_.reserve(sizeof...(arguments));
        (arguments_.push_back(Argument(std::forward<Arguments>(arguments))), ...);
    }
    // Text that is shown as it is, in every language.
    static Message Verbatim(std::string text);

    // The English sentence.
    std::string text() const;
    // The sentence with every pattern translated (those `translate` has no
    // text for stay English).
    std::string text(const Translator& translate) const;

    const std::string& pattern() const { return pattern_; }
    bool verbatim() const { return verbatim_; }

    // Replaces `from` by `to` in the verbatim parts (e.g. the name of a
    // temporary copy by the name the user gave).
    void replaceVerbatim(const std::string& from, const std::string& to);

private:
    static Message Argument(Message m) { return m; }
    static Message Argument(std::string text) { return Verbatim(std::move(text)); }
    static Message Argument(const char* text) { return Verbatim(text); }
    template <class Integer, std::enable_if_t<std::is_integral_v<Integer>, int> = 0>
    static Message Argument(Integer n) {
        return Verbatim(std::to_string(n));
    }

    std::string pattern_;
    bool verbatim_ = false;
    std::vector<Message> arguments_;
};

// `pattern` with %1 ... %9 replaced by arguments[0] ... [8] in one pass (an
// argument's own "%2" stays as it is); a % not followed by a digit of an
// argument stays too.
std::string FillPattern(const std::string& pattern, const std::vector<std::string>& arguments);

}  // namespace mz
